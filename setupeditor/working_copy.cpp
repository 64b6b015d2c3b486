// The working copy of the dialog object and what "Save && exit",
// "Reference" and "Exit" do with it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "graphcmd/commands.h"
#include "settings/settings_state.h"
#include "setupeditor/editor.h"
#include "setupeditor/fields.h"
#include "setupeditor/general_fields.h"
#include "setupeditor/input_pairs.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

SetupEditorState& st() {
    return g_setup_editor;
}
EditParZ9Members& w() {
    return g_setup_editor.dialog;
}

void copy_text(char* to, size_t size, std::string_view from) {
    const size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

std::string without_trailing_blanks(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The filter of channel B, C or D in the setup: F2 .. F4.
int setup_filter(int f) {
    return f + 1;
}
std::int16_t& setup_filter_gain(LoadedType& loaded, int f) {
    return f == 0   ? loaded.setup.F2_GAIN[0][0]
           : f == 1 ? loaded.setup.F3_GAIN[0][0]
                    : loaded.setup.F4_GAIN[0][0];
}
// The channel (0..3) of filter f.
int filter_channel(int f) {
    return f + 1;
}

// The integer frequency of a fixed filter, from a stored value that may be
// anything.
std::int32_t fixed_frequency_of(double fbw) {
    if (!(fbw > 0)) return 0;
    return static_cast<std::int32_t>(std::min(fbw, 1e6));
}

// The "Limit" rows packed into F_LIMIT and back.
struct LimitCodes {
    int row_codes[4];  // at 192 kHz, rows 0..3
    int low_bit;       // at the other rates
};
// Filters B, C, D.
constexpr LimitCodes kLimitCodes[3] = {
    {{8, 0, 16, 1}, 1}, {{128, 0, 256, 4}, 4}, {{32, 0, 64, 2}, 2}};

bool at_192k() {
    return g_setup_editor_links.max_frequency() == 50000;
}

// What "Save && exit" and "Reference" store of filter f: a filter that is
// not ticked is stored off, and channel C's gain only on the absolute display.
StoredFilter filter_to_store(const EditParZ9Members& d, int f, int flag) {
    const bool on = flag == 1 && (f != 1 || d.LIN_LOG[GROUP_C] == 0);
    StoredFilter r;
    r.type = on ? d.F_TYPE[f] : std::int16_t{0};
    r.har = d.F_HAR[f];
    r.fbw = edit_fields::is_fixed_frequency(d.F_TYPE[f]) ? d.f_freq[f] : d.F_FBW[f];
    r.gain = f == 1 && d.F_DISP[f] >= 1 ? std::int16_t{0} : d.F_GAIN[f];
    r.disp = d.F_DISP[f];
    return r;
}

// What the write-back leaves in the setup for filter f: the held value of
// each field whose controls were not changed since the dialog was built, so
// that a setup the rows cannot show (a filter kept on a channel that is off,
// a gain outside the rows, a frequency between whole Hz) comes back as held.
StoredFilter filter_to_write(const StoredFilter& held, const EditParZ9Members& d, int flag,
                             const EditParZ9Members& b, int built_flag, int f) {
    const StoredFilter now = filter_to_store(d, f, flag);
    const int ch = filter_channel(f);
    const bool type_edited = d.F_TYPE[f] != b.F_TYPE[f];
    const bool switched = flag != built_flag || d.VALID[ch] != b.VALID[ch] ||
                          (f == 1 && d.LIN_LOG[GROUP_C] != b.LIN_LOG[GROUP_C]);
    StoredFilter r = held;
    if (switched || type_edited) r.type = now.type;
    if (d.F_HAR[f] != b.F_HAR[f]) r.har = now.har;
    if (type_edited || d.F_FBW[f] != b.F_FBW[f] || d.f_freq[f] != b.f_freq[f]) r.fbw = now.fbw;
    if (d.F_GAIN[f] != b.F_GAIN[f] || (f == 1 && d.F_DISP[f] != b.F_DISP[f])) r.gain = now.gain;
    if (d.F_DISP[f] != b.F_DISP[f]) r.disp = now.disp;
    return r;
}

// The F_LIMIT bits of filter f's rows, at every rate.
int limit_bits(int f) {
    const LimitCodes& c = kLimitCodes[f];
    return c.row_codes[0] | c.row_codes[1] | c.row_codes[2] | c.row_codes[3] | c.low_bit;
}

StoredFilter filter_in_setup(LoadedType& loaded, int f) {
    const int sf = setup_filter(f);
    return {loaded.setup.filter_type[0][sf], loaded.setup.filter_har[0][sf],
            loaded.setup.filter_fbw[0][sf], setup_filter_gain(loaded, f),
            setup_filter_display(loaded, f)};
}

}  // namespace

void build_working_copy(LoadedType& loaded) {
    const int s = 0, k = 0;
    SetupEditorState& e = st();
    // The typing buffers outlive the dialog object.
    const std::string typed_data = e.typed_data_path, typed_result = e.typed_result_path;
    e = SetupEditorState{};
    e.typed_data_path = typed_data;
    e.typed_result_path = typed_result;
    EditParZ9Members& d = e.dialog;

    copy_text(d.TYPE, sizeof d.TYPE, loaded.type_name[s]);
    copy_text(d.MEMO, sizeof d.MEMO, without_trailing_blanks(loaded.setup.MEMO[s]));
    copy_text(d.CHAIN, sizeof d.CHAIN, loaded.setup.CHAIN[s]);
    e.edit_help_file = loaded.setup.HELP_FILE[s];
    e.edit_data_path = loaded.setup.DAT_PATH[s];
    e.edit_result_path = loaded.setup.STAT_PATH[s];

    d.has_master = loaded.has_master_curve[k][s];
    d.IO_8_15 = loaded.setup.IO_8_15[s];
    d.START_FREQ = loaded.setup.START_FREQ[s];
    d.END_FREQ = loaded.setup.END_FREQ[s];
    d.DELAY_TIME = loaded.setup.DELAY_TIME[s];
    d.P_DELAY = d.kept_p_delay = loaded.setup.P_DELAY[s];
    d.S_DELAY = d.kept_s_delay = loaded.setup.S_DELAY[s];
    d.out_delay_on = loaded.setup.process_output[s];
    d.SWEEP_TIME = loaded.setup.SWEEP_TIME[s];
    d.SWEEP_REV = loaded.setup.SWEEP_REV[s];
    d.sweep_slow = loaded.setup.sweep_slow[s];
    d.POINT = loaded.setup.POINT[s];
    d.OUT_CH = loaded.setup.OUT_CH[s];
    d.OUT_LEVEL = loaded.setup.OUT_LEVEL2[s];
    d.FREQ_MOVE = loaded.setup.FREQ_MOVE[k][s];
    d.SEN_FREQ = loaded.setup.SEN_FREQ[k][s];
    d.sync_delay_on = loaded.setup.tone_burst[s];
    d.PULS_ON = loaded.setup.PULS_ON[k][s];
    d.PULS_PP = loaded.setup.PULS_PP[k][s];
    d.pulse_after = loaded.setup.PULS_POS[k][s];
    d.PULS_FREQ = loaded.setup.PULS_FREQ[k][s];
    if (d.sync_delay_on == 1) {
        d.PULS_ON = 1;
        d.pulse_after = 0;
        d.SWEEP_REV = 0;
    }

    for (int ch = 0; ch < 4; ++ch) {
        d.VALID[ch] = loaded.setup.group_enabled[s][ch];
        d.MUX[ch] = loaded.setup.channel_options.MUX[s][ch];
        d.LIN_LOG[ch] = loaded.setup.lin_log[s][ch];
        d.spl[ch] = ch == 2 ? 0 : loaded.setup.spl_scale[s][ch];
        d.GAIN[ch] = loaded.setup.channel_gain[s][ch];
        d.kept_gain[ch] = d.GAIN[ch];
    }
    d.D_SMOOTH_A = loaded.setup.smooth_d[k][s][GROUP_A];
    d.D_SMOOTH_B = loaded.setup.smooth_d[k][s][GROUP_B];
    d.D_SMOOTH_C = loaded.setup.smooth_d[k][s][GROUP_C];
    d.D_SMOOTHC2 = loaded.setup.smooth_d[k][s][GROUP_C2];
    d.D_SMOOTH_D = loaded.setup.smooth_d[k][s][GROUP_D];
    d.C_REF_CH = loaded.setup.C_REF_CH[s];

    constexpr std::int16_t kNegativeHarmonic[3] = {5, 2, 5};
    for (int f = 0; f < 3; ++f) {
        const int sf = setup_filter(f), ch = filter_channel(f);
        d.F_TYPE[f] = loaded.setup.filter_type[s][sf];
        bool on = d.F_TYPE[f] != 0 && d.VALID[ch] == 1;
        if (f == 1) on = on && d.LIN_LOG[GROUP_C] == 0;
        filter_flag(f) = on ? 1 : 0;
        d.F_HAR[f] = loaded.setup.filter_har[s][sf] < 0 ? kNegativeHarmonic[f]
                                                        : loaded.setup.filter_har[s][sf];
        d.F_FBW[f] = loaded.setup.filter_fbw[s][sf];
        d.f_freq[f] = std::max<std::int32_t>(fixed_frequency_of(d.F_FBW[f]), d.START_FREQ);
        d.F_GAIN[f] = setup_filter_gain(loaded, f);
        d.F_DISP[f] = setup_filter_display(loaded, f);
    }
    // loaded.c2_available stays as loaded: "Exit" must leave the live setup as
    // it was; "Save && exit" and "Reference" set it.

    const int limit = loaded.setup.F_LIMIT[s];
    for (int f = 0; f < 3; ++f) {
        const LimitCodes& codes = kLimitCodes[f];
        if (at_192k()) {
            int row = 1;
            if (limit & codes.row_codes[3]) row = 3;
            if (limit & codes.row_codes[0]) row = 0;
            if (limit & codes.row_codes[2]) row = 2;
            d.limit[f] = static_cast<std::int16_t>(row);
        } else {
            d.limit[f] = (limit & codes.low_bit) ? 1 : 0;
        }
    }

    // A relative display cannot be shown on the SPL scale; only the working
    // copy drops the SPL detector, so that "Exit" changes nothing.
    if (d.F_DISP[0] == 2 && d.spl[GROUP_B] == 1) d.spl[GROUP_B] = 0;
    if (d.F_DISP[2] == 2 && d.spl[GROUP_D] == 1) d.spl[GROUP_D] = 0;

    d.mute_bits = loaded.setup.OUT_MUTE[s] & 6;
    d.was_on = loaded.setup.was_sound[s];
    d.out_left = loaded.setup.left_out_on[s];
    d.out_right = loaded.setup.right_out_on[s];
    d.WAKEUP = loaded.setup.WAKEUP[s];

    e.built = d;
    for (int f = 0; f < 3; ++f) e.built_filter_flag[f] = filter_flag(f);
}

void refresh_after_reference(LoadedType& loaded) {
    // The kept values are the engineer's, not the setup's: the setup holds
    // 0 for a delay that is switched off.
    const EditParZ9Members before = w();
    int flags[3];
    for (int f = 0; f < 3; ++f) flags[f] = filter_flag(f);
    StoredFilter written[3];
    for (int f = 0; f < 3; ++f) written[f] = st().written_filter[f];
    build_working_copy(loaded);
    EditParZ9Members& d = w();
    d.kept_p_delay = before.kept_p_delay;
    d.kept_s_delay = before.kept_s_delay;
    for (int ch = 0; ch < 4; ++ch) d.kept_gain[ch] = before.kept_gain[ch];
    // What the setup does not hold stays as the engineer left it: the
    // settings of a filter stored off, channel C's gain on a relative
    // display, a fixed filter's bandwidth, the I/O row the type does not set.
    // A filter the Reference mode changed is taken from the setup.
    for (int f = 0; f < 3; ++f) {
        if (filter_in_setup(loaded, f) != written[f]) continue;
        filter_flag(f) = flags[f];
        d.F_TYPE[f] = before.F_TYPE[f];
        d.F_HAR[f] = before.F_HAR[f];
        d.F_FBW[f] = before.F_FBW[f];
        d.f_freq[f] = before.f_freq[f];
        d.F_GAIN[f] = before.F_GAIN[f];
        d.F_DISP[f] = before.F_DISP[f];
    }
    if (g_settings.hw_config[kHwIoSwitchMode] != kIoSwitchFromType) d.IO_8_15 = before.IO_8_15;
}

namespace {

// A test shown over a channel that is off would reject units without a
// sign on the Run screen, so the write-back switches it off (below); the
// engineer is told first and may turn the channel on instead.
bool tests_on_off_channels_confirmed(const LoadedType& loaded, ui::Window* owner) {
    const int s = 0, k = 0;
    const EditParZ9Members& d = st().dialog;
    static const char* const kChannel[] = {"A", "B", "C", "D"};
    struct Test {
        const char* name;
        int on, channel, lowest;  // lowest: the first channel the rule looks at
    };
    const Test tests[] = {{"phase", loaded.setup.P_ON[k][s], loaded.setup.P_CH[k][s], GROUP_A},
                          {"THD", loaded.setup.T_ON[k][s], loaded.setup.T_CH[k][s], GROUP_B}};
    for (const Test& t : tests) {
        if (t.on != 1 || t.channel < t.lowest || t.channel > GROUP_D || t.channel == GROUP_C ||
            d.VALID[t.channel] != 0)
            continue;
        const std::string name = t.name;
        const std::string question = "The " + name + " test is shown over channel " +
                                     kChannel[t.channel] +
                                     ", which is off.\nIt is switched off unless the channel is "
                                     "turned on.\nSwitch the " +
                                     name + " test off?";
        if (ask_yes_no_parent(question, "Test on a channel that is off", owner) != 0) return false;
    }
    return true;
}

}  // namespace

bool write_back_working_copy(LoadedType& loaded, bool reference, ui::Window* owner) {
    const int s = 0, k = 0;
    SetupEditorState& e = st();
    EditParZ9Members& d = e.dialog;

    if (!valid_type_name(d.TYPE) || !valid_chain_name(d.CHAIN)) {
        show_warning(owner, edit_fields::format("Type name \"%s\" or chain \"%s\" is not valid.\n"
                                                "Use letters, digits, blanks and !#$%%&'()-@^_`{}",
                                                d.TYPE, d.CHAIN));
        return false;
    }
    // A type opened to be mended is neither saved nor measured until its
    // sweep can be planned.
    const std::string unplanned =
        g_setup_editor_links.unplanned_sweep(d.TYPE, d.START_FREQ, d.END_FREQ, d.POINT);
    if (!unplanned.empty()) {
        show_warning(owner, unplanned);
        return false;
    }
    if (d.POINT != loaded.setup.POINT[s]) {
        const std::string question = edit_fields::format(
            "Warning\nNo of points is changed from %d to %d.\nYour reference curves maybee not "
            "valid",
            loaded.setup.POINT[s], d.POINT);
        if (ask_yes_no_parent(question, "Do You want to continue.", owner) != 0) return false;
    }
    if (!tests_on_off_channels_confirmed(loaded, owner)) return false;

    copy_text(loaded.type_name[s], sizeof loaded.type_name[s], d.TYPE);
    copy_text(loaded.setup.MEMO[s], sizeof loaded.setup.MEMO[s], d.MEMO);
    copy_text(loaded.setup.CHAIN[s], sizeof loaded.setup.CHAIN[s], d.CHAIN);
    // A path that would leave the drive folders is not taken.
    auto take_path = [](char* to, const std::string& from) {
        if (sys::stays_inside_drive_folders(from)) copy_text(to, PATH_SIZE, from);
    };
    take_path(loaded.setup.HELP_FILE[s], e.edit_help_file);
    take_path(loaded.setup.DAT_PATH[s], e.edit_data_path);
    take_path(loaded.setup.STAT_PATH[s], e.edit_result_path);

    if (g_settings.hw_config[kHwIoSwitchMode] == kIoSwitchFromType)
        loaded.setup.IO_8_15[s] = d.IO_8_15;

    loaded.has_master_curve[k][s] = d.has_master;
    loaded.setup.START_FREQ[s] = d.START_FREQ;
    loaded.setup.END_FREQ[s] = d.END_FREQ;
    loaded.setup.DELAY_TIME[s] = d.DELAY_TIME;
    // While the sync delay stays on as loaded, the process delay, the reverse
    // sweep and the pulse hold the sync rule's values in the working copy
    // only, their controls disabled: the setup keeps what it held for them.
    const bool sync_kept = d.sync_delay_on == 1 && e.built.sync_delay_on == 1;
    if (!sync_kept || d.P_DELAY != 0) loaded.setup.P_DELAY[s] = d.P_DELAY;
    loaded.setup.S_DELAY[s] = d.S_DELAY;
    loaded.setup.process_output[s] = d.out_delay_on;
    loaded.setup.SWEEP_TIME[s] = d.SWEEP_TIME;
    if (!sync_kept || d.SWEEP_REV != 0) loaded.setup.SWEEP_REV[s] = d.SWEEP_REV;
    loaded.setup.sweep_slow[s] = d.sweep_slow;
    loaded.setup.POINT[s] = d.POINT;
    loaded.setup.OUT_CH[s] = d.OUT_CH;
    loaded.setup.OUT_LEVEL2[s] = d.OUT_LEVEL;
    loaded.setup.FREQ_MOVE[k][s] = d.FREQ_MOVE;
    loaded.setup.SEN_FREQ[k][s] = d.SEN_FREQ;
    if (!sync_kept || d.PULS_ON != 1) loaded.setup.PULS_ON[k][s] = d.PULS_ON;
    loaded.setup.PULS_PP[k][s] = d.PULS_PP;
    if (!sync_kept || d.pulse_after != 0) loaded.setup.PULS_POS[k][s] = d.pulse_after;
    loaded.setup.PULS_FREQ[k][s] = d.PULS_FREQ;
    loaded.setup.tone_burst[s] = d.sync_delay_on;
    g_setup_editor_links.set_sync_shift(d.sync_delay_on == 1 ? 2400 : 0);

    for (int ch = 0; ch < 4; ++ch) {
        loaded.setup.group_enabled[s][ch] = d.VALID[ch];
        loaded.setup.channel_options.MUX[s][ch] = d.MUX[ch];
        loaded.setup.lin_log[s][ch] = d.LIN_LOG[ch];
    }

    // A "Relative%" display shows its channel's SPL detector as "Log": the
    // setup keeps the detector it holds until the detector or the display is
    // changed, so that its limits keep their scale and Run measures as before.
    constexpr int kSplChannels[3] = {GROUP_A, GROUP_B, GROUP_D};
    auto spl_to_write = [&](int ch) {
        const int f = ch == GROUP_B ? 0 : ch == GROUP_D ? 2 : -1;
        const bool edited = d.spl[ch] != e.built.spl[ch] || d.LIN_LOG[ch] != e.built.LIN_LOG[ch] ||
                            (f >= 0 && d.F_DISP[f] != e.built.F_DISP[f]);
        return edited ? d.spl[ch] : loaded.setup.spl_scale[s][ch];
    };
    std::int16_t spl[GROUP_D + 1] = {};
    bool spl_changed = false;
    for (int ch : kSplChannels) {
        spl[ch] = spl_to_write(ch);
        spl_changed = spl_changed || spl[ch] != loaded.setup.spl_scale[s][ch];
    }
    if (spl_changed) {
        apply_channel_offsets(loaded, s);
        for (int ch : kSplChannels) loaded.setup.spl_scale[s][ch] = spl[ch];
        auto_range_channels(loaded, s, 0);
    } else {
        for (int ch : kSplChannels) loaded.setup.spl_scale[s][ch] = spl[ch];
    }

    loaded.setup.channel_gain[s][GROUP_A] = d.GAIN[GROUP_A];
    loaded.setup.channel_gain[s][GROUP_B] = d.GAIN[GROUP_B];
    g_setup_editor_links.choose_channel_c_range(loaded, s);
    loaded.setup.channel_gain[s][GROUP_D] = d.GAIN[GROUP_D];

    auto& smooth_d = loaded.setup.smooth_d[k][s];
    smooth_d[GROUP_A] = d.D_SMOOTH_A;
    smooth_d[GROUP_B] = d.D_SMOOTH_B;
    smooth_d[GROUP_C] = d.D_SMOOTH_C;
    smooth_d[GROUP_D] = d.D_SMOOTH_D;
    smooth_d[GROUP_C2] = d.D_SMOOTHC2;
    for (int g : {GROUP_A, GROUP_B, GROUP_C, GROUP_D, GROUP_C2})
        if (smooth_d[g] == 0 && loaded.setup.smooth_r[k][s][g] == 0)
            g_curves.group_smoothing[g] = 0;

    loaded.setup.C_REF_CH[s] = d.C_REF_CH;

    for (int f = 0; f < 3; ++f) {
        const int sf = setup_filter(f);
        const StoredFilter stored = filter_to_write(filter_in_setup(loaded, f), d, filter_flag(f),
                                                    e.built, e.built_filter_flag[f], f);
        loaded.setup.filter_type[s][sf] = stored.type;
        loaded.setup.filter_har[s][sf] = stored.har;
        loaded.setup.filter_fbw[s][sf] = stored.fbw;
        setup_filter_gain(loaded, f) = stored.gain;
        setup_filter_display(loaded, f) = stored.disp;
        e.written_filter[f] = stored;
    }
    // C2 is measured exactly when channel C's filter is stored and used: as
    // the load decides it, a filter held on a linear or switched-off channel
    // C measures none.
    loaded.c2_available[s] = loaded.setup.filter_type[s][2] != 0 &&
                                     loaded.setup.lin_log[s][GROUP_C] == 0 &&
                                     loaded.setup.group_enabled[s][GROUP_C] != 0
                                 ? 1
                                 : 0;

    // A row not chosen again keeps its filter's bits as held, also those
    // the rows of this rate cannot show.
    int f_limit = loaded.setup.F_LIMIT[s];
    for (int f = 0; f < 3; ++f) {
        if (d.limit[f] == e.built.limit[f]) continue;
        const int row = std::clamp<int>(d.limit[f], 0, 3);
        f_limit &= ~limit_bits(f);
        if (at_192k())
            f_limit |= kLimitCodes[f].row_codes[row];
        else if (row == 1)
            f_limit |= kLimitCodes[f].low_bit;
    }
    loaded.setup.F_LIMIT[s] = f_limit;

    loaded.extra_limits_on[k][s] = e.check_3_limit == 1 ? 1 : 0;
    loaded.setup.SAVE[s] =
        static_cast<std::int16_t>(e.check_data_app + 2 * e.check_data_rej + 4 * e.check_results);

    g_setup_editor_links.plan_sweep(loaded, loaded.setup.START_FREQ[s], loaded.setup.END_FREQ[s],
                                    loaded.setup.POINT[s], s);

    bool smoothing_differs = false;
    for (int g = 0; g <= GROUP_HI2; ++g) {
        if (smooth_d[g] != g_graphcmd.edit_smoothing[g] &&
            (loaded.setup.smooth_r[k][s][g] > 0 || g_graphcmd.limits_edited_smoothed[g] == 1))
            smoothing_differs = true;
    }
    if (smoothing_differs) show_warning(owner, "Data and Reference do not have same Smoothing.");

    if (!reference) g_setup_editor_links.setup_main_filters(loaded, s, 0);

    auto channel_off = [&](int ch) { return d.VALID[ch] == 0; };
    const int p_ch = loaded.setup.P_CH[k][s];
    if ((p_ch == 0 && channel_off(GROUP_A)) || (p_ch == 1 && channel_off(GROUP_B)) ||
        (p_ch == 3 && channel_off(GROUP_D)))
        loaded.setup.P_ON[k][s] = 0;
    const int t_ch = loaded.setup.T_CH[k][s];
    if ((t_ch == 1 && channel_off(GROUP_B)) || (t_ch == 3 && channel_off(GROUP_D)))
        loaded.setup.T_ON[k][s] = 0;

    auto hi2_input_usable = [&](int ch) {
        return (ch == GROUP_A || ch == GROUP_B || ch == GROUP_D) && d.VALID[ch] == 1 &&
               on_own_pair(ch, d.MUX[ch]);
    };
    if (!hi2_input_usable(loaded.setup.H_IN[k][s])) {
        for (int ch : {GROUP_A, GROUP_B, GROUP_D}) {
            if (hi2_input_usable(ch)) {
                loaded.setup.H_IN[k][s] = ch;
                break;
            }
        }
    }

    if (!reference) d.result_code = 1;

    g_setup_editor_links.setup_main_filters(loaded, s, 0);
    g_setup_editor_links.setup_band_filters(s);
    g_setup_editor_links.set_input_range(loaded, -1, s);
    g_setup_editor_links.send_data_block();

    loaded.setup.OUT_MUTE[s] = d.was_on + d.mute_bits;
    if (g_settings.pc_sound_monitor_on == 1) loaded.setup.was_sound[s] = d.was_on;
    loaded.setup.left_out_on[s] = d.out_left;
    loaded.setup.right_out_on[s] = d.out_right;
    loaded.setup.WAKEUP[s] = d.WAKEUP;

    if (reference) d.result_code = 2;
    return true;
}

void cancel_setup_dialog(LoadedType& loaded) {
    plan_sweep_once_it_plans(loaded, loaded.setup.START_FREQ[0], loaded.setup.END_FREQ[0],
                             loaded.setup.POINT[0]);
    g_setup_editor.dialog.result_code = 0;
}

void delete_and_exit() {
    g_setup_editor.dialog.result_code = 3;
}
