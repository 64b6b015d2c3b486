// The measuring channels: channel boxes, inputs and their conflicts,
// detectors, input gains, smoothing, the compress reference channel and the
// filters of channels B, C and D.

#include <string>

#include "app/boxes.h"
#include "resources/setup_editor_ids.h"
#include "setupeditor/fields.h"
#include "setupeditor/general_fields.h"
#include "setupeditor/input_pairs.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/typed_ranges.h"
#include "typedb/field_words.h"
#include "typedb/typedb_state.h"

using namespace ids::setup;
using namespace edit_fields;

namespace {

// A channel is on when VALID holds exactly 1; the tests below go by this stored value, not by the
// box on the dialog.
bool on(int ch) {
    return w().VALID[ch] == 1;
}
bool log_detector(int ch) {
    return w().LIN_LOG[ch] == 0;
}
// Filter index of channel B, C, D and back.
int filter_of(int ch) {
    // A has no filter and would give -1, so callers leave it out before they index a filter array.
    return ch - 1;
}
int channel_of(int f) {
    return f + 1;
}

// Display list of B or D by the terms an event tests.
void set_relative_display(DialogControls& c, int ch, bool with_filter_flag) {
    // The list is enabled while A and the channel are both on, both log and on the same input
    // code. Detector events leave the filter flag out of the test, input events include it.
    const bool enabled = on(A) && log_detector(A) && on(ch) && log_detector(ch) &&
                         w().MUX[A] == w().MUX[ch] &&
                         (!with_filter_flag || filter_flag(filter_of(ch)) == 1);
    c.enable(kFilterDisplay[filter_of(ch)], enabled);
}

bool has_out_comp_curve(const LoadedType& loaded) {
    return loaded.has_out_comp_curve[0][0] == 1;
}

void enable_ref_channel(const LoadedType& loaded, DialogControls& c, bool enabled) {
    c.enable(kRefCh, enabled);
    if (enabled && has_out_comp_curve(loaded)) c.select(kRefCh, w().C_REF_CH);
}

void channel_lists(DialogControls& c, int ch, bool enabled) {
    if (ch == C) {
        for (int id : {kDetector[C], kGain[C], kSmoothing[C], kSmoothingC2}) c.enable(id, enabled);
        return;
    }
    for (int id : {kMux[ch], kDetector[ch], kGain[ch], kSmoothing[ch]}) c.enable(id, enabled);
}

void filter_controls(DialogControls& c, int f, bool enabled, bool with_limit) {
    for (int id : {kFilterType[f], kFilterFreq[f], kFilterBw[f], kFilterHar[f], kFilterGain[f],
                   kFilterDisplay[f]})
        c.enable(id, enabled);
    if (with_limit) c.enable(kFilterLimit[f], enabled);
}

// A channel's filter controls enabled as far as they can act: with the
// filter off only its box takes input; with it on, a fixed frequency takes
// its edit, a tracking filter its harmonic and bandwidth lists.
void enable_filter(DialogControls& c, int f) {
    // This local hides the channel test on(): here it tells whether the filter is switched on, not
    // whether its channel is.
    const bool on = filter_flag(f) == 1;
    const bool fixed = is_fixed_frequency(w().F_TYPE[f]);
    c.enable(kFilterOn[f], true);
    for (int id : {kFilterType[f], kFilterGain[f], kFilterDisplay[f], kFilterLimit[f]})
        c.enable(id, on);
    c.enable(kFilterHar[f], on && !fixed);
    c.enable(kFilterBw[f], on && !fixed);
    c.enable(kFilterFreq[f], on && fixed);
}

void refuse_switch_off(DialogControls& c, int ch) {
    c.set_checked(kValid[ch], true);
}

// Turns a channel off unless that would leave none on or pair_used_by_other reports its pair in
// use. The stored gain, detector and filter values stay, so switch_on can bring the channel back
// with them.
void switch_off(DialogControls& c, int ch) {
    EditParZ9Members& d = w();
    int others_on = 0;
    for (int o = 0; o < 4; ++o)
        if (o != ch && on(o)) ++others_on;
    if (others_on == 0 || (ch != C && pair_used_by_other(ch, d.MUX))) {
        refuse_switch_off(c, ch);
        return;
    }
    // Cleared before the rest because show_gain_note counts the channels that are on; with VALID
    // still 1, this channel's spl would keep the global gain adjustment disabled.
    d.VALID[ch] = 0;
    channel_lists(c, ch, false);
    switch (ch) {
        case A:
            c.enable(kFilterDisplay[0], false);
            c.enable(kFilterDisplay[2], false);
            c.enable(kRefCh, false);
            break;
        case B:
        case D: {
            const int f = filter_of(ch);
            c.enable(kFilterOn[f], false);
            filter_controls(c, f, false, true);
            const int other = ch == B ? D : B;
            // With this channel off, the reference list stays enabled only if A and the other one
            // of B and D are on and share an input code.
            if (!(on(A) && on(other) && d.MUX[A] == d.MUX[other])) c.enable(kRefCh, false);
            break;
        }
        default:
            c.enable(kFilterOn[1], false);
            filter_controls(c, 1, false, true);
            return;
    }
    show_gain_note(c);
}

void switch_on(const LoadedType& loaded, DialogControls& c, int ch) {
    EditParZ9Members& d = w();
    d.VALID[ch] = 1;
    channel_lists(c, ch, true);
    if (ch == C) {
        enable_filter(c, 1);
        return;
    }
    if (ch == A) {
        for (int x : {B, D})
            if (log_detector(A) && on(x) && log_detector(x) && d.MUX[A] == d.MUX[x])
                c.enable(kFilterDisplay[filter_of(x)], true);
        if ((on(B) && d.MUX[A] == d.MUX[B]) || (on(D) && d.MUX[A] == d.MUX[D]))
            enable_ref_channel(loaded, c, true);
    } else {
        const int f = filter_of(ch);
        const int other = ch == B ? D : B;
        enable_filter(c, f);
        if (on(A) && (d.MUX[A] == d.MUX[ch] || (on(other) && d.MUX[A] == d.MUX[other])))
            enable_ref_channel(loaded, c, true);
    }
    // Switching on can add an spl channel but not remove one, so the flag is raised here and not
    // worked out afresh; a 1 left by another channel stays.
    if (d.spl[ch] == 1) d.gain_adjust_off = 1;
    c.set_text(kGainNote, d.gain_adjust_off == 1 ? "Global Gain Adjustment Disabled" : " ");
}

// Takes a new input for A, B or D. On its own pair a channel has its own gain and a filled gain
// list; on another channel's pair it copies the owner's gain and its list is empty and disabled.
void mux_selected(DialogControls& c, int ch) {
    EditParZ9Members& d = w();
    const int row = c.selection(kMux[ch]);
    if (row >= 0 && row <= 5) {
        const int input = row + 1;
        const std::string refusal = input_refusal(ch, input, d.MUX);
        if (!refusal.empty()) {
            c.select(kMux[ch], mux_row(d.MUX[ch]));
            message_box(refusal, "Not Valid");
        } else {
            // Must be read before MUX changes, since channel_on_own_pair answers for the stored
            // input.
            const bool was_home = channel_on_own_pair(ch);
            d.MUX[ch] = static_cast<std::int16_t>(input_code(input));
            if (channel_on_own_pair(ch)) {
                c.clear_rows(kGain[ch]);
                fill_gain_rows(c, kGain[ch], d.LIN_LOG[ch]);
                c.enable(kGain[ch], true);
                // The gain kept while the channel was away comes back. Gain codes start at 4, so
                // code 9 is shown as row 5.
                d.GAIN[ch] = d.kept_gain[ch];
                c.select(kGain[ch], d.GAIN[ch] - 4);
            } else {
                c.clear_rows(kGain[ch]);
                c.enable(kGain[ch], false);
                // Only the channel's own gain is kept, not the copy it carried
                // on another channel's pair.
                if (was_home) d.kept_gain[ch] = d.GAIN[ch];
                // Example: B has gain 12 and moves to A's pair, where A has 9. kept_gain[B]
                // becomes 12 and GAIN[B] becomes 9; moving back restores 12.
                d.GAIN[ch] = d.GAIN[pair_owner(d.MUX[ch])];
            }
        }
    }
    if (ch == A) {
        set_relative_display(c, B, true);
        set_relative_display(c, D, true);
    } else {
        set_relative_display(c, ch, true);
    }
}

// Stores the detector from its row: 0 is log, 1 linear, 2 log with spl set. The display lists, the
// gain rows and the gain note depend on it and are renewed afterwards.
void detector_selected(DialogControls& c, int ch) {
    EditParZ9Members& d = w();
    int row = c.selection(kDetector[ch]);
    if (row < 0 || row > 2) return;
    // A filter with F_DISP above 0 holds its channel at log, so another row is turned back to 0.
    // Testing for A first also keeps the filter index from being -1.
    if (ch != A && d.F_DISP[filter_of(ch)] > 0 && row != 0) {
        c.select(kDetector[ch], 0);
        row = 0;
    }
    if (row == 2) {
        d.spl[ch] = 1;
        d.LIN_LOG[ch] = 0;
    } else {
        d.LIN_LOG[ch] = static_cast<std::int16_t>(row);
        d.spl[ch] = 0;
    }
    set_relative_display(c, B, false);
    set_relative_display(c, D, false);
    c.clear_rows(kGain[ch]);
    if (channel_on_own_pair(ch)) {
        fill_gain_rows(c, kGain[ch], d.LIN_LOG[ch]);
        c.select(kGain[ch], d.GAIN[ch] - 4);
    }
    bool spl = d.spl[ch] == 1;
    for (int o : {A, B, D})
        if (o != ch && on(o) && d.spl[o] == 1) spl = true;
    d.gain_adjust_off = spl ? 1 : 0;
    c.set_text(kGainNote, spl ? "Global Gain Adjustment Disabled" : " ");
}

// C has two rows, log and linear, and no spl. Linear disables the filter's controls but leaves its
// stored values, so a return to log enables them again as the flag and type say.
void c_detector_selected(DialogControls& c) {
    const int row = c.selection(kDetector[C]);
    if (row < 0 || row > 1) return;
    w().LIN_LOG[C] = static_cast<std::int16_t>(row);
    const bool log = row == 0;
    c.enable(kSmoothingC2, log);
    if (log) {
        enable_filter(c, 1);
        return;
    }
    c.enable(kFilterOn[1], false);
    filter_controls(c, 1, false, true);
}

void gain_selected(DialogControls& c, int ch) {
    EditParZ9Members& d = w();
    if (!channel_on_own_pair(ch)) return;
    const int row = c.selection(kGain[ch]);
    if (row < 0) return;
    const int code = row + 4;
    if (code > 17) return;
    d.GAIN[ch] = d.kept_gain[ch] = static_cast<std::int16_t>(code);
    // Channels on this channel's pair carry a copy of its gain and follow it: row 5 on A gives
    // code 9 to A and to B on A's pair. Their kept_gain is left for their return.
    for (int o : {A, B, D})
        if (o != ch && pair_owner(d.MUX[o]) == ch) d.GAIN[o] = static_cast<std::int16_t>(code);
}

void smoothing_selected(DialogControls& c, int id) {
    const int row = c.selection(id);
    if (row < 0 || row > 7) return;
    EditParZ9Members& d = w();
    const auto v = static_cast<std::int16_t>(row);
    if (id == kSmoothing[A]) d.D_SMOOTH_A = v;
    if (id == kSmoothing[B]) d.D_SMOOTH_B = v;
    if (id == kSmoothing[C]) d.D_SMOOTH_C = v;
    if (id == kSmoothing[D]) d.D_SMOOTH_D = v;
    if (id == kSmoothingC2) d.D_SMOOTHC2 = v;
}

void ref_channel_selected(const LoadedType& loaded, DialogControls& c) {
    EditParZ9Members& d = w();
    if (!(on(A) && has_out_comp_curve(loaded))) return;
    const int row = c.selection(kRefCh);
    // A row for B or D counts while that channel is on. Choosing row 2 with D off leaves C_REF_CH
    // as it was, and the final select puts the list back on it.
    if (row == 0) d.C_REF_CH = 0;
    if (row == 1 && on(B)) d.C_REF_CH = 1;
    if (row == 2 && on(D)) d.C_REF_CH = 2;
    c.select(kRefCh, d.C_REF_CH);
}

void fill_bandwidth_rows(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    c.clear_rows(kFilterBw[f]);
    if (d.F_TYPE[f] == 1) {
        for (const char* r : kBandPassRows) c.add_row(kFilterBw[f], r);
        c.select(kFilterBw[f], band_pass_row(d.F_FBW[f]));
    } else if (is_high_pass(d.F_TYPE[f])) {
        for (const char* r : kHighPassRows) c.add_row(kFilterBw[f], r);
        c.select(kFilterBw[f], high_pass_row(d.F_FBW[f]));
    }
}

// The display list's enabling by a filter event of B, C or D.
void filter_display_on(DialogControls& c, int f) {
    const int ch = channel_of(f);
    if (ch == C) {
        c.enable(kFilterDisplay[f], log_detector(C) && on(C));
        return;
    }
    c.enable(kFilterDisplay[f], on(A) && log_detector(A) && w().MUX[A] == w().MUX[ch]);
}

void filter_switched(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    int& flag = filter_flag(f);
    // The box is not read: a click flips the stored flag through the reference, so box and flag
    // must agree beforehand.
    flag = flag == 1 ? 0 : 1;
    if (flag == 0) {
        // Only the dialog is emptied; F_TYPE, F_HAR, F_FBW and f_freq stay and are used again when
        // the filter is next switched on.
        c.clear_rows(kFilterType[f]);
        c.clear_rows(kFilterHar[f]);
        c.set_text(kFilterFreq[f], " ");
        c.enable(kFilterFreq[f], false);
        blank_bandwidth(c, f);
        for (int id :
             {kFilterType[f], kFilterHar[f], kFilterGain[f], kFilterDisplay[f], kFilterLimit[f]})
            c.enable(id, false);
        return;
    }
    for (int id : {kFilterType[f], kFilterFreq[f], kFilterHar[f], kFilterGain[f], kFilterDisplay[f],
                   kFilterLimit[f]})
        c.enable(id, true);
    fill_filter_rows(c, f);
    // A filter without a type starts with type 2, harmonic 2 on C or 5 on B and D, and width 35. A
    // harmonic of 2 or more and a width from 2 to 35 are kept.
    if (d.F_TYPE[f] < 1) {
        d.F_TYPE[f] = 2;
        if (d.F_HAR[f] < 2) d.F_HAR[f] = f == 1 ? 2 : 5;
        if (d.F_FBW[f] < 2 || d.F_FBW[f] > 35) d.F_FBW[f] = 35;
    }
    c.select(kFilterType[f], type_row(d.F_TYPE[f]));
    // The blank first row makes the row number equal the harmonic, so F_HAR serves directly as the
    // row; a fixed frequency shows the blank.
    c.clear_rows(kFilterHar[f]);
    c.add_row(kFilterHar[f], " ");
    for (int h = 1; h <= 12; ++h) c.add_row(kFilterHar[f], format("%d", h));
    const bool fixed = is_fixed_frequency(d.F_TYPE[f]);
    if (fixed) {
        c.set_text(kFilterFreq[f], format("%5d", d.f_freq[f]));
        c.scroll_to_top(kFilterHar[f]);
    } else {
        c.set_text(kFilterFreq[f], " ");
        c.select(kFilterHar[f], d.F_HAR[f]);
    }
    fill_bandwidth_rows(c, f);
    // Has to follow the enabling loop and fill_bandwidth_rows, because it takes back what the type
    // cannot use: harmonic and width for a fixed frequency, the frequency edit otherwise.
    if (fixed) {
        c.enable(kFilterHar[f], false);
        blank_bandwidth(c, f);
    } else {
        c.enable(kFilterFreq[f], false);
        c.enable(kFilterBw[f], true);
    }
    // Comes last, as the loop above enabled the display list without looking at the channels.
    filter_display_on(c, f);
}

void filter_type_selected(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    const int row = c.selection(kFilterType[f]);
    const int rows = f == 1 ? 3 : 4;
    if (row >= 0 && row < rows) {
        int code = row + 1;
        // Row 3 of B and D stands for type 8, as in kRowTypes of fill_filter_rows; the rows before
        // it are type row + 1.
        if (f != 1 && code == 4) code = 8;
        d.F_TYPE[f] = static_cast<std::int16_t>(code);
    }
    const int type = d.F_TYPE[f];
    if (is_fixed_frequency(type)) {
        // The frequency starts at 2000, brought inside START_FREQ to END_FREQ: a range of 3000 to
        // 8000 gives 3000, one of 100 to 1000 gives 1000.
        std::int32_t freq = 2000;
        if (d.START_FREQ > freq) freq = d.START_FREQ;
        if (d.END_FREQ < freq) freq = d.END_FREQ;
        d.f_freq[f] = freq;
        c.set_text(kFilterFreq[f], format("%5d", freq));
        c.enable(kFilterFreq[f], true);
        c.scroll_to_top(kFilterHar[f]);
        c.enable(kFilterHar[f], false);
        blank_bandwidth(c, f);
    } else {
        c.set_text(kFilterFreq[f], " ");
        c.enable(kFilterFreq[f], false);
        c.enable(kFilterHar[f], true);
        c.enable(kFilterBw[f], true);
    }
    // The width and harmonic are reset with the type, since the other kind of filter has different
    // width rows. Row 6 is the width 35 in kSlopes of bandwidth_selected.
    if (is_high_pass(type)) {
        c.clear_rows(kFilterBw[f]);
        for (const char* r : kHighPassRows) c.add_row(kFilterBw[f], r);
        d.F_FBW[f] = 35;
        c.select(kFilterBw[f], 6);
        d.F_HAR[f] = f == 1 ? 2 : 5;
        c.select(kFilterHar[f], d.F_HAR[f]);
    } else if (type == 1) {
        c.clear_rows(kFilterBw[f]);
        for (const char* r : kBandPassRows) c.add_row(kFilterBw[f], r);
        d.F_FBW[f] = 1;
        c.select(kFilterBw[f], 2);
        d.F_HAR[f] = 1;
        c.select(kFilterHar[f], 1);
    }
    c.enable(kFilterGain[f], true);
    filter_display_on(c, f);
}

void harmonic_selected(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    const int row = c.selection(kFilterHar[f]);
    if (row < 0 || row > 12) return;
    // Type 1 can sit on harmonic 1, the other types begin at 2. Row 1 with type 2 is therefore
    // corrected to 2, and so is the blank row 0.
    const int lowest = d.F_TYPE[f] == 1 ? 1 : 2;
    if (row < lowest) {
        // The harmonic takes the lowest the filter has, as the list shows.
        c.select(kFilterHar[f], lowest);
        d.F_HAR[f] = static_cast<std::int16_t>(lowest);
        return;
    }
    d.F_HAR[f] = static_cast<std::int16_t>(row);
}

// Runs when the edit loses the focus. f_freq changes only if refused_typing lets the number pass;
// either way the text is rewritten from f_freq, so a refused entry disappears.
void filter_frequency(DialogControls& c, SetupDialogHost& host, int f) {
    EditParZ9Members& d = w();
    const NumberEdit& edit = *number_edit(kFilterFreq[f]);
    const long v = leading_integer(c.text(kFilterFreq[f]), 5);
    if (!refused_typing(c, host, edit, stored_of(edit, static_cast<double>(v)),
                        stored_of(edit, d.f_freq[f])))
        d.f_freq[f] = static_cast<std::int32_t>(v);
    c.set_text(kFilterFreq[f], format("%d", d.f_freq[f]));
}

void bandwidth_selected(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    const int row = c.selection(kFilterBw[f]);
    if (d.F_TYPE[f] == 1) {
        // The same row means another width by type: row 2 stores 1.0 for type 1 and 6 for the
        // others. A row outside the table keeps the stored width.
        constexpr double kBands[4] = {0.25, 0.5, 1.0, 2.0};
        if (row >= 0 && row <= 3) d.F_FBW[f] = kBands[row];
    } else {
        constexpr double kSlopes[7] = {2, 4, 6, 8, 10, 20, 35};
        if (row >= 0 && row <= 6) d.F_FBW[f] = kSlopes[row];
    }
}

void display_selected(DialogControls& c, int f) {
    EditParZ9Members& d = w();
    const int row = c.selection(kFilterDisplay[f]);
    if (f == 1) {
        if (row < 0 || row > 2) return;
        d.F_DISP[f] = static_cast<std::int16_t>(row);
        if (row == 0) {
            c.select(kFilterGain[f], d.F_GAIN[f]);
            c.enable(kFilterGain[f], true);
        } else {
            // Outside row 0 the gain list of C shows its first row and is disabled, while F_GAIN
            // keeps the chosen gain for the return to row 0.
            c.select(kFilterGain[f], 0);
            c.enable(kFilterGain[f], false);
        }
        return;
    }
    // spl and a display above 0 exclude each other; detector_selected keeps the other side by
    // turning spl down while F_DISP is above 0.
    if (d.spl[channel_of(f)] == 1) {
        c.select(kFilterDisplay[f], 0);
        d.F_DISP[f] = 0;
        return;
    }
    if (row < 0 || row > 2) return;
    d.F_DISP[f] = static_cast<std::int16_t>(row);
    c.select(kFilterGain[f], d.F_GAIN[f]);
    c.enable(kFilterGain[f], true);
}

// The array's length picks the overload: three entries give a filter index, four a channel index,
// and -1 means the id is not in the array.
int index_of(const int (&ids)[3], int id) {
    for (int i = 0; i < 3; ++i)
        if (ids[i] == id) return i;
    return -1;
}
int index_of(const int (&ids)[4], int id) {
    for (int i = 0; i < 4; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

bool channel_on_own_pair(int ch) {
    return on_own_pair(ch, w().MUX[ch]);
}

// Works the flag out afresh from A, B and D, so it can also fall back to 0, which switch_on cannot
// do.
void show_gain_note(DialogControls& c) {
    EditParZ9Members& d = w();
    bool spl = false;
    for (int o : {A, B, D})
        if (on(o) && d.spl[o] == 1) spl = true;
    d.gain_adjust_off = spl ? 1 : 0;
    c.set_text(kGainNote, spl ? "Global Gain Adjustment Disabled" : " ");
}

void blank_bandwidth(DialogControls& c, int f) {
    c.clear_rows(kFilterBw[f]);
    c.add_row(kFilterBw[f], "   ");
    c.enable(kFilterBw[f], false);
}

void fill_filter_rows(DialogControls& c, int f) {
    c.clear_rows(kFilterType[f]);
    // The types the list offers, a row each.
    static constexpr int kRowTypes[4] = {1, 2, 3, 8};
    for (int r = 0; r < (f == 1 ? 2 : 4); ++r)
        c.add_row(kFilterType[f], field_words::kFilterType[kRowTypes[r]]);
}

// Sends an event to the handler of its control. True means the id belongs to these fields, even if
// the handler refused the change; false means the event was not used here.
bool handle_channel_event(const LoadedType& loaded, DialogControls& c, SetupDialogHost& host,
                          int id, EditEvent e) {
    int i;
    if (e == EditEvent::Clicked) {
        if ((i = index_of(kValid, id)) >= 0) {
            if (c.checked(id))
                switch_on(loaded, c, i);
            else
                switch_off(c, i);
            return true;
        }
        if ((i = index_of(kFilterOn, id)) >= 0) {
            filter_switched(c, i);
            return true;
        }
        return false;
    }
    if (e == EditEvent::Changed) {
        if (index_of(kFilterFreq, id) < 0) return false;
        keep_last_character(c, id, is_digit, 5);
        return true;
    }
    if (e == EditEvent::FocusLost) {
        if ((i = index_of(kFilterFreq, id)) < 0) return false;
        filter_frequency(c, host, i);
        return true;
    }
    // Selected.
    if (id == kMux[C] || id == kGain[C]) return true;
    if ((i = index_of(kMux, id)) >= 0) return mux_selected(c, i), true;
    // C is in kDetector too, so its own handler must be asked first; detector_selected would treat
    // it as a channel with spl and a gain list.
    if (id == kDetector[C]) return c_detector_selected(c), true;
    if ((i = index_of(kDetector, id)) >= 0) return detector_selected(c, i), true;
    if ((i = index_of(kGain, id)) >= 0) return gain_selected(c, i), true;
    if (index_of(kSmoothing, id) >= 0 || id == kSmoothingC2) return smoothing_selected(c, id), true;
    if (id == kRefCh) return ref_channel_selected(loaded, c), true;
    if ((i = index_of(kFilterType, id)) >= 0) return filter_type_selected(c, i), true;
    if ((i = index_of(kFilterHar, id)) >= 0) return harmonic_selected(c, i), true;
    if ((i = index_of(kFilterBw, id)) >= 0) return bandwidth_selected(c, i), true;
    if ((i = index_of(kFilterGain, id)) >= 0) {
        const int row = c.selection(id);
        if (row == 0 || row == 1) w().F_GAIN[i] = static_cast<std::int16_t>(row);
        return true;
    }
    if ((i = index_of(kFilterDisplay, id)) >= 0) return display_selected(c, i), true;
    if ((i = index_of(kFilterLimit, id)) >= 0) {
        const int row = c.selection(id);
        // The list takes four rows when the maximum frequency is 50000 and two otherwise; the row
        // itself is the stored limit.
        const int rows = g_setup_editor_links.max_frequency() == 50000 ? 4 : 2;
        if (row >= 0 && row < rows) w().limit[i] = static_cast<std::int16_t>(row);
        return true;
    }
    return false;
}
