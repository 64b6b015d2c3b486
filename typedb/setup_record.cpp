/*
 * Translates a type's main setup record to and from the setup held in memory, and offers the
 * conversions that belong to its codes. A constant field list ties each column to a member and to
 * the small functions here that repair, fold, split or combine its value. Decoding runs that list
 * for one system and chain step and then derives the flags that depend on several fields; encoding
 * first settles the save and output bits and then writes through the same list. The limits of the
 * editor are functions of the other values on screen or of the station's rate. The remaining
 * functions turn range, scale, pulse and input codes into shown values, and some of them back
 * again.
 */
#include "typedb/setup_record.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "app/dir_files.h"
#include "typedb/setup_members.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// F_LIMIT bits of filters B, C and D: 22 kHz, 52 kHz, 34 kHz.
struct LimitBits {
    int k22, k52, k34;
};
// Rows stand in the order B, C, D, and the columns in the order 22, 52, 34 kHz, which is not the
// order of frequency. The masks follow no common shift, so a filter's bits cannot be computed from
// its index.
constexpr LimitBits kLimitBits[3] = {{0x01, 0x08, 0x10}, {0x04, 0x80, 0x100}, {0x02, 0x20, 0x40}};

}  // namespace

// Maps the one-digit code to the input number held in memory: 0..3 become 10..13, and from 4 on a
// gap of 7 is added so that the second bank starts at 21. Stored 4 gives 14, then 21; stored 6
// gives 23.
std::int16_t decode_mux(long stored) {
    long held = stored + 10;
    if (held > 13) held += 7;
    return static_cast<std::int16_t>(held);
}

// Undoes decode_mux: 13 gives 3, and 21 gives 11, then 4. Held 14..20 do not come from the codes
// 0..9 and have no true counterpart; 18, for example, ends as 1, so a caller that needs certainty
// decodes the result again, as mux_input_number does.
long encode_mux(std::int16_t held) {
    long v = held;
    // Held 10 (stored 0) goes back to 0 as well: leaving it at 10 would have
    // the second step store 3, which reads back as 13.
    if (v >= 10) v -= 10;
    // A held 9, which a stored -1 would produce, passes the first step unchanged and leaves here
    // as 2, which reads back as 12. For this reason the input fields are bounded at 0 from below.
    if (v > 3) v -= 7;
    return v;
}

// Rebuilds the word from nothing, so bits outside the three rows are dropped. The 34 kHz bit wins
// over the other two; without it the 52 kHz bit cancels the 22 kHz one. For filter B, 0x10 gives
// 0x01, 0x09 gives 0 and 0x19 gives 0x01.
int reduce_f_limit(int stored) {
    int v = 0;
    for (const LimitBits& b : kLimitBits)
        if ((stored & b.k34) || ((stored & b.k22) && !(stored & b.k52))) v |= b.k22;
    return v;
}

// An empty result is the refusal, which lets a caller tell a bad folder from a good one.
// stored_folder, by contrast, keeps such a text.
std::string type_folder(std::string_view text) {
    return sys::is_drive_folder(text) ? drive_folder_text(text) : std::string();
}

// A folder the folder rule refuses is kept as stored: Run refuses the type
// with a box naming it, and Setup shows it to be mended.
std::string stored_folder(std::string_view stored) {
    const std::string path = clean_stored_path(stored);
    // Nothing left after cleaning becomes the bare drive, so the folder handed back is never an
    // empty string.
    return path.empty() ? "C:" : path;
}

