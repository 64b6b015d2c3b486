#pragma once
// The look-ups of one type block: each a line found by its label words and
// what its value does to the setup of system 0, chain step 0. The import
// runs them in table order, so that with the search moving forward each line
// is taken after the line of the look-up before it.

#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/line_finder.h"

struct LoadedType;
struct WordLine;

// What the look-ups of one type block share.
struct ImportContext {
    explicit ImportContext(LoadedType& loaded) : loaded(loaded) {}

    // The type the block is read into (system 0, chain step 0).
    LoadedType& loaded;
    std::string_view block;  // the text of the type block
    int first_line = 1;      // the block's first line in the file
    SearchPlace place;
    FoundLine line;
    // Where the last found line starts in `block`.
    std::int64_t line_start = 0;
    // The output-level value of look-up 13 (-1 until read).
    double out_level_value = -1;
    double out_level_db = NAN;      // the dB beside the volts, where the line has them
    std::int64_t out_level_at = 0;  // its line
    // The pulse window and the average range as read, applied once the
    // point count is known.
    double pulse_start = 0, pulse_end = 0;
    double average_start = 0, average_end = 0;
    // Each filter's harmonic and bandwidth before its lines, and whether its
    // harmonic line said OFF: a filter written with OFF lines only carries
    // neither.
    std::int16_t filter_har_before[4] = {};
    double filter_fbw_before[4] = {};
    bool filter_har_off[4] = {};
    // Where the start and end frequency lines were found (-1: not found),
    // so that a sweep that cannot be planned names the line that is wrong.
    std::int64_t start_line_at = -1, end_line_at = -1;
    // Set when a value makes the type impossible to store: the message and
    // the offset of its line in `block`.
    std::string refusal;
    std::int64_t refusal_at = 0;
    // The labels of the lines the look-ups missed, in their order.
    std::vector<std::string> missing;
    // Change-log lines: each value a rule of the type text stored otherwise
    // than written.
    std::vector<std::string> notes;
    // The lines whose text is none of their words, by where they start:
    // named with the word stored once the type is judged.
    std::vector<std::pair<std::int64_t, const WordLine*>> odd_words;
    // How many lines of each label were found (two of a label the block
    // writes twice).
    std::map<std::string, int> found_labels;
};

// The line of the file at offset `at` of the block, and its label and value
// as written there (`"Sync Delay:" 15.1`).
int file_line(const ImportContext& c, std::int64_t at);
std::string line_as_written(const ImportContext& c, std::int64_t at);

struct Lookup {
    int number;  // the look-up's place in the block, 1..161; 0 for a block parser's row
    LineWords words;
    int value_chars;
    int unit_chars = 0;
    // Runs before the search, found or not (a row's value when missing).
    void (*before)(ImportContext&) = nullptr;
    // The effect of a found line.
    void (*found)(ImportContext&, const FoundLine&) = nullptr;
    // Runs after the search when nothing was found.
    void (*missing)(ImportContext&) = nullptr;
    // The look-up runs only when this holds.
    bool (*runs)(const ImportContext&) = nullptr;
    // Runs after the search, found or not.
    void (*after)(ImportContext&) = nullptr;
    // A line the export leaves out where it means nothing (a filter's gain
    // while the filter is off): not missed when absent.
    bool optional = false;
};

// The label a look-up names when its line is missing (the first of its
// alternatives).
std::string missing_label(const LineWords& words);

// Look-ups 3 to 157 (1 and 2, the type line and the probe, are the
// driver's), and 158 to 161 after the curve blocks.
std::span<const Lookup> general_lookups();
std::span<const Lookup> average_lookups();

// The rows of one block parser, by name ("phase", "thd", "noise", "bl",
// "hi2", "r2", "r23", "qr", "spl").
std::span<const Lookup> block_parser(std::string_view name);

// Runs rows in order; false once a row refused the type.
bool run_lookups(ImportContext& c, std::span<const Lookup> rows);

// Reads every curve block of the type (the rows that follow the test blocks).
void read_curve_blocks(ImportContext& c);

// Every look-up of a type block in its order: the general ones, the block
// parsers, the curve blocks, the averages. False when the type is refused
// (`refusal` says why).
bool import_type_block(ImportContext& c);

// The point of the sweep of system 0 whose frequency is nearest to `hz`.
int nearest_point(const LoadedType& loaded, double hz);
