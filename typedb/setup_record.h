#pragma once
// V7SETUP: one record of 127 fields per type, keyed by the type name. The
// conversions between the record and the setup of one system (reading) or
// of system 0, chain step 0 (writing).

#include <cstddef>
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
// The highest frequency a type's tests take at the station: 50000 Hz at
// 192 kHz, else 30000 Hz.
inline long highest_test_frequency(const SetupReadContext& cx) {
    return cx.max_frequency == 50000 ? 50000 : 30000;
}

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

// The 18 input ranges of A_GAIN..D_GAIN: full scale in volts and top in
// dBV.
inline constexpr double g_range_full_scale[18] = {
    100, 50, 31.6, 20, 10, 5, 3.16, 2, 1, 0.5, 0.316, 0.2, 0.1, 0.05, 0.0316, 0.02, 0.01, 0.00316};
inline constexpr double g_range_top_db[18] = {40, 34,  30,  26,  20,  14,  10,  6,   0,
                                              -6, -10, -14, -20, -26, -30, -34, -40, -50};
// A linear channel A, B or D on this range or beyond (10 V full scale and
// below) has the type text write its curve values in millivolts.
inline constexpr long kFirstMillivoltRange = 4;
// The number the type text's channel line gives for an input range 0..17
// (0 for another): the dB column (the top negated) or volts.
double channel_range_text(long gain, bool linear);
// The range a channel line's number selects: the last whose number is at or
// below it in dB, at or above it in volts; 0 when none is.
std::int16_t channel_range_of_text(double v, bool linear);
// Channel C's ranges 0..8 share their tops three by three: 50, 60 and 70 dB,
// or 50, 500 and 5000 ohm; 0 for another range.
inline constexpr int kChannelCRangesPerTop = 3;
double channel_c_range_text(long gain, bool linear);
// The range C_GAIN the type text gives channel C within top 0..2 at an
// output level (0.01 dB of attenuation): the deeper the attenuation, the
// more sensitive the range (the first up to 19.99 dB, the second up to
// 29.99 dB, the third beyond).
std::int16_t channel_c_range_at_level(int top, long level);
// The top an "R Sense:" line selects by its resistor in 0.1 ohm: 1 for 10,
// 2 for 100; none for another.
std::optional<int> channel_c_top_of_sense(long tenths);

// The relative scale level (dB) of an SPL_GAIN index 1..24 (0 for another),
// as the type text writes and reads it: 120 down to -50 for 1..18, then 180
// down to 130.
inline constexpr int kRelativeScaleLevels = 24;
double relative_scale_level(long index);

// PULS_FREQ 0..5: the pulse time the type text's "Polarity test:" line
// writes (ms), and the period of the pulse the window marks are counted in
// (ms).
inline constexpr int kPulseCodes = 6;
inline constexpr int kPulseTextMs[kPulseCodes] = {50, 20, 10, 5, 3, 1};
inline constexpr double kPulsePeriodMs[kPulseCodes] = {75, 30, 20, 15, 10, 3};
// The pulse time a stored code stands for: 1..5 as they are, any other code
// the 75 ms of code 0.
inline constexpr int pulse_code(long stored) {
    return stored >= 1 && stored < kPulseCodes ? static_cast<int>(stored) : 0;
}
// The code a written pulse time of n ms gives: 5 below 2 ms, then 4, 3, 2
// and 1 from 2, 4, 8 and 16 ms, 0 from 35 ms.
std::int16_t pulse_code_of_ms(long n);
// The points PULS_START and PULS_END count one pulse period in, for a type
// of `points` sweep points: 500 above 250 points, else 250.
int pulse_period_points(long points);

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

// F_LIMIT read below 192 kHz: one bit per filter, its 22 kHz bit; a 34 kHz
// limit becomes 22 kHz, a 52 kHz limit none, and no other bit is kept.
int reduce_f_limit(int stored);

// What the type text's import keeps of a DAT_PATH or STAT_PATH line: its
// first 79 characters.
inline constexpr std::size_t kTypeTextPathKept = 79;

// The folder a type's DAT_PATH or STAT_PATH names, as file names are joined
// to it: a slash separates as a backslash does, and a folder longer than a
// drive ends in a backslash. Empty when the text is empty or the folder rule
// refuses it (classify_folder); such a folder is refused, never replaced.
std::string type_folder(std::string_view text);
// A stored DAT_PATH or STAT_PATH as the reader takes it: cleaned, "C:" when
// empty; a folder the folder rule refuses is kept (type_folder refuses it).
std::string stored_folder(std::string_view stored);
