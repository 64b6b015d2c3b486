#include "typedb/setup_record.h"

#include <algorithm>
#include <string>

#include "app/dir_files.h"
#include "typedb/setup_members.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// F_LIMIT bits of filters B, C and D: 22 kHz, 52 kHz, 34 kHz.
struct LimitBits {
    int k22, k52, k34;
};
constexpr LimitBits kLimitBits[3] = {{0x01, 0x08, 0x10}, {0x04, 0x80, 0x100}, {0x02, 0x20, 0x40}};

}  // namespace

std::int16_t decode_mux(long stored) {
    long held = stored + 10;
    if (held > 13) held += 7;
    return static_cast<std::int16_t>(held);
}

long encode_mux(std::int16_t held) {
    long v = held;
    // Held 10 (stored 0) goes back to 0 as well: leaving it at 10 would have
    // the second step store 3, which reads back as 13.
    if (v >= 10) v -= 10;
    if (v > 3) v -= 7;
    return v;
}

int reduce_f_limit(int stored) {
    int v = stored;
    for (const LimitBits& b : kLimitBits) {
        bool k22 = (v & b.k34) || ((v & b.k22) && !(v & b.k52));
        v &= ~(b.k22 | b.k52 | b.k34);
        if (k22) v |= b.k22;
    }
    return v;
}

std::string type_folder(std::string_view text) {
    return is_drive_folder(text) ? drive_folder_text(text) : std::string();
}

// A folder the folder rule refuses is kept as stored: Run refuses the type
// with a box naming it, and Setup shows it to be mended.
std::string stored_folder(std::string_view stored) {
    const std::string path = clean_stored_path(stored);
    return path.empty() ? "C:" : path;
}

namespace {

using TS = TypeSetup;

const SetupReadContext& station_of(const RecordPlace& p) {
    static const SetupReadContext none;
    return p.station ? *static_cast<const SetupReadContext*>(p.station) : none;
}

long point_count(long v, const RecordPlace&) {
    return std::clamp(v, 10L, long{MAX_POINTS});
}
long start_frequency(long v, const RecordPlace&) {
    return std::max(v, 5L);
}
long end_frequency(long v, const RecordPlace& p) {
    return std::min(v, station_of(p).max_frequency == 50000 ? 50000L : 30000L);
}
long sweep_time(long v, const RecordPlace&) {
    return v < 1 ? 42 : v;
}
long mux_read(long v, const RecordPlace&) {
    return decode_mux(v);
}
long encode_mux_long(long held) {
    return encode_mux(static_cast<std::int16_t>(held));
}
long harmonic_0_12(long v, const RecordPlace&) {
    return v < 0 || v > 12 ? 5 : v;
}
// Filters B and D know only the kinds 0..3 and 8.
long folded_filter_type(long v, const RecordPlace&) {
    if (v == 3 || v == 5 || v == 6) return 3;
    if (v == 4 || v == 7) return 2;
    return v;
}
template <int F>
long folded_harmonic(long v, const RecordPlace& p) {
    v = harmonic_0_12(v, p);
    return loaded_of(p).setup.filter_type[p.s][F] == 2 && v == 1 ? 2 : v;
}
long f_limit(long v, const RecordPlace& p) {
    return station_of(p).max_frequency == 50000 ? v : reduce_f_limit(static_cast<int>(v));
}
long save_bits(long v, const RecordPlace&) {
    return v < 0 || v > 7 ? 0 : v;
}
long never_zero(long v, const RecordPlace&) {
    return v == 0 ? 1 : v;
}
long never_zero_written(long v) {
    return v == 0 ? 1 : v;
}

std::string help_file(std::string_view stored) {
    std::string help = trim_help_file(stored);
    if (!stays_inside_drive_folders(help)) help.clear();
    return help;
}

// Stored 2 is the logarithmic scale shown in dB SPL.
template <int C>
void scale_read(long v, const RecordPlace& p) {
    loaded_of(p).setup.lin_log[p.s][C] = static_cast<std::int16_t>(v == 2 ? 0 : v);
    loaded_of(p).setup.spl_scale[p.s][C] = v == 2 ? 1 : 0;
}
template <int C>
long scale_written(const RecordPlace& p) {
    const TypeSetup& t = loaded_of(p).setup;
    return t.lin_log[p.s][C] == 0 && t.spl_scale[p.s][C] == 1 ? 2 : t.lin_log[p.s][C];
}

// PULS_POS 2 and above is the tone burst.
void pulse_position_read(long v, const RecordPlace& p) {
    loaded_of(p).setup.PULS_POS[p.k][p.s] = static_cast<std::int16_t>(v < 2 ? v : 0);
    loaded_of(p).setup.tone_burst[p.s] = v < 2 ? 0 : 1;
}
long pulse_position_written(const RecordPlace& p) {
    return loaded_of(p).setup.PULS_POS[p.k][p.s] + 2L * loaded_of(p).setup.tone_burst[p.s];
}

// SWEEPSLOW: 1 slow sweep, 2 process output.
void sweep_slow_read(long v, const RecordPlace& p) {
    loaded_of(p).setup.sweep_slow[p.s] = (v == 1 || v == 3) ? 1 : 0;
    loaded_of(p).setup.process_output[p.s] = v == 3 ? 1 : 0;
}
long sweep_slow_written(const RecordPlace& p) {
    return loaded_of(p).setup.sweep_slow[p.s] + 2L * loaded_of(p).setup.process_output[p.s];
}

long out_level_written(const RecordPlace& p) {
    return loaded_of(p).setup.OUT_LEVEL2[p.s] / 10;
}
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
    t.was_sound[p.s] = static_cast<std::int32_t>(v & 1);
    t.left_out_on[p.s] = (v & 8) ? 1 : 0;
    t.right_out_on[p.s] = (v & 16) ? 1 : 0;
    if (t.left_out_on[p.s] == 0 && t.right_out_on[p.s] == 0) t.left_out_on[p.s] = 1;
}