namespace {

using TS = TypeSetup;

// The fallback is static because a reference to it is returned; a local object would be gone by
// the time the caller reads it. The cast trusts the caller to have stored a SetupReadContext, as
// decode_setup_record does.
const SetupReadContext& station_of(const RecordPlace& p) {
    static const SetupReadContext none;
    return p.station ? *static_cast<const SetupReadContext*>(p.station) : none;
}

// The place is not used, which is why point_count_of can call this with an empty one and get the
// same count as a full decode.
long point_count(long v, const RecordPlace&) {
    return std::clamp(v, 10L, long{MAX_POINTS});
}
long start_frequency(long v, const RecordPlace&) {
    return std::max(v, 5L);
}
// Bounds the stop from above alone. A stop below the start comes through unchanged, as the field's
// description says. With no station in the place, a stored 40000 reads as 30000.
long end_frequency(long v, const RecordPlace& p) {
    return std::min(v, highest_test_frequency(station_of(p)));
}
// The replacement is 42, or 4.2 s, not the nearest legal value, so a stored 0 does not turn into
// the shortest sweep.
long sweep_time(long v, const RecordPlace&) {
    return v < 1 ? 42 : v;
}

// What the editor lets a user type of the sweep, by the values on screen.
long edited(const RecordIn& values, std::string_view field) {
    // A field that yields no number counts as 0. The limits below then follow from 0: while
    // END_FREQ is blank, the highest start that start_typed allows is 0.
    return values.number(field, false).value_or(0);
}
// The stop at least twice the start: the start at most half the stop.
std::pair<long, long> start_typed(const RecordIn& values, const RecordPlace&) {
    // The division drops the remainder: with a stop of 1001 Hz the start may be 500 at most, and
    // twice that is still within the stop.
    return {LONG_MIN, edited(values, "END_FREQ") / 2};
}
// At most the highest end of the rate, which the sweep plan takes no
// further (50000 Hz at 192 kHz, else 30000 Hz and never above the rate's).
std::pair<long, long> stop_typed(const RecordIn& values, const RecordPlace& p) {
    const long rate = station_of(p).max_frequency;
    // A rate of 0 or less means that none is known and gives 30000. A known 20000 stays 20000, a
    // 40000 is held to 30000, and exactly 50000 is let through in full.
    const long highest = rate == 50000 ? 50000 : rate > 0 ? std::min(rate, 30000L) : 30000;
    // The two ends can cross. A start of 20000 asks for a stop of at least 40000, which no station
    // with a highest end of 30000 allows, so the start has to be lowered first.
    return {2 * edited(values, "START_FREQ"), highest};
}
// A sweep from below 100 Hz takes at least half a second.
std::pair<long, long> time_typed(const RecordIn& values, const RecordPlace&) {
    // The limit is in tenths of a second: a start of 99 Hz needs at least 5, while 100 Hz leaves
    // the lower end open here and the field's typed(1, 320) decides.
    return {edited(values, "START_FREQ") < 100 ? 5 : LONG_MIN, LONG_MAX};
}
// Takes the sweep from the values being edited, so a start or stop not yet saved already counts.
// the_sweep below uses the loaded setup instead.
std::pair<long, long> in_the_sweep(const RecordIn& values, const RecordPlace&) {
    return {edited(values, "START_FREQ"), edited(values, "END_FREQ")};
}
// The sweep of the type at the place.
std::pair<long, long> the_sweep(const RecordPlace& p) {
    // Start and stop are held per system and not per chain step, so each step of a system is
    // measured against the same sweep.
    const TypeSetup& t = loaded_of(p).setup;
    return {t.START_FREQ[p.s], t.END_FREQ[p.s]};
}
// A fixed filter's frequency, in 0.01 Hz, no lower than the start.
std::pair<long, long> from_the_start(const RecordIn& values, const RecordPlace&) {
    // The filter fields count 0.01 Hz and START_FREQ counts Hz: a start of 20 Hz makes 2000 the
    // lowest entry.
    return {100 * edited(values, "START_FREQ"), LONG_MAX};
}
long mux_read(long v, const RecordPlace&) {
    return decode_mux(v);
}
// Gives encode_mux the long argument that the field's on_write takes. The narrowing is harmless
// for the two-digit input numbers that decode_mux makes of the codes 0..9.
long encode_mux_long(long held) {
    return encode_mux(static_cast<std::int16_t>(held));
}
// Zero is kept on reading although the field's text range starts at 1; 13 and -1 both become 5,
// not the nearer bound.
long harmonic_0_12(long v, const RecordPlace&) {
    return v < 0 || v > 12 ? 5 : v;
}
// Filters B and D know only the kinds 0..3 and 8.
long folded_filter_type(long v, const RecordPlace&) {
    if (v == 3 || v == 5 || v == 6) return 3;
    if (v == 4 || v == 7) return 2;
    // Codes 0, 1, 2 and 8 arrive here unchanged, and so do codes outside 0..8.
    return v;
}
// F is the filter's index in the setup arrays, used here with 1 and 3. The filter's type has to be
// in the setup already, which is why F2_TYPE and F4_TYPE stand before their harmonics in the list.
// A stored type 7 folds to 2, and a harmonic of 1 then becomes 2.
template <int F>
long folded_harmonic(long v, const RecordPlace& p) {
    v = harmonic_0_12(v, p);
    return loaded_of(p).setup.filter_type[p.s][F] == 2 && v == 1 ? 2 : v;
}
// The full set of bits survives at a highest frequency of exactly 50000; at any other rate, and
// without a station, the word is reduced. Reading under a lower rate therefore puts a changed word
// into the setup.
long f_limit(long v, const RecordPlace& p) {
    return station_of(p).max_frequency == 50000 ? v : reduce_f_limit(static_cast<int>(v));
}
// An invalid word is dropped whole instead of being masked: 9 becomes 0, not 1.
long save_bits(long v, const RecordPlace&) {
    return v < 0 || v > 7 ? 0 : v;
}
// Q_RE: 0 is 0.01 ohm.
long q_re(long v, const RecordPlace&) {
    return v == 0 ? 1 : v;
}
// The write side of q_re, so a zero is not stored by the writer either. Negative values pass both
// functions unchanged.
long never_zero_written(long v) {
    return v == 0 ? 1 : v;
}
// The scan of the pulse reads up to its last point, 499: a mark past it is
// read as that point.
long last_pulse_point(long v, const RecordPlace&) {
    return std::min(v, 499L);
}
constexpr const char* kPastThePulse = "above 499: 499, the pulse curve's last point";
// 2 and above is the tone burst, stored as 2.
long pulse_position(long v, const RecordPlace&) {
    return v > 2 ? 2 : v;
}
// SWEEPSLOW other than 0..3 is neither bit, and is written as 0.
long sweep_speed(long v, const RecordPlace&) {
    // A stored 7 becomes 0. Masking it to its low bits would give 3 and switch both options on.
    return v < 0 || v > 3 ? 0 : v;
}

// The check looks at the trimmed name, the same text that would be held. A name leading outside is
// cleared, unlike the folders, where stored_folder keeps the refused text.
std::string help_file(std::string_view stored) {
    std::string help = trim_help_file(stored);
    if (!sys::stays_inside_drive_folders(help)) help.clear();
    return help;
}

// Stored 2 is the logarithmic scale shown in dB SPL.
template <int C>
void scale_read(long v, const RecordPlace& p) {
    // Splits one code over two members. Stored 2 gives scale 0 with the SPL flag set; any other
    // code keeps its number and clears the flag, so no flag stays behind from the type read
    // before.
    loaded_of(p).setup.lin_log[p.s][C] = static_cast<std::int16_t>(v == 2 ? 0 : v);
    loaded_of(p).setup.spl_scale[p.s][C] = v == 2 ? 1 : 0;
}
template <int C>
long scale_written(const RecordPlace& p) {
    const TypeSetup& t = loaded_of(p).setup;
    // The SPL flag counts together with the logarithmic scale alone. With scale 0 and flag 1 the
    // result is 2; with scale 1 the flag is ignored and 1 is written.
    return t.lin_log[p.s][C] == 0 && t.spl_scale[p.s][C] == 1 ? 2 : t.lin_log[p.s][C];
}

// PULS_POS 2 and above is the tone burst.
void pulse_position_read(long v, const RecordPlace& p) {
    // The position is set to 0 for a tone burst because the writer adds the two members: 0 + 2
    // gives the stored 2 again. Code that switches the burst on has to clear the position too,
    // otherwise a position of 1 would be written as 3.
    loaded_of(p).setup.PULS_POS[p.k][p.s] = static_cast<std::int16_t>(v < 2 ? v : 0);
    // This flag is held per system while the position is held per chain step, so each step read
    // sets it for the whole system.
    loaded_of(p).setup.tone_burst[p.s] = v < 2 ? 0 : 1;
}
long pulse_position_written(const RecordPlace& p) {
    return loaded_of(p).setup.PULS_POS[p.k][p.s] + 2L * loaded_of(p).setup.tone_burst[p.s];
}

// SWEEPSLOW: 1 slow sweep, 3 slow sweep and process output; process output
// alone (2) is kept as the writer stores it.
void sweep_slow_read(long v, const RecordPlace& p) {
    // Both flags are set from one code, and any code outside 1..3 clears both. The writer below
    // adds them up again, with process output counting 2, so 1 and 1 give 3.
    loaded_of(p).setup.sweep_slow[p.s] = v == 1 || v == 3 ? 1 : 0;
    loaded_of(p).setup.process_output[p.s] = v == 2 || v == 3 ? 1 : 0;
}
long sweep_slow_written(const RecordPlace& p) {
    return loaded_of(p).setup.sweep_slow[p.s] + 2L * loaded_of(p).setup.process_output[p.s];
}

// Turns 0.01 dB into 0.1 dB for the older field; the last digit is cut off, not rounded, so 1239
// is written as 123.
long out_level_written(const RecordPlace& p) {
    return loaded_of(p).setup.OUT_LEVEL2[p.s] / 10;
}
// The way back for a record that has the coarse level alone: 123 becomes 1230. A source without a
// number in OUT_LEVEL yields 0.
long out_level2_of_older(const RecordIn& source, const RecordIn*) {
    return source.number("OUT_LEVEL", false).value_or(0) * 10;
}

// OUT_MUTE: 0x01 the stimulus on the computer's audio output (played only
// with the station's sound monitor on), 0x02 and 0x04 the mutes, 0x08 left
// and 0x10 right output on. The word is the type's own at every station
// setting: a mute must neither come from the type read before nor be lost.
void out_mute_read(long v, const RecordPlace& p) {
    TypeSetup& t = loaded_of(p).setup;
    t.OUT_MUTE[p.s] = static_cast<std::int32_t>(v);
    // The flags are separate copies of single bits, while the whole word stays in OUT_MUTE. A
    // stored 25 sets all three flags; a stored 24 sets the two outputs and leaves the sound flag
    // 0.
    t.was_sound[p.s] = static_cast<std::int32_t>(v & 1);
    t.left_out_on[p.s] = (v & 8) ? 1 : 0;
    t.right_out_on[p.s] = (v & 16) ? 1 : 0;
    // A word with neither output bit counts as left output on. The word itself is not altered, so
    // output_bits can later tell this assumed output from one that was stored.
    if (t.left_out_on[p.s] == 0 && t.right_out_on[p.s] == 0) t.left_out_on[p.s] = 1;
}

// Fields with an upgrade value are missing from older layouts. Every value
// a field holds is read as it is unless its declaration says otherwise: a
// repair the design states, or a bound that names its fault. `typed` is what
// the setup editor lets a user enter.
constexpr const char* kCarried = "carried; nothing acts on it";
constexpr const char* kRepairs = "outside: the nearer bound";
// The instrument leaves its code-3 state for a code outside 4..17: one past
// its 18 ranges is read as that code.
constexpr const char* kGainCode = "input range code (0..17; 0..3 the instrument's code-3 state)";
constexpr const char* kMuxFault = "a negative code, which the held input cannot write back";
constexpr const char* kOnIfOne = "1 on; any other value off";
constexpr const char* kSmoothing =
    "smoothing: 0 off, 1..7 1/48 .. 3/3; any other value above 0 1/48, below 0 off";
// clang-format off
constexpr FieldDef kFields[SETUP_FIELD_COUNT] = {
    text("TYPE", 12, type_name_of, "the type name: letters, digits, blank and !#$%&'()-@^_`{}"),
    text("MEMO", 27, at_system<&TS::MEMO>, "any text (the description)"),
    num("POINT", 3, at_system<&TS::POINT>).within(10, MAX_POINTS).rule(point_count, kRepairs).typed(10, MAX_POINTS).in("test points"),
    num("START_FREQ", 5, at_system<&TS::START_FREQ>).within(5, LONG_MAX).rule(start_frequency, "below 5: 5").typed(5, 25000).typed_within(start_typed, "at most half of END_FREQ").in("Hz"),
    num("END_FREQ", 5, at_system<&TS::END_FREQ>).within(LONG_MIN, 50000).rule(end_frequency, "above the highest end of the rate (50000 Hz at 192 kHz, else 30000 Hz): that end").at_the_rate().typed(10, 50000).typed_within(stop_typed, "at least twice START_FREQ, at most the rate's highest end (50000 Hz at 192 kHz, else 30000 Hz and never above the rate's highest frequency)").in("Hz (a stop below the start cannot be planned: Run refuses the type, Setup opens it to be mended)"),
    num("SWEEP_TIME", 3, at_system<&TS::SWEEP_TIME>).within(1, LONG_MAX).rule(sweep_time, "below 1: 42").typed(1, 320).typed_within(time_typed, "at least 5 from a START_FREQ below 100 Hz").in("0.1 s (a sweep the capture rings cannot hold at the station's rate: Run refuses the type, Setup opens it to be mended)"),
    num("DELAY_TIME", 4, at_system<&TS::DELAY_TIME>).within(0, LONG_MAX).because("a delay below 0 ms, which no sweep can start after").typed(0, 9999).in("ms (one the capture rings cannot hold with the sweep: Run refuses the type, Setup opens it to be mended)"),
    num("OUT_LEVEL", 3).write_only().hooks(nullptr, out_level_written).free("written as OUT_LEVEL2 / 10, never read").in("0.1 dB"),
    num("OUT_LEVEL2", 4, at_system<&TS::OUT_LEVEL2>).as_stored().typed(0, 9000).upgrade_from(out_level2_of_older).text_nearer(0, 9000).at_its_line().in("0.01 dB below 0 dB"),
    num("OUT_CH", 1, at_system<&TS::OUT_CH>).as_stored().in("output: 1 B; any other value A"),
    num("A_VALID", 1, at_system_index<&TS::group_enabled, 0>).as_stored(kOnIfOne),
    num("A_GAIN", 3, at_system_index<&TS::channel_gain, 0>).or_else<0, 17, 3>().in(kGainCode),
    num("A_LIN_LOG", 1, at_system_index<&TS::lin_log, 0>).hooks(scale_read<0>, scale_written<0>).as_stored().in("0 Log, 2 SPL; any other value Lin"),
    num("A_THAU", 1, channel_option<&ChannelOptions::THAU, 0>).free(kCarried),
    num("A_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 0>).free(kCarried),
    num("A_FILTER", 1, channel_option<&ChannelOptions::FILTER, 0>).free(kCarried),
    num("A_MUX", 1, channel_option<&ChannelOptions::MUX, 0>).within(0, LONG_MAX).because(kMuxFault).converted(mux_read).on_write(encode_mux_long).text_nearer(1, 6).at_its_line().in("input code: 1..3 inputs 11..13, 4..6 inputs 21..23; another code selects no input"),
    num("A_DISP_R", 1, at_system_index<&TS::display_range, 0>).as_stored().text_kept(0, 7, 0).in("display range code"),
    num("A_DISP_WIN", 1, at_system_index<&TS::display_offset, 0>).as_stored().text_kept(0, 7, 0).in("10 dB steps down from the top"),
    num("B_VALID", 1, at_system_index<&TS::group_enabled, 1>).as_stored(kOnIfOne),
    num("B_GAIN", 3, at_system_index<&TS::channel_gain, 1>).or_else<0, 17, 3>().in(kGainCode),
    num("B_LIN_LOG", 1, at_system_index<&TS::lin_log, 1>).hooks(scale_read<1>, scale_written<1>).as_stored().in("0 Log, 2 SPL; any other value Lin"),
    num("B_THAU", 1, channel_option<&ChannelOptions::THAU, 1>).free(kCarried),
    num("B_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 1>).free(kCarried),
    num("B_FILTER", 1, channel_option<&ChannelOptions::FILTER, 1>).free(kCarried),
    num("B_MUX", 1, channel_option<&ChannelOptions::MUX, 1>).within(0, LONG_MAX).because(kMuxFault).converted(mux_read).on_write(encode_mux_long).text_nearer(1, 6).at_its_line().in("input code: 1..3 inputs 11..13, 4..6 inputs 21..23; another code selects no input"),
    num("B_DISP_R", 1, at_system_index<&TS::display_range, 1>).as_stored().text_kept(0, 7, 0).in("display range code"),
    num("B_DISP_WIN", 1, at_system_index<&TS::display_offset, 1>).as_stored().text_kept(0, 7, 0).in("10 dB steps down from the top"),
    num("C_VALID", 1, at_system_index<&TS::group_enabled, 2>).as_stored(kOnIfOne),
    num("C_GAIN", 3, at_system_index<&TS::channel_gain, 2>).or_else<0, 17, 3>().in(kGainCode),
    num("C_LIN_LOG", 1, at_system_index<&TS::lin_log, GROUP_C>).as_stored().in("0 Log; any other value Lin (no SPL scale)"),
    num("C_THAU", 1, channel_option<&ChannelOptions::THAU, 2>).free(kCarried),
    num("C_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 2>).free(kCarried),
    num("C_FILTER", 1, channel_option<&ChannelOptions::FILTER, 2>).free(kCarried),
    num("C_MUX", 1, channel_option<&ChannelOptions::MUX, 2>).within(0, LONG_MAX).because(kMuxFault).converted(mux_read).on_write(encode_mux_long).text_nearer(1, 6).at_its_line().in("channel C has no choice of input; the code is carried, nothing acts on it"),
    num("C_DISP_R", 1, at_system_index<&TS::display_range, 2>).as_stored().text_kept(0, 7, 0).in("display range code"),
    num("C_DISP_WIN", 1, at_system_index<&TS::display_offset, 2>).as_stored().text_kept(0, 7, 0).in("steps down from the top"),
    num("D_VALID", 1, at_system_index<&TS::group_enabled, 3>).as_stored(kOnIfOne),
    num("D_GAIN", 3, at_system_index<&TS::channel_gain, 3>).or_else<0, 17, 3>().in(kGainCode),
    num("D_LIN_LOG", 1, at_system_index<&TS::lin_log, 3>).hooks(scale_read<3>, scale_written<3>).as_stored().in("0 Log, 2 SPL; any other value Lin"),
    num("D_THAU", 1, channel_option<&ChannelOptions::THAU, 3>).free(kCarried),
    num("D_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 3>).free(kCarried),
    num("D_FILTER", 1, channel_option<&ChannelOptions::FILTER, 3>).free(kCarried),
    num("D_MUX", 1, channel_option<&ChannelOptions::MUX, 3>).within(0, LONG_MAX).because(kMuxFault).converted(mux_read).on_write(encode_mux_long).text_nearer(1, 6).at_its_line().in("input code: 1..3 inputs 11..13, 4..6 inputs 21..23; another code selects no input"),
    num("D_DISP_R", 1, at_system_index<&TS::display_range, 3>).as_stored().text_kept(0, 7, 0).in("display range code"),
    num("D_DISP_WIN", 1, at_system_index<&TS::display_offset, 3>).as_stored().text_kept(0, 7, 0).in("10 dB steps down from the top"),
    num("F1_TYPE", 1, at_system_index<&TS::filter_type, 0>).as_stored().in("filter type: 0 OFF .. 8 MOD-HP"),
    num("F1_HAR", 2, at_system_index<&TS::filter_har, 0>).within(0, 12).rule(harmonic_0_12, "outside: 5").text_nearer(1, 12).at_its_line().in("harmonic"),
    num("F1_FBW", 7, at_system_index<&TS::filter_fbw, 0>).scaled(100).as_stored().text_nearer(25, 3500).at_its_line().in("0.01 harmonics (bandwidth) or 0.01 Hz (fixed filter)"),
    num("F2_TYPE", 1, at_system_index<&TS::filter_type, 1>).as_stored().rule(folded_filter_type, "4..7 fold: 3, 5 and 6 read as 3, 4 and 7 as 2").in("filter type: 0 OFF, 1 TRK-BP, 2 TRK-HP, 3 FIX-HP, 8 MOD-HP"),
    num("F2_HAR", 2, at_system_index<&TS::filter_har, 1>).within(0, 12).rule(folded_harmonic<1>, "outside: 5; 1 on a TRK-HP filter: 2").text_nearer(1, 12).at_its_line().in("harmonic"),
    num("F2_FBW", 7, at_system_index<&TS::filter_fbw, 1>).scaled(100).as_stored().typed(500, 2000000).typed_within(from_the_start, "at least START_FREQ Hz").text_nearer(25, 3500).at_its_line().in("0.01 harmonics (bandwidth) or 0.01 Hz (fixed filter)"),
    num("F3_TYPE", 1, at_system_index<&TS::filter_type, 2>).as_stored().in("filter type: 0 OFF .. 8 MOD-HP"),
    num("F3_HAR", 2, at_system_index<&TS::filter_har, 2>).within(0, 12).rule(harmonic_0_12, "outside: 5").text_nearer(1, 12).at_its_line().in("harmonic"),
    num("F3_FBW", 7, at_system_index<&TS::filter_fbw, 2>).scaled(100).as_stored().typed(500, 2000000).typed_within(from_the_start, "at least START_FREQ Hz").text_nearer(25, 3500).at_its_line().in("0.01 harmonics (bandwidth) or 0.01 Hz (fixed filter)"),
    num("F4_TYPE", 1, at_system_index<&TS::filter_type, 3>).as_stored().rule(folded_filter_type, "4..7 fold: 3, 5 and 6 read as 3, 4 and 7 as 2").in("filter type: 0 OFF, 1 TRK-BP, 2 TRK-HP, 3 FIX-HP, 8 MOD-HP"),
    num("F4_HAR", 2, at_system_index<&TS::filter_har, 3>).within(0, 12).rule(folded_harmonic<3>, "outside: 5; 1 on a TRK-HP filter: 2").text_nearer(1, 12).at_its_line().in("harmonic"),
    num("F4_FBW", 7, at_system_index<&TS::filter_fbw, 3>).scaled(100).as_stored().typed(500, 2000000).typed_within(from_the_start, "at least START_FREQ Hz").text_nearer(25, 3500).at_its_line().in("0.01 harmonics (bandwidth) or 0.01 Hz (fixed filter)"),
    num("PULS_ON", 1, at_step<&TS::PULS_ON>).as_stored(kOnIfOne),
    num("PULS_FREQ", 1, at_step<&TS::PULS_FREQ>).or_else<0, 5, 0>().in("pulse time: 0 75 ms .. 5 3 ms (a code not listed is 75 ms)"),
    num("PULS_PP", 1, at_step<&TS::PULS_PP>).as_stored().in("1 negative; any other value positive"),
    num("PULS_POS", 1, at_step<&TS::PULS_POS>).hooks(pulse_position_read, pulse_position_written).within(LONG_MIN, 2).rule(pulse_position, "above 2: 2 (the tone burst)").upgrade_as(0).in("0 first, 1 after, 2 tone burst"),
    num("D_SMOOTH_A", 1, at_step_index<&TS::smooth_d, GROUP_A>).as_stored(kSmoothing),
    num("D_SMOOTH_B", 1, at_step_index<&TS::smooth_d, GROUP_B>).as_stored(kSmoothing),
    num("D_SMOOTH_C", 1, at_step_index<&TS::smooth_d, GROUP_C>).as_stored(kSmoothing),
    num("D_SMOOTHC2", 1, at_step_index<&TS::smooth_d, GROUP_C2>).as_stored(kSmoothing).upgrade_as(0),
    num("D_SMOOTH_D", 1, at_step_index<&TS::smooth_d, GROUP_D>).as_stored(kSmoothing),
    num("R_SMOOTH_A", 1, at_step_index<&TS::smooth_r, GROUP_A>).as_stored(kSmoothing),
    num("R_SMOOTH_B", 1, at_step_index<&TS::smooth_r, GROUP_B>).as_stored(kSmoothing),
    num("R_SMOOTH_C", 1, at_step_index<&TS::smooth_r, GROUP_C>).as_stored(kSmoothing),
    num("R_SMOOTHC2", 1, at_step_index<&TS::smooth_r, GROUP_C2>).as_stored(kSmoothing).upgrade_as(0),
    num("R_SMOOTH_D", 1, at_step_index<&TS::smooth_r, GROUP_D>).as_stored(kSmoothing),
    num("FREQ_MOVE", 1, at_step<&TS::FREQ_MOVE>).as_stored("0 off; any other value on"),
    num("SEN_FREQ", 5, at_step<&TS::SEN_FREQ>).as_stored().typed_within(in_the_sweep, "START_FREQ..END_FREQ").text_nearer(LONG_MIN, LONG_MAX).text_within(the_sweep, "START_FREQ..END_FREQ").at_its_line().in("Hz (one outside the sweep is tested at the sweep's nearer end)"),
    num("RES_START", 3, at_step<&TS::RES_START>).as_stored().in("test point, below 0 off (a window past the points is searched up to the last point)"),
    num("RES_END", 3, at_step<&TS::RES_END>).as_stored().in("test point (a window past the points is searched up to the last point)"),
    num("F_VALUE", 5, at_step<&TS::F_VALUE>).as_stored().typed(0, 9999).text_nearer(0, 9999).in("0.1 Hz"),
    num("F_TOL", 3, at_step<&TS::F_TOL>).as_stored().typed(0, 100).text_nearer(0, 100).in("%"),
    text("CHAIN", 12, at_system<&TS::CHAIN>, "the name of a type, or blanks"),
    num("C_REF_CH", 1, at_system<&TS::C_REF_CH>).as_stored().in("0 off, 1 B, 2 D; any other value levels channel A against itself"),
    num("F2_DISP", 1, at_system<&TS::F2_DISP>).as_stored().in("1 relative, 2 relative %; any other value absolute"),
    num("F3_DISP", 1, at_system<&TS::F3_DISP>).as_stored().upgrade_as(0).in("1 relative, 2 relative %; any other value absolute"),
    num("F4_DISP", 1, at_system<&TS::F4_DISP>).as_stored().in("1 relative, 2 relative %; any other value absolute"),
    num("F_LIMIT", 3, at_system<&TS::F_LIMIT>).as_stored().rule(f_limit, "below 192 kHz: one bit per filter, its 22 kHz bit (34 kHz read as 22 kHz, 52 kHz as none)").at_the_rate().in("low-pass bits of filters B, C, D"),
    num("SPL_GAIN_A", 2, at_system_index<&TS::spl_gain, GROUP_A>).as_stored().in("relative scale index, 0 none"),
    num("SPL_GAIN_B", 2, at_system_index<&TS::spl_gain, GROUP_B>).as_stored().in("relative scale index, 0 none"),
    num("SPL_GAIN_D", 2, at_system_index<&TS::spl_gain, GROUP_D>).as_stored().in("relative scale index, 0 none"),
    num("SPL_OLD_A", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_A>).as_stored().text_nearer(-511, 511).at_its_line().in("curve codes (4096 = 80 dB)"),
    num("SPL_OLD_B", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_B>).as_stored().text_nearer(-511, 511).at_its_line().in("curve codes (4096 = 80 dB)"),
    num("SPL_OLD_D", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_D>).as_stored().text_nearer(-511, 511).at_its_line().in("curve codes (4096 = 80 dB)"),
    num("LOUDNESS", 1, at_step<&TS::LOUDNESS>).as_stored().in("loudness form: 1 SLR 200 - 4000 Hz .. 6 RLR dk; any other value off"),
    num("LOUD_REF", 5, at_step<&TS::LOUD_REF>).as_stored().text_nearer(-9999, 9999).in("0.1 dB"),
    num("LOUD_TEST", 3, at_step<&TS::LOUD_TEST>).as_stored().text_nearer(0, 100).in("0.1 %"),
    num("PULS_START", 3, at_step<&TS::PULS_START>).within(LONG_MIN, 499).rule(last_pulse_point, kPastThePulse).missing_as(-1).upgrade_as(-1).in("pulse point, below 0 none; a mark past a 250-point pulse reads to its end"),
    num("PULS_END", 3, at_step<&TS::PULS_END>).within(LONG_MIN, 499).rule(last_pulse_point, kPastThePulse).missing_as(-1).upgrade_as(-1).in("pulse point, below 0 none; a mark past a 250-point pulse reads to its end"),
    num("IO_8_15", 3, at_system<&TS::IO_8_15>).as_stored().text_kept(0, 3, 0).may_lack().upgrade_as(0).in("system-select outputs: bit 1 first, bit 2 second"),
    num("FAVE_START", 3, at_step<&TS::FAVE_START>).as_stored().missing_as(-1).upgrade_as(-1).in("test point, below 0 none"),
    num("FAVE_END", 3, at_step<&TS::FAVE_END>).as_stored().missing_as(-1).upgrade_as(-1).in("test point (the band ends at the last point)"),
    num("FAVE_REF", 4, at_step<&TS::FAVE_REF>).as_stored().missing_as(-1).upgrade_as(-1).in("curve code, below 0 none"),
    num("F2_GAIN", 1, at_step<&TS::F2_GAIN>).as_stored().upgrade_as(0).text_nearer(0, 1).in("1 +20 dB; any other value 0 dB"),
    num("F3_GAIN", 1, at_step<&TS::F3_GAIN>).as_stored().upgrade_as(0).text_nearer(0, 1).in("1 +20 dB; any other value 0 dB"),
    num("F4_GAIN", 1, at_step<&TS::F4_GAIN>).as_stored().upgrade_as(0).text_nearer(0, 1).in("1 +20 dB; any other value 0 dB"),
    text("HELP_FILE", 254, at_system<&TS::HELP_FILE>, "a file name inside the drive folders (one leading outside reads as none)").cleaned(help_file),
    num("Q_HIGH", 5, at_step<&TS::Q_HIGH>).as_stored().typed(0, 32000).upgrade_as(0).text_kept(0, 32000, 0).in("0.01, 0 off"),
    num("Q_LOW", 5, at_step<&TS::Q_LOW>).as_stored().typed(0, 32000).upgrade_as(0).text_kept(0, 32000, 0).in("0.01, 0 off"),
    num("Q_TYPE", 1, at_step<&TS::Q_TYPE>).as_stored().upgrade_as(0).in("Q test type 0..6; any other value the bandwidth method"),
    num("Q_RE", 7, at_step<&TS::Q_RE>).scaled(100).as_stored().rule(q_re, "0: 1 (0.01 ohm)").on_write(never_zero_written).missing_as(100).upgrade_as(0).typed(1, 499999).text_kept(0, 3200000, 100).in("0.01 ohm"),
    num("F_HIGH", 5, at_step<&TS::F_HIGH>).as_stored().typed(0, 32000).upgrade_as(0).text_kept(0, 32000, 0).in("0.1 Hz, 0 off"),
    num("F_LOW", 5, at_step<&TS::F_LOW>).as_stored().typed(0, 32000).upgrade_as(0).text_kept(0, 32000, 0).in("0.1 Hz"),
    num("MOVE_CUR_A", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_A>).as_stored().typed(-4096, 4096).upgrade_as(0).text_nearer(-4095, 4095).at_its_line().in("curve codes, 4096 a 80 dB move"),
    num("MOVE_CUR_B", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_B>).as_stored().typed(-4096, 4096).upgrade_as(0).text_nearer(-4095, 4095).at_its_line().in("curve codes, 4096 a 80 dB move"),
    num("MOVE_CUR_C", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_C>).as_stored().typed(-4096, 4096).upgrade_as(0).text_nearer(-4095, 4095).at_its_line().in("curve codes, 4096 a 80 dB move"),
    num("MOVE_CUR_D", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_D>).as_stored().typed(-4096, 4096).upgrade_as(0).text_nearer(-4095, 4095).at_its_line().in("curve codes, 4096 a 80 dB move"),
    num("SAVE", 1, at_system<&TS::SAVE>).within(0, 7).rule(save_bits, "outside: 0").upgrade_as(0).in("bits: 1 approved data, 2 rejected data, 4 result lines"),
    text("DAT_PATH", 254, at_system<&TS::DAT_PATH>, "a folder by the folder rule (one it refuses is kept, and refused where used)").cleaned(stored_folder),
    text("STAT_PATH", 254, at_system<&TS::STAT_PATH>, "a folder by the folder rule (one it refuses is kept, and refused where used)").cleaned(stored_folder),
    num("AVE_HIGH", 7, at_step<&TS::AVE_HIGH>).scaled(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in("0.01 dB"),
    num("AVE_LOW", 7, at_step<&TS::AVE_LOW>).scaled(100).as_stored().upgrade_as(0).text_kept(-14000, 21000, 0).in("0.01 dB"),
    num("SWEEP_REV", 1, at_system<&TS::SWEEP_REV>).as_stored("1 falling; any other value rising").upgrade_as(0),
    num("EBP_HIGH", 5, at_step<&TS::EBP_HIGH>).as_stored().upgrade_as(0).text_kept(0, 99999, 0).in("0.01, 0 off"),
    num("EBP_LOW", 5, at_step<&TS::EBP_LOW>).as_stored().upgrade_as(0).text_kept(0, 99999, 0).in("0.01, 0 off"),
    num("EBP_TYPE", 1, at_step<&TS::EBP_TYPE>).as_stored().upgrade_as(0).in("0 defined Re, 1 R at Zmin, 2 measured Re; any other value leaves the EBP's Q unset"),
    num("CUR_GAIN", 1).upgrade_as(0).free("carried only by record copies, never read or written"),
    num("SWEEPSLOW", 1, at_system<&TS::sweep_slow>).hooks(sweep_slow_read, sweep_slow_written).within(0, 3).rule(sweep_speed, "other than 0..3: 0 (neither)").upgrade_as(0).in("1 slow sweep, 2 process output, 3 both"),
    num("P_DELAY", 4, at_system<&TS::P_DELAY>).as_stored().typed(0, 5000).text_kept(0, 5000, 0).upgrade_as(0).in("0.1 ms, 0 or below none"),
    num("S_DELAY", 4, at_system<&TS::S_DELAY>).as_stored().typed(0, 1100).text_kept(0, 1100, 0).upgrade_as(0).in("0.1 ms"),
    num("OUT_MUTE", 2, at_system<&TS::OUT_MUTE>).hooks(out_mute_read, nullptr).or_else<0, 31, 24>().missing_as(24).upgrade_as(0).in("bits: 1 computer output, 2 mute, 4 mute monitor, 8 left, 16 right"),
};
// clang-format on

}  // namespace

// Views the constant list, which has static storage, so the span does not expire.
std::span<const FieldDef> setup_fields() {
    return kFields;
}

// The index is checked against g_range_top_db alone, so g_range_full_scale must have at least as
// many entries. An index outside gives 0. The subtraction from 0.0 keeps a top of 0 from becoming
// a negative zero, which could be shown with a minus sign.
double channel_range_text(long gain, bool linear) {
    if (gain < 0 || gain >= static_cast<long>(std::size(g_range_top_db))) return 0;
    return linear ? g_range_full_scale[gain] : 0.0 - g_range_top_db[gain];
}

// Finds the range for an entered value: on the linear scale one whose full scale still reaches it,
// otherwise one whose shown level it does not fall below. Range 0 is the answer when nothing fits.
std::int16_t channel_range_of_text(double v, bool linear) {
    std::int16_t range = 0;
    // The loop does not stop at a match, so the highest index that fits wins. Leaving early would
    // pick the first one instead.
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(std::size(g_range_top_db)); ++i)
        if (linear ? channel_range_text(i, true) >= v : v >= channel_range_text(i, false))
            range = i;
    return range;
}

// Channel C has three tops with several ranges under each, so the ranges of one top share one
// text: 50, 60 or 70 on the dB scale, 50, 500 or 5000 on the linear one.
double channel_c_range_text(long gain, bool linear) {
    static const double kDb[] = {50, 60, 70}, kOhm[] = {50, 500, 5000};
    // Integer division rounds toward zero, so a gain of -1 would land on top 0; the separate test
    // for a negative gain below is needed to keep it out.
    const long top = gain / kChannelCRangesPerTop;
    if (gain < 0 || top >= static_cast<long>(std::size(kDb))) return 0;
    return linear ? kOhm[top] : kDb[top];
}

// Levels up to 1999 take step 0, 2000..2999 step 1, and 3000 or more step 2. Three steps are
// handed out per top, so kChannelCRangesPerTop must not be below 3, or the ranges of neighbouring
// tops would overlap.
std::int16_t channel_c_range_at_level(int top, long level) {
    const int step = level > 2999 ? 2 : level > 1999 ? 1 : 0;
    return static_cast<std::int16_t>(top * kChannelCRangesPerTop + step);
}

// Just the two exact values have a top: 10 gives 1 and 100 gives 2, while 11 gives no value. Top 0
// is never returned, so a caller must not take an empty result for it.
std::optional<int> channel_c_top_of_sense(long tenths) {
    if (tenths == 10) return 1;
    if (tenths == 100) return 2;
    return std::nullopt;
}

// The index counts from 1: 1 is 120, 13 is 0 and 18 is -50, after which 19 starts again at 180 and
// 24 ends at 130. The setup record stores the index, so sorting the table would change the meaning
// of existing records. An index outside also gives 0, the same as level 13.
double relative_scale_level(long index) {
    static const double kLevels[kRelativeScaleLevels] = {120, 110, 100, 90,  80,  70,  60,  50,
                                                         40,  30,  20,  10,  0,   -10, -20, -30,
                                                         -40, -50, 180, 170, 160, 150, 140, 130};
    return index >= 1 && index <= kRelativeScaleLevels ? kLevels[index - 1] : 0;
}

// There are two period lengths: up to 250 points gives 250, and 251 already gives 500.
int pulse_period_points(long points) {
    return points > 250 ? 500 : 250;
}

// Picks the first code whose lower limit n reaches: 35 stays at code 0, 20 falls below 35 but not
// below 16 and gives code 1, and 1 falls below each limit and gives the last code. Zero and
// negative values end there too. The limits must stay in falling order, and the bound on code is
// tested first so that the table is not read past its end.
std::int16_t pulse_code_of_ms(long n) {
    static const long kFromMs[kPulseCodes - 1] = {35, 16, 8, 4, 2};
    std::int16_t code = 0;
    while (code < kPulseCodes - 1 && n < kFromMs[code]) ++code;
    return code;
}

namespace {
// The inputs the multiplexer lines number, by their stored codes.
const FieldDef& mux_inputs() {
    // The range 1..6 comes from the field list, so it is kept in one place. Channel A's field
    // answers for the other channels, whose declarations carry the same text range. The result is
    // dereferenced without a test, so A_MUX must keep its name in the list.
    static const FieldDef& f = *find_field(kFields, "A_MUX");
    return f;
}
// Moves an input by half the count, round the end: with 1..6, input 1 becomes 4 and 6 becomes 3.
// Doing it twice gives the input back, so one function serves both directions. The input has to
// lie within the range already, and the count has to be even.
long swapped_bank(long input) {
    const long first = mux_inputs().text_lowest, count = mux_inputs().text_highest - first + 1;
    return (input - first + count / 2) % count + first;
}
}  // namespace

// Gives the number shown for a held input, 0 standing for none. Held 22 is stored code 5, shown as
// 5, or as 2 when the banks are swapped.
long mux_input_number(std::int16_t held, bool swapped) {
    const long stored = encode_mux(held);
    // Decoding again catches held values that encode_mux maps onto some other input's code: 18
    // encodes to 1, which decodes to 11. Held 10 survives that comparison but has the stored code
    // 0, below the lowest input, and gives 0 as well.
    if (decode_mux(stored) != held || stored < mux_inputs().text_lowest ||
        stored > mux_inputs().text_highest)
        return 0;
    return swapped ? swapped_bank(stored) : stored;
}

// The number goes through the field's own text rule first, because swapped_bank relies on a number
// within the range. Input 2 with swapped banks becomes 5 and is held as 22.
std::int16_t mux_of_input_number(long input, bool swapped) {
    const long kept = mux_inputs().text_keeps(input);
    return decode_mux(swapped ? swapped_bank(kept) : kept);
}

std::optional<FieldValue> decode_setup_record(LoadedType& loaded, const RecordIn& r, int s, int k,
                                              const SetupReadContext& cx) {
    // A refused record ends the call here, so the flags derived below keep the values they had.
    // The caller must not go on with this setup as if it had been read.
    if (auto refused = read_record(r, kFields, {&loaded, s, k, &cx})) return refused;
    TypeSetup& t = loaded.setup;
    // C_LIN_LOG is declared without the scale_read hook that sets this flag for the other
    // channels; without this line the flag of an earlier type would remain.
    t.spl_scale[s][GROUP_C] = 0;  // channel C has no SPL scale
    // Needs the third filter on, a logarithmic scale and the third channel enabled. It is worked
    // out after the whole list has been read because the three values come from different fields.
    loaded.c2_available[s] =
        (t.filter_type[s][2] != 0 && t.lin_log[s][2] == 0 && t.group_enabled[s][2] != 0) ? 1 : 0;
    // Either test can call for it: Q_TYPE 5 or 6, or EBP_TYPE 2. The flag is held per chain step,
    // so it has to be renewed with each step that is read.
    t.uses_measured_re[k][s] =
        (t.Q_TYPE[k][s] == 5 || t.Q_TYPE[k][s] == 6 || t.EBP_TYPE[k][s] == 2) ? 1 : 0;
    return std::nullopt;
}

// Gets the count from a record without decoding the rest and applies the same bounds as the
// field's rule: a stored 5 gives 10. No value means that POINT held no number, which is different
// from a small count.
std::optional<std::int16_t> point_count_of(const RecordIn& setup) {
    const std::optional<long> stored = setup.number("POINT", false);
    if (!stored) return std::nullopt;
    return static_cast<std::int16_t>(point_count(*stored, {}));
}

int output_bits(const TypeSetup& t, std::optional<long> word) {
    // The flags have to be exactly 0 or 1, since they are multiplied into the bits: left alone
    // gives 8, right alone 16, both 24.
    const int outputs = 8 * t.left_out_on[0] + 16 * t.right_out_on[0];
    // A stored word without either output bit reads as the left output alone:
    // kept so, no save turns it into 8 where nobody switched an output.
    return outputs == 8 && word && (*word & 24) == 0 ? 0 : outputs;
}

// Changes the loaded setup before writing it, so memory and record agree afterwards. Just system 0
// is prepared, which is the one written. The earlier word of OUT_MUTE has to be passed in if the
// record had one, because output_bits needs it.
bool encode_setup_record(LoadedType& loaded, RecordOut& w, std::optional<long> stored_out_mute) {
    TypeSetup& t = loaded.setup;
    // The same rule that save_bits applies on reading, repeated here because the member may have
    // been changed since.
    if (t.SAVE[0] > 7 || t.SAVE[0] < 0) t.SAVE[0] = 0;
    // Keeps the three low bits and replaces the two output bits: a word of 31 with the right
    // output alone becomes 7 + 16 = 23. This must come before write_record, since OUT_MUTE has no
    // write hook and is taken from the member as it stands.
    t.OUT_MUTE[0] = (t.OUT_MUTE[0] & 7) + output_bits(t, stored_out_mute);
    write_record(w, kFields, {&loaded});
    // Tells whether the record has the system-select field, which an older layout may lack. It
    // says nothing about whether writing succeeded.
    return w.has("IO_8_15");
}
