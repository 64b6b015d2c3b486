#pragma once
// Reading V7M_STAT.DAT: the record frame of every layout the file holds
// (tagged kinds 21, 30, 31, 32 and the untagged kind of older files, zero
// padding between records), the three block readers with their hand-over
// state, the type scan that finds the first selected record and makes it the
// reference set-up, and the step scan that finds each further one.
//
// Records are untrusted: a frame that cannot be true (a tagged length below
// its frame, a section that leaves the record, a point count above 500, a
// curve block past the record's end) is counted in stat_damaged_count and
// skipped; a tagged length that cannot move the scan forward ends it.

#include <cstdint>

#include "utility/stat_io.h"

inline constexpr unsigned char kSerialTag = 0xFF;
inline constexpr unsigned char kResultTag = 0xEF;
inline constexpr unsigned char kReferenceTag = 0xBF;
inline constexpr unsigned char kMarkerTag = 0xDF;
inline constexpr unsigned char kMarkerTag2 = 0xCF;
inline constexpr int kReferenceBlockLength = 31;
inline constexpr int kTaggedHeadLength = 28;    // kind, length, text
inline constexpr int kUntaggedHeadLength = 30;  // text, frequency header
inline constexpr int kTaggedMinLength = kTaggedHeadLength + 4 + 8;

// 21, 30, 31 and the kind the production run writes.
bool is_tagged_kind(int kind);
bool is_result_length(int length);
bool is_wide_result_length(int length);

// Bytes of a curve block's header by record kind (0 for untagged).
int stat_block_header_size(int kind, bool tagged);

struct StatFrame {
    std::int64_t start = 0;  // the first non-zero byte
    std::uint16_t kind = 0;
    bool tagged = false;
    std::uint16_t length = 0;      // tagged
    char text[25] = {};            // 24 characters tagged, 22 untagged
    std::uint16_t header[4] = {};  // untagged: read with the frame
    std::int64_t size = 0;         // bytes of the whole record
    bool damaged = false;          // skip it: its contents cannot be true
};

enum class FrameRead { ok, end, broken };
// Reads the frame of the record at or after `at` (zero bytes skipped).
// `broken`: a tagged length that cannot hold its own frame; the scan cannot
// go on from there.
FrameRead read_stat_frame(StatInput& in, std::int64_t at, StatFrame& frame);

// Name and date tests on a frame's text against system 0's type and the
// selected dates.
bool stat_name_matches(const char* text, bool tagged, const char* name12);
// YYMMDDhhmm of a text whose date stamp starts at `at` (MMDDYYhhmm).
std::int64_t stat_date_key(const char* stamp);
// Inside the number range: bounds cut to the serial's digit count. An empty
// serial passes only when records without a number are selected.
bool stat_number_in_range(const char* serial, bool all_records);
// The current type name of system 0, blank-padded to 12 characters.
void stat_type_name12(char out[13]);

struct StatHandOver {
    unsigned char tag = 0;
    std::int16_t held_length = 0;
    std::int16_t state = 0;  // 0 nothing held, 1 section left, 2 header held
};

int read_stat_number_block(StatInput& in, StatHandOver& h);
void read_stat_result_block(StatInput& in, StatHandOver& h, int& selected, int mode);
void read_stat_header_block(StatInput& in, StatHandOver& h, int& selected, int mode);

// The found record's size in bytes is left in stat_record_size.
std::int64_t find_first_stat_record(StatInput& in, std::int64_t& next_offset,
                                    std::int64_t& record_offset, int kind,
                                    std::int64_t& section_offset);
int scan_next_stat_record(StatInput& in, std::int64_t end_offset, std::int64_t& offset,
                          std::int64_t& record_offset, int kind, std::int64_t& section_offset);
// The kind-5 scan: name, date and number; curves of untagged records read.
int scan_next_copy_record(StatInput& in, std::int64_t end_offset, std::int64_t& offset,
                          std::int64_t& record_offset);

// Distinct type names in order of first appearance into stat_type_list.
int list_stat_types(StatInput& in);

// The curve blocks of a record into input_data (when selected is 1) and the
// read buffers. reference: take the set-up from them; else compare with it
// (selected becomes 2 on a difference). False when a block leaves the record.
bool read_stat_curves(StatInput& in, const StatFrame& frame, std::int64_t curves_at, int& selected,
                      bool reference, bool compare);

void note_damaged_record(std::int64_t offset);

// The smoothing question is asked only when the record found last is tagged
// and a curve block of it carries an unsmoothed second set.
bool stat_smoothing_choice_needed();