// Fields with an upgrade value are missing from older layouts.
// clang-format off
constexpr FieldDef kFields[SETUP_FIELD_COUNT] = {
    text("TYPE", 12, type_name_of),
    text("MEMO", 27, at_system<&TS::MEMO>),
    num("POINT", 3, at_system<&TS::POINT>).rule(point_count),
    num("START_FREQ", 5, at_system<&TS::START_FREQ>).rule(start_frequency).within(5, 25000),
    num("END_FREQ", 5, at_system<&TS::END_FREQ>).rule(end_frequency),
    num("SWEEP_TIME", 3, at_system<&TS::SWEEP_TIME>).rule(sweep_time).within(1, 320),
    num("DELAY_TIME", 4, at_system<&TS::DELAY_TIME>).within(0, 9999),
    num("OUT_LEVEL", 3).write_only().hooks(nullptr, out_level_written),  // the older unit, 0.1 dB
    num("OUT_LEVEL2", 4, at_system<&TS::OUT_LEVEL2>).within(0, 9000).upgrade_from(out_level2_of_older),
    num("OUT_CH", 1, at_system<&TS::OUT_CH>),
    num("A_VALID", 1, at_system_index<&TS::group_enabled, 0>),
    num("A_GAIN", 3, at_system_index<&TS::channel_gain, 0>),
    num("A_LIN_LOG", 1, at_system_index<&TS::lin_log, 0>).hooks(scale_read<0>, scale_written<0>),
    num("A_THAU", 1, channel_option<&ChannelOptions::THAU, 0>),
    num("A_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 0>),
    num("A_FILTER", 1, channel_option<&ChannelOptions::FILTER, 0>),
    num("A_MUX", 1, channel_option<&ChannelOptions::MUX, 0>).converted(mux_read).on_write(encode_mux_long),
    num("A_DISP_R", 1, at_system_index<&TS::display_range, 0>),
    num("A_DISP_WIN", 1, at_system_index<&TS::display_offset, 0>),
    num("B_VALID", 1, at_system_index<&TS::group_enabled, 1>),
    num("B_GAIN", 3, at_system_index<&TS::channel_gain, 1>),
    num("B_LIN_LOG", 1, at_system_index<&TS::lin_log, 1>).hooks(scale_read<1>, scale_written<1>),
    num("B_THAU", 1, channel_option<&ChannelOptions::THAU, 1>),
    num("B_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 1>),
    num("B_FILTER", 1, channel_option<&ChannelOptions::FILTER, 1>),
    num("B_MUX", 1, channel_option<&ChannelOptions::MUX, 1>).converted(mux_read).on_write(encode_mux_long),
    num("B_DISP_R", 1, at_system_index<&TS::display_range, 1>),
    num("B_DISP_WIN", 1, at_system_index<&TS::display_offset, 1>),
    num("C_VALID", 1, at_system_index<&TS::group_enabled, 2>),
    num("C_GAIN", 3, at_system_index<&TS::channel_gain, 2>),
    num("C_LIN_LOG", 1, at_system_index<&TS::lin_log, GROUP_C>),  // no SPL scale
    num("C_THAU", 1, channel_option<&ChannelOptions::THAU, 2>),
    num("C_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 2>),
    num("C_FILTER", 1, channel_option<&ChannelOptions::FILTER, 2>),
    num("C_MUX", 1, channel_option<&ChannelOptions::MUX, 2>).converted(mux_read).on_write(encode_mux_long),
    num("C_DISP_R", 1, at_system_index<&TS::display_range, 2>),
    num("C_DISP_WIN", 1, at_system_index<&TS::display_offset, 2>),
    num("D_VALID", 1, at_system_index<&TS::group_enabled, 3>),
    num("D_GAIN", 3, at_system_index<&TS::channel_gain, 3>),
    num("D_LIN_LOG", 1, at_system_index<&TS::lin_log, 3>).hooks(scale_read<3>, scale_written<3>),
    num("D_THAU", 1, channel_option<&ChannelOptions::THAU, 3>),
    num("D_PRIM_SEC", 1, channel_option<&ChannelOptions::PRIM_SEC, 3>),
    num("D_FILTER", 1, channel_option<&ChannelOptions::FILTER, 3>),
    num("D_MUX", 1, channel_option<&ChannelOptions::MUX, 3>).converted(mux_read).on_write(encode_mux_long),
    num("D_DISP_R", 1, at_system_index<&TS::display_range, 3>),
    num("D_DISP_WIN", 1, at_system_index<&TS::display_offset, 3>),
    num("F1_TYPE", 1, at_system_index<&TS::filter_type, 0>),
    num("F1_HAR", 2, at_system_index<&TS::filter_har, 0>).rule(harmonic_0_12),
    num("F1_FBW", 7, at_system_index<&TS::filter_fbw, 0>).scaled(100),
    num("F2_TYPE", 1, at_system_index<&TS::filter_type, 1>).rule(folded_filter_type),
    num("F2_HAR", 2, at_system_index<&TS::filter_har, 1>).rule(folded_harmonic<1>),
    num("F2_FBW", 7, at_system_index<&TS::filter_fbw, 1>).scaled(100),
    num("F3_TYPE", 1, at_system_index<&TS::filter_type, 2>),
    num("F3_HAR", 2, at_system_index<&TS::filter_har, 2>).rule(harmonic_0_12),
    num("F3_FBW", 7, at_system_index<&TS::filter_fbw, 2>).scaled(100),
    num("F4_TYPE", 1, at_system_index<&TS::filter_type, 3>).rule(folded_filter_type),
    num("F4_HAR", 2, at_system_index<&TS::filter_har, 3>).rule(folded_harmonic<3>),
    num("F4_FBW", 7, at_system_index<&TS::filter_fbw, 3>).scaled(100),
    num("PULS_ON", 1, at_step<&TS::PULS_ON>),
    num("PULS_FREQ", 1, at_step<&TS::PULS_FREQ>),
    num("PULS_PP", 1, at_step<&TS::PULS_PP>),
    num("PULS_POS", 1, at_step<&TS::PULS_POS>).hooks(pulse_position_read, pulse_position_written).upgrade_as(0),
    num("D_SMOOTH_A", 1, at_step_index<&TS::smooth_d, GROUP_A>),
    num("D_SMOOTH_B", 1, at_step_index<&TS::smooth_d, GROUP_B>),
    num("D_SMOOTH_C", 1, at_step_index<&TS::smooth_d, GROUP_C>),
    num("D_SMOOTHC2", 1, at_step_index<&TS::smooth_d, GROUP_C2>).upgrade_as(0),
    num("D_SMOOTH_D", 1, at_step_index<&TS::smooth_d, GROUP_D>),
    num("R_SMOOTH_A", 1, at_step_index<&TS::smooth_r, GROUP_A>),
    num("R_SMOOTH_B", 1, at_step_index<&TS::smooth_r, GROUP_B>),
    num("R_SMOOTH_C", 1, at_step_index<&TS::smooth_r, GROUP_C>),
    num("R_SMOOTHC2", 1, at_step_index<&TS::smooth_r, GROUP_C2>).upgrade_as(0),
    num("R_SMOOTH_D", 1, at_step_index<&TS::smooth_r, GROUP_D>),
    num("FREQ_MOVE", 1, at_step<&TS::FREQ_MOVE>),
    num("SEN_FREQ", 5, at_step<&TS::SEN_FREQ>),
    num("RES_START", 3, at_step<&TS::RES_START>),
    num("RES_END", 3, at_step<&TS::RES_END>),
    num("F_VALUE", 5, at_step<&TS::F_VALUE>),
    num("F_TOL", 3, at_step<&TS::F_TOL>),
    text("CHAIN", 12, at_system<&TS::CHAIN>),
    num("C_REF_CH", 1, at_system<&TS::C_REF_CH>),
    num("F2_DISP", 1, at_system<&TS::F2_DISP>),
    num("F3_DISP", 1, at_system<&TS::F3_DISP>).upgrade_as(0),
    num("F4_DISP", 1, at_system<&TS::F4_DISP>),
    num("F_LIMIT", 3, at_system<&TS::F_LIMIT>).rule(f_limit),
    num("SPL_GAIN_A", 2, at_system_index<&TS::spl_gain, GROUP_A>),
    num("SPL_GAIN_B", 2, at_system_index<&TS::spl_gain, GROUP_B>),
    num("SPL_GAIN_D", 2, at_system_index<&TS::spl_gain, GROUP_D>),
    num("SPL_OLD_A", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_A>),
    num("SPL_OLD_B", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_B>),
    num("SPL_OLD_D", 5, channel_option<&ChannelOptions::SPL_OLD, GROUP_D>),
    num("LOUDNESS", 1, at_step<&TS::LOUDNESS>),
    num("LOUD_REF", 5, at_step<&TS::LOUD_REF>),
    num("LOUD_TEST", 3, at_step<&TS::LOUD_TEST>),
    num("PULS_START", 3, at_step<&TS::PULS_START>).missing_as(-1).upgrade_as(-1),
    num("PULS_END", 3, at_step<&TS::PULS_END>).missing_as(-1).upgrade_as(-1),
    num("IO_8_15", 3, at_system<&TS::IO_8_15>).may_lack().upgrade_as(0),
    num("FAVE_START", 3, at_step<&TS::FAVE_START>).missing_as(-1).upgrade_as(-1),
    num("FAVE_END", 3, at_step<&TS::FAVE_END>).missing_as(-1).upgrade_as(-1),
    num("FAVE_REF", 4, at_step<&TS::FAVE_REF>).missing_as(-1).upgrade_as(-1),
    num("F2_GAIN", 1, at_step<&TS::F2_GAIN>).upgrade_as(0),
    num("F3_GAIN", 1, at_step<&TS::F3_GAIN>).upgrade_as(0),
    num("F4_GAIN", 1, at_step<&TS::F4_GAIN>).upgrade_as(0),
    text("HELP_FILE", 254, at_system<&TS::HELP_FILE>).cleaned(help_file),
    num("Q_HIGH", 5, at_step<&TS::Q_HIGH>).upgrade_as(0),
    num("Q_LOW", 5, at_step<&TS::Q_LOW>).upgrade_as(0),
    num("Q_TYPE", 1, at_step<&TS::Q_TYPE>).upgrade_as(0),
    num("Q_RE", 7, at_step<&TS::Q_RE>).scaled(100).rule(never_zero).on_write(never_zero_written).missing_as(100).upgrade_as(0),
    num("F_HIGH", 5, at_step<&TS::F_HIGH>).upgrade_as(0),
    num("F_LOW", 5, at_step<&TS::F_LOW>).upgrade_as(0),
    num("MOVE_CUR_A", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_A>).upgrade_as(0),
    num("MOVE_CUR_B", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_B>).upgrade_as(0),
    num("MOVE_CUR_C", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_C>).upgrade_as(0),
    num("MOVE_CUR_D", 5, channel_option<&ChannelOptions::MOVE_CUR, GROUP_D>).upgrade_as(0),
    num("SAVE", 1, at_system<&TS::SAVE>).rule(save_bits).upgrade_as(0),
    text("DAT_PATH", 254, at_system<&TS::DAT_PATH>).cleaned(stored_folder),
    text("STAT_PATH", 254, at_system<&TS::STAT_PATH>).cleaned(stored_folder),
    num("AVE_HIGH", 7, at_step<&TS::AVE_HIGH>).scaled(100).upgrade_as(0),
    num("AVE_LOW", 7, at_step<&TS::AVE_LOW>).scaled(100).upgrade_as(0),
    num("SWEEP_REV", 1, at_system<&TS::SWEEP_REV>).upgrade_as(0),
    num("EBP_HIGH", 5, at_step<&TS::EBP_HIGH>).upgrade_as(0),
    num("EBP_LOW", 5, at_step<&TS::EBP_LOW>).upgrade_as(0),
    num("EBP_TYPE", 1, at_step<&TS::EBP_TYPE>).upgrade_as(0),
    num("CUR_GAIN", 1).upgrade_as(0),  // carried, never read or written
    num("SWEEPSLOW", 1, at_system<&TS::sweep_slow>).hooks(sweep_slow_read, sweep_slow_written).upgrade_as(0),
    num("P_DELAY", 4, at_system<&TS::P_DELAY>).within(0, 5000).upgrade_as(0),
    num("S_DELAY", 4, at_system<&TS::S_DELAY>).within(0, 1100).upgrade_as(0),
    num("OUT_MUTE", 2, at_system<&TS::OUT_MUTE>).hooks(out_mute_read, nullptr).missing_as(24).upgrade_as(0),
};
// clang-format on

}  // namespace

std::span<const FieldDef> setup_fields() {
    return kFields;
}

std::optional<FieldValue> decode_setup_record(LoadedType& loaded, const RecordIn& r, int s, int k,
                                              const SetupReadContext& cx) {
    if (auto refused = read_record(r, kFields, {&loaded, s, k, &cx})) return refused;
    TypeSetup& t = loaded.setup;
    t.spl_scale[s][GROUP_C] = 0;  // channel C has no SPL scale
    loaded.c2_available[s] =
        (t.filter_type[s][2] != 0 && t.lin_log[s][2] == 0 && t.group_enabled[s][2] != 0) ? 1 : 0;
    t.uses_measured_re[k][s] =
        (t.Q_TYPE[k][s] == 5 || t.Q_TYPE[k][s] == 6 || t.EBP_TYPE[k][s] == 2) ? 1 : 0;
    return std::nullopt;
}

std::optional<std::int16_t> point_count_of(const RecordIn& setup) {
    const std::optional<long> stored = setup.number("POINT", false);
    if (!stored) return std::nullopt;
    return static_cast<std::int16_t>(point_count(*stored, {}));
}

int output_bits(const TypeSetup& t, std::optional<long> word) {
    const int outputs = 8 * t.left_out_on[0] + 16 * t.right_out_on[0];
    // A stored word without either output bit reads as the left output alone:
    // kept so, no save turns it into 8 where nobody switched an output.
    return outputs == 8 && word && (*word & 24) == 0 ? 0 : outputs;
}

bool encode_setup_record(LoadedType& loaded, RecordOut& w, std::optional<long> stored_out_mute) {
    TypeSetup& t = loaded.setup;
    if (t.SAVE[0] > 7 || t.SAVE[0] < 0) t.SAVE[0] = 0;
    t.OUT_MUTE[0] = (t.OUT_MUTE[0] & 7) + output_bits(t, stored_out_mute);
    write_record(w, kFields, {&loaded});
    return w.has("IO_8_15");
}
