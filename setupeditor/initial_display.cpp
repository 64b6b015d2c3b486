// What the dialog shows each time it opens.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "curves/units.h"
#include "resources/setup_editor_ids.h"
#include "settings/settings_state.h"
#include "setupeditor/editor.h"
#include "setupeditor/fields.h"
#include "setupeditor/general_fields.h"
#include "setupeditor/input_pairs.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

using namespace ids::setup;
using namespace edit_fields;

namespace {

// Builds the status list from the curve flags. The compensation and output tests exclude each
// other and give at most one row, the master tests at most one more. A master compensation flag
// without a master curve adds no row.
void fill_status(const LoadedType& loaded, DialogControls& c) {
    const bool comp = loaded.has_comp_curve[0][0] == 1;
    const bool out = loaded.has_out_comp_curve[0][0] == 1;
    const bool master = loaded.has_master_curve[0][0] == 1;
    const bool master_comp = loaded.has_master_comp[0][0] == 1;
    bool fit = loaded.has_best_fit == 1;
    // A best-fit curve is named once.
    auto fit_named = [&] {
        // Asking uses the fit up: the first row added gets the wording with the fit, later rows go
        // without. With compensation, master and fit present, the rows are "Compensation & Fit"
        // and "Master Present".
        const bool f = fit;
        fit = false;
        return f;
    };
    c.clear_rows(kStatus);
    if (comp && !out) c.add_row(kStatus, fit_named() ? "Compensation & Fit" : "Compensation Curve");
    if (!comp && out) c.add_row(kStatus, fit_named() ? "Output & Fit Curve" : "Output Curve");
    if (comp && out)
        c.add_row(kStatus, fit_named() ? "Comp. & Output & Fit" : "Comp. & Output Curve");
    if (master && master_comp)
        c.add_row(kStatus, fit_named() ? "Master Comp. & Fit " : "Master Comp. Curve");
    else if (master)
        c.add_row(kStatus, fit_named() ? "Master & Fit Present" : "Master Present");
    // Reached with the fit still unused only when no row above has named it.
    if (fit_named()) c.add_row(kStatus, "Fit Curve Present");
}

// Clears first, so that filling a list again does not double its rows. The order given here fixes
// the row numbers that callers pass to select.
void fill_rows(DialogControls& c, int id, std::initializer_list<const char*> rows) {
    c.clear_rows(id);
    for (const char* r : rows) c.add_row(id, r);
}

// Works on controls whose texts and checks are already set, because with the sync delay on it
// overwrites some of them. Without the sync delay it does not enable kReverse, kProcessDelay or
// kProcessOut, so it counts on a dialog that has just opened.
void polarity_and_sync_rules(const LoadedType& loaded, DialogControls& c) {
    EditParZ9Members& d = w();
    const bool puls_on = loaded.setup.PULS_ON[0][0] == 1;
    for (int id : {kNegative, kPulseTime, kAfter, kSyncDelayOn}) c.enable(id, puls_on);
    c.enable(kSyncDelay, puls_on && d.sync_delay_on == 1);
    if (d.sync_delay_on == 1) {
        c.enable(kAfter, false);
        c.set_checked(kSyncDelayOn, true);
        c.enable(kReverse, false);
        c.enable(kSlow, false);
        c.set_checked(kSlow, true);
        c.enable(kProcessDelay, false);
        // The user's process delay is kept; a second display must not take
        // the 0 shown while the sync delay is on.
        if (d.P_DELAY != 0) d.kept_p_delay = d.P_DELAY;
        // The working value itself becomes 0, not only the text. A P_DELAY of 25 moves to
        // kept_p_delay while the field shows 0.0; at the next display P_DELAY is 0 and the kept 25
        // stays.
        d.P_DELAY = 0;
        c.set_text(kProcessDelay, "0.0");
        c.enable(kSyncDelay, true);
        c.enable(kProcessOut, false);
    } else {
        c.enable(kSlow, true);
        c.set_checked(kSlow, loaded.setup.sweep_slow[0] == 1);
        c.set_checked(kSyncDelayOn, false);
    }
}

// Fills the channel controls from the working copy. Channel C is left out of the loops for inputs
// and gains because those two lists have one fixed row, filled by init_setup_dialog.
void fill_channels(DialogControls& c) {
    EditParZ9Members& d = w();
    c.set_text(kVolt, format("%2.4f", out_level_to_volts(d.OUT_LEVEL)));
    // OUT_LEVEL is an attenuation in hundredths of a dB: 600 shows as -6.00.
    c.set_text(kDb, format("%2.2f", -(d.OUT_LEVEL / 100.0)));
    for (int ch = 0; ch < 4; ++ch) c.set_checked(kValid[ch], d.VALID[ch] == 1);
    const bool swap = g_settings.swap_inputs == 1;
    for (int ch : {A, B, D}) {
        c.clear_rows(kMux[ch]);
        for (int r = 0; r < 6; ++r)
            c.add_row(kMux[ch], format(" %ld", mux_input_number(decode_mux(r + 1), swap)));
        // The row comes from the code alone; the input swap only goes into the printed numbers.
        // Code 22 is input 5 and so row 4, and a code that names no input gives row -1.
        c.select(kMux[ch], mux_row(d.MUX[ch]));
    }
    c.enable(kMux[C], false);
    for (int ch : {A, B, D}) {
        fill_rows(c, kDetector[ch], {"Log", "Lin", "SPL"});
        // SPL has no LIN_LOG value of its own: it is LIN_LOG 0 with the spl flag set and selects
        // row 2. With LIN_LOG 1 the flag has no effect here.
        c.select(kDetector[ch], d.LIN_LOG[ch] == 0 && d.spl[ch] == 1 ? 2 : d.LIN_LOG[ch]);
    }
    fill_rows(c, kDetector[C], {"Log", "Lin"});
    c.select(kDetector[C], d.LIN_LOG[C]);
    show_gain_note(c);
    for (int ch : {A, B, D}) {
        c.clear_rows(kGain[ch]);
        // A channel that is not on its own input pair gets an empty, disabled gain list.
        const bool own = channel_on_own_pair(ch);
        if (own) {
            fill_gain_rows(c, kGain[ch], d.LIN_LOG[ch]);
            // The first row stands for gain code 4, so a GAIN of 6 selects row 2.
            c.select(kGain[ch], d.GAIN[ch] - 4);
        }
        c.enable(kGain[ch], own);
    }
    for (int id : {kSmoothing[A], kSmoothing[B], kSmoothing[C], kSmoothingC2, kSmoothing[D]}) {
        c.clear_rows(id);
        for (const char* r : kSmoothingRows) c.add_row(id, r);
    }
    c.select(kSmoothing[A], d.D_SMOOTH_A);
    c.select(kSmoothing[B], d.D_SMOOTH_B);
    c.select(kSmoothing[C], d.D_SMOOTH_C);
    c.select(kSmoothingC2, d.D_SMOOTHC2);
    c.select(kSmoothing[D], d.D_SMOOTH_D);
}

// The reference channel can be chosen only when there is an output compensation curve. Without one
// the list shows Off, but C_REF_CH in the working copy keeps its value.
void compress_rule(const LoadedType& loaded, DialogControls& c) {
    fill_rows(c, kRefCh, {"Off", "  B", "  D"});
    if (loaded.has_out_comp_curve[0][0] == 1) {
        const int max = loaded.out_comp_max[0], lin_log = loaded.out_comp_lin_log[0];
        double range;
        // The maximum is a count on a scale of 4096. With lin_log 1 a count of 1024 gives 12.0;
        // with lin_log 0 it gives 1024 * 80 / 4096 = 20.0. Zero and negative counts must not reach
        // the logarithm and are shown unconverted.
        if (lin_log == 1 && max > 0)
            range = -20 * std::log10(max / 4096.0);
        else if (lin_log != 0 || max <= 0)
            range = max;
        else
            range = max * 80.0 / 4096;
        c.set_text(kCompressRange, format("%2.1f ", range));
        c.select(kRefCh, w().C_REF_CH);
    } else {
        c.set_text(kCompressRange, " Off ");
        c.select(kRefCh, 0);
        c.enable(kRefCh, false);
    }
}

// Only switches controls off, so it has to follow fill_channels, which enables the gain lists by
// input pair. kMux is not listed for channel C because fill_channels has already disabled it.
void disabled_channels(DialogControls& c) {
    const EditParZ9Members& d = w();
    for (int ch : {A, B, D})
        if (d.VALID[ch] == 0)
            for (int id : {kMux[ch], kDetector[ch], kGain[ch], kSmoothing[ch]}) c.enable(id, false);
    if (d.VALID[C] == 0)
        for (int id : {kDetector[C], kGain[C], kSmoothing[C], kSmoothingC2}) c.enable(id, false);
}

// Shows filter f, 0 to 2, which belongs to channel f + 1; the filter arrays of the setup record
// use that channel number as their index. The type in the record decides which lists can be used,
// while most selected rows come from the working copy.
void filter_rule(LoadedType& loaded, DialogControls& c, int f) {
    EditParZ9Members& d = w();
    const int sf = f + 1;
    const int setup_type = loaded.setup.filter_type[0][sf];
    if (filter_flag(f) == 1) {
        fill_filter_rows(c, f);
        c.select(kFilterType[f], type_row(d.F_TYPE[f]));
        c.clear_rows(kFilterHar[f]);
        // The blank row puts harmonic h at row h, so F_HAR serves as the row number without
        // conversion.
        c.add_row(kFilterHar[f], " ");
        for (int h = 1; h <= 12; ++h) c.add_row(kFilterHar[f], format("%d", h));
        if (is_fixed_frequency(setup_type)) {
            c.set_text(kFilterFreq[f], format("%5.0f", loaded.setup.filter_fbw[0][sf]));
            c.scroll_to_top(kFilterHar[f]);
        } else {
            c.set_text(kFilterFreq[f], " ");
            if (f != 2 || setup_type > 0) c.select(kFilterHar[f], d.F_HAR[f]);
        }
        c.clear_rows(kFilterBw[f]);
        // The type decides what the bandwidth rows mean, so F_FBW is turned into a row by the
        // function that matches the list just filled.
        if (is_high_pass(setup_type)) {
            for (const char* r : kHighPassRows) c.add_row(kFilterBw[f], r);
            c.select(kFilterBw[f], high_pass_row(d.F_FBW[f]));
        } else if (setup_type == 1) {
            for (const char* r : kBandPassRows) c.add_row(kFilterBw[f], r);
            c.select(kFilterBw[f], band_pass_row(d.F_FBW[f]));
        }
        // A fixed frequency closes the harmonic and bandwidth lists, with a blank row in the
        // latter; for other types the frequency field is closed instead.
        if (is_fixed_frequency(setup_type)) {
            c.enable(kFilterHar[f], false);
            c.add_row(kFilterBw[f], "   ");
            c.scroll_to_top(kFilterBw[f]);
            c.enable(kFilterBw[f], false);
        } else {
            c.enable(kFilterFreq[f], false);
        }
    }
    fill_rows(c, kFilterGain[f], {"  0 dB", "+20 dB"});
    c.select(kFilterGain[f], d.F_GAIN[f]);
    // Enabled here whatever the filter switch says; the block at the end and filter_disabling_rule
    // take it back where needed.
    c.enable(kFilterGain[f], true);
    fill_rows(c, kFilterDisplay[f], {"Absolute", "Relative", "Relative%"});
    if (f == 0) {
        c.select(kFilterDisplay[f], d.F_DISP[f]);
    } else {
        c.select(kFilterDisplay[f], setup_filter_display(loaded, f));
    }
    bool display;
    // Channel C only has to be on with LIN_LOG 0. For the other two, channel A counts as well:
    // both channels must be on, with LIN_LOG 0 and the same input code. With A on 11, B on 11
    // opens the list and B on 12 closes it.
    if (f == 1) {
        display = d.LIN_LOG[C] == 0 && d.VALID[C] == 1;
    } else {
        const int ch = f + 1;
        display = d.VALID[A] == 1 && d.VALID[ch] == 1 && d.LIN_LOG[A] == 0 && d.LIN_LOG[ch] == 0 &&
                  d.MUX[A] == d.MUX[ch];
    }
    c.enable(kFilterDisplay[f], display);
    if (filter_flag(f) == 0) {
        for (int id :
             {kFilterType[f], kFilterFreq[f], kFilterHar[f], kFilterGain[f], kFilterDisplay[f]})
            c.enable(id, false);
        // Nothing to choose there either, as when the filter is switched off.
        blank_bandwidth(c, f);
    }
}

// Has to run after filter_rule, which enables the gain list even for a channel that is off.
void filter_disabling_rule(DialogControls& c) {
    const EditParZ9Members& d = w();
    const bool k192 = g_setup_editor_links.max_frequency() == 50000;
    for (int f = 0; f < 3; ++f) {
        const int ch = f + 1;
        c.clear_rows(kFilterLimit[f]);
        if (k192)
            for (const char* r : {"52 KHz", "45 KHz", "34 KHz", "22 KHz"})
                c.add_row(kFilterLimit[f], r);
        else
            for (const char* r : {"45 KHz", "22 KHz"}) c.add_row(kFilterLimit[f], r);
        // limit is a row number, so its meaning depends on the list in use: row 1 is 45 KHz in the
        // list of four and 22 KHz in the list of two.
        c.select(kFilterLimit[f], d.limit[f]);
        if (d.VALID[ch] == 0 || filter_flag(f) == 0) c.enable(kFilterLimit[f], false);
        if (d.VALID[ch] == 0)
            for (int id : {kFilterOn[f], kFilterType[f], kFilterFreq[f], kFilterBw[f],
                           kFilterHar[f], kFilterGain[f], kFilterDisplay[f]})
                c.enable(id, false);
    }
}

// mute_bits adds 2 for the output and 4 for the monitor, so 6 checks both boxes. Whole values are
// compared, not bits: a 3 would check neither.
void mute_rule(DialogControls& c) {
    EditParZ9Members& d = w();
    c.set_checked(kMuteOut, d.mute_bits == 2 || d.mute_bits == 6);
    c.set_checked(kMuteMonitor, d.mute_bits == 4 || d.mute_bits == 6);
    c.enable(kWasOn, g_settings.pc_sound_monitor_on != 0);
    if (g_settings.pc_sound_monitor_on != 0) c.set_checked(kWasOn, d.was_on == 1);
    // One output side has to be on: with both at 0 the left one is set in the working copy too,
    // not only on the screen.
    if (d.out_left == 0 && d.out_right == 0) d.out_left = 1;
    c.set_checked(kLeft, d.out_left == 1);
    c.set_checked(kRight, d.out_right == 1);
    c.set_text(kWakeup, format("%3.1f", d.WAKEUP / 10.0));
}

}  // namespace

