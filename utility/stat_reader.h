#pragma once
// Reading V7M_STAT.DAT: the record frame of every layout the file holds
// (tagged kinds 21, 30, 31, 32 and the untagged kind of older files, zero
// padding between records), the three block readers with their hand-over
// state, the type scan that finds the first selected record and makes it the
// reference set-up, and the step scan that finds each further one.
//
// Records are untrusted. A record is whole when its kind is one of the known
// layouts and its inner sizes agree: a tagged record's section, frequency
// header and curve blocks end exactly at its length, an untagged record has
// a text of characters, at most 500 points and curve ids of the layouts.
// Bytes where no whole record starts (a record cut short by a crash, or
// garbage) are a damaged stretch: the reader resynchronises on the next place
// where a whole record starts that is followed by the end of the file or by
// another whole record, so every whole record after the damage is read as
// itself. Every reader of the file goes through read_stat_item.

#include <cstdint>
#include <functional>

#include "utility/stat_io.h"
#include "utility/utility_state.h"

struct LoadedType;

inline constexpr unsigned char kSerialTag = 0xFF;
inline constexpr unsigned char kResultTag = 0xEF;
inline constexpr unsigned char kReferenceTag = 0xBF;
inline constexpr unsigned char kMarkerTag = 0xDF;
inline constexpr unsigned char kMarkerTag2 = 0xCF;
inline constexpr int kReferenceBlockLength = 31;
inline constexpr int kTaggedHeadLength = 28;    // kind, length, text
inline constexpr int kUntaggedHeadLength = 30;  // text, frequency header
inline constexpr int kTaggedMinLength = kTaggedHeadLength + 4 + 8;
// The highest start frequency a type can hold (half the highest stop), so
// that a record's start never wraps in the type's 16-bit member.
inline constexpr int kHighestStartFreq = 25000;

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
    std::int64_t size = 0;         // bytes of the whole record (of the stretch)
    bool damaged = false;          // a damaged stretch, not a record
};

enum class StatItem { record, damaged, end };
// The whole record or the damaged stretch at or after `at` (zero bytes
// skipped): start and size in `frame`, for a record its frame as well.
// Before `known_end` the records are known whole (the type list found them
// so in the same file): what follows them is not looked at.
StatItem read_stat_item(StatInput& in, std::int64_t at, StatFrame& frame,
                        std::int64_t known_end = -1);
// The next whole record at or after `at` and before `end`, the damaged
// stretches on the way counted and passed; false at the end.
bool next_whole_stat_record(StatInput& in, std::int64_t end, std::int64_t& at, StatFrame& frame,
                            std::int64_t known_end = -1);

// Name and date tests on a frame's text against system 0's type and the
// selected dates.
bool stat_name_matches(const char* text, bool tagged, const char* name12);
// YYMMDDhhmm of a text whose date stamp starts at `at` (MMDDYYhhmm).
std::int64_t stat_date_key(const char* stamp);
// Inside the number range: bounds cut to the serial's digit count. An empty
// serial passes only when records without a number are selected.
bool stat_number_in_range(const char* serial, bool all_records);
// The current type name of system 0, blank-padded to 12 characters.
void stat_type_name12(const LoadedType& loaded, char out[13]);

struct StatHandOver {
    unsigned char tag = 0;
    std::int16_t held_length = 0;
    std::int16_t state = 0;  // 0 nothing held, 1 section left, 2 header held
};

int read_stat_number_block(StatInput& in, StatHandOver& h);
void read_stat_result_block(StatInput& in, StatHandOver& h, int& selected, int mode);
void read_stat_header_block(StatInput& in, StatHandOver& h, int& selected, int mode);

// The found record's size in bytes is left in stat_record_size.
std::int64_t find_first_stat_record(LoadedType& loaded, StatInput& in, std::int64_t& next_offset,
                                    std::int64_t& record_offset, int kind,
                                    std::int64_t& section_offset);
int scan_next_stat_record(LoadedType& loaded, StatInput& in, std::int64_t end_offset,
                          std::int64_t& offset, std::int64_t& record_offset, int kind,
                          std::int64_t& section_offset);
// The kind-5 scan: name, date and number; curves of untagged records read.
int scan_next_copy_record(LoadedType& loaded, StatInput& in, std::int64_t end_offset,
                          std::int64_t& offset, std::int64_t& record_offset);

// Distinct type names in order of first appearance into stat_type_list, and
// where each type's records lie into stat_index. The same file unchanged
// since a whole listing is not read again.
// `progress` is told the percentage read whenever it grows and may stop the
// scan by answering false (the names found so far stay listed).
int list_stat_types(StatInput& in, const std::function<bool(int percent)>& progress = {});
// Counts the damaged stretches from `from` to the end of the file.
void count_damaged_stretches(StatInput& in, std::int64_t from);

// The curve blocks of a record into input_data (when selected is 1) and the
// read buffers. reference: take the set-up from them; else compare with it
// (selected becomes 2 on a difference). False when a block leaves the record.
bool read_stat_curves(LoadedType& loaded, StatInput& in, const StatFrame& frame,
                      std::int64_t curves_at, int& selected, bool reference, bool compare);

// The curves of the record that starts at `at`, which a selection found
// whole in the same file, into input_data again, as the scan that included
// it read them; false when no record starts there.
bool reread_stat_curves(LoadedType& loaded, StatInput& in, std::int64_t at);
// What reading a record's curves leaves in the read buffers, kept while
// records are read again and put back after.
struct StatReadBuffers {
    std::uint16_t freq_header[4];
    std::int16_t curve_headers[kStatMaxBlocks][6];
    std::int16_t block_ids[kStatMaxBlocks];
    double spl_correction[SYSTEM_COUNT * 7];
    std::int64_t record_size;
};
StatReadBuffers keep_stat_read_buffers();
void restore_stat_read_buffers(const StatReadBuffers& kept);

// A damaged stretch, or a whole record that cannot be used; counted in
// stat_damaged_count, the first kept in stat_first_damaged and its size.
void note_damaged_record(std::int64_t offset, std::int64_t size);
void clear_damaged_records();

// The smoothing question is asked only when the record found last is tagged
// and a curve block of it carries an unsmoothed second set.
bool stat_smoothing_choice_needed();
