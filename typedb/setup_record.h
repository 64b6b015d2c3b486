#pragma once
// V7SETUP: one record of 127 fields per type, keyed by the type name. The
// conversions between the record and the setup of one system (reading) or
// of system 0, chain step 0 (writing).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "typedb/record.h"

struct LoadedType;
struct TypeSetup;

inline constexpr int SETUP_FIELD_COUNT = 127;
std::span<const FieldDef> setup_fields();

// What a read needs of the station besides the record.
struct SetupReadContext {
    int max_frequency = 0;         // 50000 at 192 kHz
    bool select_per_type = false;  // hardware configuration entry 17 is 3
};

// Reads the record into system s, chain step k, by the read rules of every
// field: every member the record fills is the type's own, whatever the
// station's settings (IO_8_15 and the whole OUT_MUTE word included); with
// `select_per_type` the caller then sets the system-select outputs from
// IO_8_15 of system 0. A refused number (see read_record) is returned and
// nothing is read.
[[nodiscard]] std::optional<FieldValue> decode_setup_record(LoadedType& loaded,
                                                            const RecordIn& record, int s, int k,
                                                            const SetupReadContext& context);

// Writes system 0 and chain step 0 into the record under `type_name`
// (every field but CUR_GAIN). SAVE out of range is set to 0 first, and
// OUT_MUTE takes its output bits from left_out_on and right_out_on, unless
// they say what the record's stored word (`stored_out_mute`, none for a new
// record) says by neither bit; both stay so in memory. Returns false when the
// table lacks IO_8_15 (the caller warns).
bool encode_setup_record(LoadedType& loaded, RecordOut& record,
                         std::optional<long> stored_out_mute = std::nullopt);
// The output bits of system 0's OUT_MUTE (8 left, 16 right) as its flags
// give them, where a word (`word`) that holds neither bit, and so plays on
// the left, keeps neither.
int output_bits(const TypeSetup& t, std::optional<long> word);

// POINT of a V7SETUP record as a read takes it; none when it has none.
std::optional<std::int16_t> point_count_of(const RecordIn& setup);

// Multiplexer input: held = stored + 10, and 7 more from stored 4 on
// (0..3 -> 10..13, 4 -> 21); writing reverses it.
std::int16_t decode_mux(long stored);
long encode_mux(std::int16_t held);
// The input number the type text writes for a held multiplexer code (0 for
// a code of no input), and the code of an input number its field's text form
// keeps: the stored codes in order, the two banks changing places while
// `swapped`.
long mux_input_number(std::int16_t held, bool swapped);
std::int16_t mux_of_input_number(long input, bool swapped);

// F_LIMIT read below 192 kHz: a filter's 34 kHz limit becomes 22 kHz, its
// 52 kHz limit none.
int reduce_f_limit(int stored);

// The folder a type's DAT_PATH or STAT_PATH names, as file names are joined
// to it: a slash separates as a backslash does, and a folder longer than a
// drive ends in a backslash. Empty when the text is empty or the folder rule
// refuses it (classify_folder); such a folder is refused, never replaced.
std::string type_folder(std::string_view text);
// A stored DAT_PATH or STAT_PATH as the reader takes it: cleaned, "C:" when
// empty; a folder the folder rule refuses is kept (type_folder refuses it).
std::string stored_folder(std::string_view stored);