// Returns a reference into the record, so a caller can also store through it. An f other than 0 or
// 1 yields F4_DISP.
std::int16_t& setup_filter_display(LoadedType& loaded, int f) {
    return f == 0   ? loaded.setup.F2_DISP[0]
           : f == 1 ? loaded.setup.F3_DISP[0]
                    : loaded.setup.F4_DISP[0];
}

// Fills the dialog from the loaded type and the working copy. It is more than a display, since the
// rules it calls can change P_DELAY and out_left. The order counts: steps that fill and enable
// come first, the rules that disable after them.
void init_setup_dialog(LoadedType& loaded, DialogControls& c, SetupDialogHost&) {
    EditParZ9Members& d = w();
    SetupEditorState& e = g_setup_editor;
    // Marks left from an earlier opening would let handle_setup_event run a rule on a field nobody
    // has typed in.
    e.typed_edits.clear();
    g_setup_editor_links.clear_sync_offset();
    for (int id : {kThreeLimit, kDataApp, kDataRej, kResults}) c.set_checked(id, false);
    c.set_checked(kThreeLimit, e.check_3_limit == 1);
    for (int f = 0; f < 3; ++f) c.set_checked(kFilterOn[f], filter_flag(f) == 1);
    c.set_checked(kDataApp, e.check_data_app == 1);
    c.set_checked(kDataRej, e.check_data_rej == 1);
    c.set_checked(kResults, e.check_results == 1);

    plan_sweep_once_it_plans(loaded, loaded.setup.START_FREQ[0], loaded.setup.END_FREQ[0],
                             loaded.setup.POINT[0]);

    c.set_text(kName, loaded.type_name[0]);
    c.set_text(kDescription, d.MEMO);
    // strnlen stops at the end of the field when the memo has no terminator. A stored memo longer
    // than kDescriptionChars raises the limit to its own length.
    e.description_room = std::max(kDescriptionChars, strnlen(d.MEMO, sizeof d.MEMO));
    c.set_text(kChain, loaded.setup.CHAIN[0]);
    c.set_text(kHelpFile, loaded.setup.HELP_FILE[0]);
    c.set_text(kDataPath, e.edit_data_path);
    c.set_text(kResultPath, e.edit_result_path);
    fill_status(loaded, c);

    fill_rows(c, kIo, {"0", "1", "2", "3"});
    c.select(kIo, d.IO_8_15);
    c.set_text(kStart, format("%d", loaded.setup.START_FREQ[0]));
    c.set_text(kStop, format("%d", loaded.setup.END_FREQ[0]));
    c.set_text(kDelay, format("%d", d.DELAY_TIME));
    c.set_text(kPoints, format("%d", loaded.setup.POINT[0]));
    c.set_text(kTime, format("%2.1f", d.SWEEP_TIME / 10.0));
    c.set_checked(kReverse, d.SWEEP_REV == 1);
    c.set_text(kProcessDelay, format("%3.1f", d.P_DELAY / 10.0));
    c.set_checked(kProcessOut, d.out_delay_on == 1);
    c.set_checked(kMove, loaded.setup.FREQ_MOVE[0][0] == 1);
    c.set_text(kSenFreq, format("%d", loaded.setup.SEN_FREQ[0][0]));
    c.enable(kSenFreq, loaded.setup.FREQ_MOVE[0][0] != 0);
    c.set_checked(kPolarityOn, loaded.setup.PULS_ON[0][0] == 1);
    c.set_checked(kNegative, loaded.setup.PULS_PP[0][0] == 1);
    c.set_checked(kAfter, loaded.setup.PULS_POS[0][0] == 1);
    fill_rows(c, kPulseTime, {" 50", " 20", " 10", "  5", "  3", " <3"});
    c.select(kPulseTime, d.PULS_FREQ);
    c.set_text(kSyncDelay, format("%3.1f", d.S_DELAY / 10.0));
    polarity_and_sync_rules(loaded, c);

    fill_rows(c, kOutput, {"A", "B", "Ext"});
    fill_rows(c, kMux[C], {"Internal"});
    fill_rows(c, kGain[C], {"0.05 ohm"});
    read_external_amplifier();
    show_output_selection(loaded, c);

    fill_channels(c);
    compress_rule(loaded, c);
    disabled_channels(c);
    for (int f = 0; f < 3; ++f) filter_rule(loaded, c, f);
    filter_disabling_rule(c);

    e.check_3_limit = loaded.extra_limits_on[0][0] == 1 ? 1 : 0;
    c.set_checked(kThreeLimit, e.check_3_limit == 1);
    // The record now decides the check states, replacing those shown at the start. SAVE holds one
    // bit for each: 5 is 1 + 4 and checks kDataApp and kResults but not kDataRej.
    const int save = loaded.setup.SAVE[0];
    e.check_data_app = save & 1 ? 1 : 0;
    e.check_data_rej = save & 2 ? 1 : 0;
    e.check_results = save & 4 ? 1 : 0;
    c.set_checked(kDataApp, e.check_data_app == 1);
    c.set_checked(kDataRej, e.check_data_rej == 1);
    c.set_checked(kResults, e.check_results == 1);

    show_points_per_octave(c);
    mute_rule(c);
}

// Changed marks a field as typed in, and FocusLost goes on only for a marked field and removes the
// mark, so leaving it twice after one edit runs its rule once. The general handler is asked first;
// what it does not take goes to the channel handler.
void handle_setup_event(LoadedType& loaded, DialogControls& c, SetupDialogHost& host, int id,
                        EditEvent e) {
    SetupEditorState& st = g_setup_editor;
    // A change that arrives while another event is being handled does not count as typing.
    if (e == EditEvent::Changed && st.handling == 0) st.typed_edits.insert(id);
    // A field the engineer did not type in keeps its value, even one its
    // rule would replace: a stored type opened to be mended must not change
    // where the engineer did not look.
    if (e == EditEvent::FocusLost && st.typed_edits.erase(id) == 0) return;
    const HandlingNotification handling;
    if (!handle_general_event(loaded, c, host, id, e)) handle_channel_event(loaded, c, host, id, e);
}
