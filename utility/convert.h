#pragma once
// The Convert Utility: records of the statistics file as the text file
// V7DAT.txt, in the line format (a block of lines per record) or the row
// format (one row per test point, one column per record, through the sort
// file V7DAT.$$$), and the conversion of points and block texts both share.

#include <cstdint>
#include <functional>
#include <string>

#include "utility/stat_io.h"

struct LoadedType;

inline constexpr char kSortFileName[] = "V7DAT.$$$";
inline constexpr unsigned char kConvertAllTypes = 27;  // first character of the type argument

// "Ok ", "Rej" or "N/A" by the result text's character at `position`.
const char* convert_verdict_word(int position);
double raw_to_rel_level(int value, int mode);
double adjust_level_by_scale(int value, double level);
// Full-scale SPL of channel 0 (A), 1 (B) or 3 (D) at a gain index.
std::string spl_range_text(int channel, int gain);

// One curve block's header as the conversions read it: twelve words of the
// kind-32 layout (words a record's kind lacks are 0) and the reference level.
struct ConvertCurveHeader {
    std::int16_t w[10] = {};
    double level = 0;
    bool rel_kind = false;  // kinds 30, 31, 32: word 4 is the relative mode
    bool pad_kind = false;  // kind 32: the 20 dB pad words apply
};

// The converted text of point `point` with value v (each value is written
// after the delimiter), and the curve's label and scale texts.
std::string convert_point_text(const LoadedType& loaded, const ConvertCurveHeader& h, int point,
                               int value);
const char* convert_channel_label(int id);
// `row_texts`: the row format's spellings (" db SPL", "0 db rel", ...).
std::string convert_scale_text(const LoadedType& loaded, const ConvertCurveHeader& h,
                               bool row_texts);

// A progress callback is told the percentage whenever it changes.
using ConvertProgress = std::function<void(int percent)>;

// True (and the error shown) when the target is the file read, which
// creating the target would empty.
bool convert_target_refused(const std::string& target, const std::string& source);

// Writes the line format to `out_path`. `type_arg` the blank-padded type name,
// or a first character 27 for every type. False when the file cannot be
// created ("Error in Open File" shown).
bool convert_to_lines(LoadedType& loaded, StatInput& in, const std::string& out_path, int delimiter,
                      int line_length, const char* type_arg, const ConvertProgress& progress = {});
// Writes V7DAT.$$$ in the program folder from the type's records sharing the
// first taken record's set-up; false when it cannot be written.
bool sort_convert_records(LoadedType& loaded, StatInput& in, const char* type_arg);
// Writes the row format from V7DAT.$$$ to `out_path`.
bool convert_to_rows(LoadedType& loaded, const std::string& out_path, int delimiter,
                     const ConvertProgress& progress = {});

// The conversion once its questions are answered: `format` 0 lines, 1 rows.
// Every type (type argument starting with 27) is always converted to lines.
bool convert_stat_records(LoadedType& loaded, StatInput& in, const std::string& out_path,
                          int format, int delimiter, int line_length, const char* type_arg,
                          const ConvertProgress& progress = {});
