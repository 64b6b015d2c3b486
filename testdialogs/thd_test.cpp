/*
 * Keeps the dialog's controls and the loaded setup in step. Opening copies the setup into the
 * controls; a click or list choice writes the setup first and then refreshes the curve, which is
 * worked out from those values. Handlers also correct the controls themselves where a choice is
 * refused or excludes another, and the controls are greyed while the test is off.
 */
#include "testdialogs/thd_test.h"

#include "curves/display.h"
#include "curves/edit.h"
#include "settings/settings_state.h"
#include "testdialogs/recompute.h"
#include "typedb/typedb_state.h"

namespace {

auto& T_ON(LoadedType& loaded) {
    return loaded.setup.T_ON[0][0];
}

// The controls greyed while the test is off. kOn and kClose are left out so that the test can be
// switched on again and the dialog closed.
constexpr int kControls[] = {
    ids::thd_test::kDetector, ids::thd_test::kSmoothing, ids::thd_test::kGain,
    ids::thd_test::kLimit,    ids::thd_test::kDisplay,   ids::thd_test::kHar2,
    ids::thd_test::kHar3,     ids::thd_test::kHarAll,    ids::thd_test::kDispB,
    ids::thd_test::kDispD,    ids::thd_test::kSrcA,      ids::thd_test::kSrcB,
    ids::thd_test::kSrcD};

void show_channels(const LoadedType& loaded, RuleControls& c) {
    const int ch = loaded.setup.T_CH[0][0], in = loaded.setup.T_IN[0][0];
    c.set_check(ids::thd_test::kDispB, ch == 1);
    c.set_check(ids::thd_test::kDispD, ch == 3);
    c.set_check(ids::thd_test::kSrcA, in == 0);
    c.set_check(ids::thd_test::kSrcB, in == 1);
    c.set_check(ids::thd_test::kSrcD, in == 3);
}

// T_HAR is a set of bits: 1 ticks kHar2, 2 ticks kHar3 and 4 ticks kHarAll, so 3 shows the first
// two together.
void show_harmonics(const LoadedType& loaded, RuleControls& c) {
    const int h = loaded.setup.T_HAR[0][0];
    c.set_check(ids::thd_test::kHar2, h & 1);
    c.set_check(ids::thd_test::kHar3, h & 2);
    c.set_check(ids::thd_test::kHarAll, h & 4);
}

// An input the hardware configuration wires to neither of its two lines.
bool source_wired(int a, int b) {
    // One entry of 0 or more is enough: -1 and 4 count as wired, -1 and -1 do not.
    return !(g_settings.hw_config[a] < 0 && g_settings.hw_config[b] < 0);
}

}  // namespace

DialogBindings ThdTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::thd_test::kOn,     ids::thd_test::kHar2,  ids::thd_test::kHar3,
                ids::thd_test::kHarAll, ids::thd_test::kDispB, ids::thd_test::kDispD,
                ids::thd_test::kSrcA,   ids::thd_test::kSrcB,  ids::thd_test::kSrcD,
                ids::thd_test::kClose};
    b.lists = {ids::thd_test::kDetector, ids::thd_test::kSmoothing, ids::thd_test::kGain,
               ids::thd_test::kLimit, ids::thd_test::kDisplay};
    return b;
}

// Enables everything first and then takes away what the setup rules out, so the exceptions must
// stay after the loop.
void ThdTestRules::enable_all(RuleControls& c, bool on) const {
    for (int id : kControls) c.enable(id, on);
    if (!on) return;
    c.enable(ids::thd_test::kDispB, loaded_.setup.group_enabled[0][1] == 1);
    c.enable(ids::thd_test::kDispD, loaded_.setup.group_enabled[0][3] == 1);
    if (loaded_.setup.T_DET[0][0] == 1) {
        // Detector 1, "SPL", allows only the absolute display. This changes the control alone;
        // selected() is what stores the 0 in T_DISP.
        c.set_selection(ids::thd_test::kDisplay, 0);
        c.enable(ids::thd_test::kDisplay, false);
    }
}

void ThdTestRules::open(RuleControls& c) {
    auto& t = loaded_.setup;
    c.set_check(ids::thd_test::kOn, T_ON(loaded_) == 1);
    show_channels(loaded_, c);
    show_harmonics(loaded_, c);
    c.fill_list(ids::thd_test::kDetector, {"Log", "SPL"});
    c.fill_list(ids::thd_test::kSmoothing, smoothing_texts());
    c.fill_list(ids::thd_test::kGain, {"  0 dB", "+20 dB"});
    c.fill_list(ids::thd_test::kLimit, {"45 KHz", "22 KHz"});
    c.fill_list(ids::thd_test::kDisplay, {"Absolute", "Relative", "Relative%"});
    // The lists must be filled before this, and their text order is the meaning of the stored
    // index. enable_all() comes last because it may override the display selection made here.
    c.set_selection(ids::thd_test::kDetector, t.T_DET[0][0]);
    c.set_selection(ids::thd_test::kSmoothing, t.smooth_d[0][0][GROUP_THD]);
    c.set_selection(ids::thd_test::kGain, t.T_GAIN[0][0]);
    c.set_selection(ids::thd_test::kLimit, t.T_LIMIT[0][0]);
    c.set_selection(ids::thd_test::kDisplay, t.T_DISP[0][0]);
    enable_all(c, T_ON(loaded_) == 1);
}

// Callers that run auto_range_thd() afterwards pass false to leave out the shift. The repaint
// happens whether or not thd_refresh() succeeds.
void ThdTestRules::refresh(bool display_shift) {
    if (thd_refresh(loaded_) && display_shift && loaded_.setup.spl_scale[0][GROUP_THD] == 1)
        // The shift of the SPL range that the measurement gives the curve.
        shift_curve_down(loaded_, 53, GROUP_THD,
                         static_cast<int>(loaded_.setup.spl_shift[0][GROUP_THD] * 4096 / 80));
    repaint();
}

void ThdTestRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    int& har = t.T_HAR[0][0];
    switch (id) {
        case ids::thd_test::kOn:
            T_ON(loaded_) = c.checked(id) ? 1 : 0;
            enable_all(c, T_ON(loaded_) == 1);
            if (T_ON(loaded_) == 1) {
                // Narrows what enable_all() has just enabled, so it has to follow that call.
                c.enable(ids::thd_test::kSrcA, source_wired(0, 4));
                c.enable(ids::thd_test::kSrcB, source_wired(1, 5));
                c.enable(ids::thd_test::kSrcD, source_wired(3, 7));
                // The two tests may not share a display channel. If P_ON is 1 and both stand on 1,
                // this one moves to 3; from 3 it moves to 1.
                if (t.P_ON[0][0] == 1 && t.P_CH[0][0] == t.T_CH[0][0]) {
                    t.T_CH[0][0] = t.T_CH[0][0] == 1 ? 3 : 1;
                    show_channels(loaded_, c);
                }
            }
            break;
        case ids::thd_test::kDispB:
        case ids::thd_test::kDispD: {
            const int ch = id == ids::thd_test::kDispB ? 1 : 3;
            // The other test holds this channel, so the tick is taken back and T_CH keeps its
            // value.
            if (t.P_ON[0][0] == 1 && t.P_CH[0][0] == ch) {
                c.set_check(id, false);
                break;
            }
            t.T_CH[0][0] = ch;
            c.set_check(id == ids::thd_test::kDispB ? ids::thd_test::kDispD : ids::thd_test::kDispB,
                        false);
            // Ticks the box again even if the click cleared it, so clicking the current channel
            // cannot leave both boxes empty.
            c.set_check(id, true);
            break;
        }
        case ids::thd_test::kSrcA:
        case ids::thd_test::kSrcB:
        case ids::thd_test::kSrcD: {
            const int in = id == ids::thd_test::kSrcA ? 0 : id == ids::thd_test::kSrcB ? 1 : 3;
            t.T_IN[0][0] = in;
            // The input number also indexes spl_gain, so the THD group takes over the gain of the
            // chosen input.
            t.spl_gain[0][GROUP_THD] = t.spl_gain[0][in];
            show_channels(loaded_, c);
            break;
        }
        case ids::thd_test::kHarAll:
            har = 4;
            show_harmonics(loaded_, c);
            break;
        case ids::thd_test::kHar3:
        case ids::thd_test::kHar2: {
            const bool third = id == ids::thd_test::kHar3;
            const int only = third ? 2 : 1;
            c.set_check(ids::thd_test::kHarAll, false);
            // Unticking the last single harmonic would leave T_HAR at 0, so the box is ticked
            // again.
            if (!c.checked(id) && har == only) {
                c.set_check(id, true);  // one harmonic choice always stays
                break;
            }
            // Keeps the other harmonic's bit and drops the 4 of kHarAll. With har 1, ticking kHar3
            // keeps 1 and gives 3; unticking kHar2 then keeps 2 and gives 2. From 4, ticking kHar2
            // gives 1.
            const int keep = har == 4 ? 0 : har & (third ? 1 : 2);
            har = (c.checked(id) ? only : 0) + keep;
            break;
        }
        default:
            // kClose ends here, so closing does not measure the curve again.
            return;
    }
    refresh();
}

void ThdTestRules::selected(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    const int index = c.selection(id);
    switch (id) {
        case ids::thd_test::kDetector:
            t.T_DET[0][0] = index;
            // SPL forces the absolute display in both the control and the setup. Going back to Log
            // frees the list, but an earlier relative choice does not return.
            if (index == 1) {
                t.spl_scale[0][GROUP_THD] = 1;
                c.set_selection(ids::thd_test::kDisplay, 0);
                c.enable(ids::thd_test::kDisplay, false);
                t.T_DISP[0][0] = 0;
            } else {
                apply_thd_offset(loaded_, 0);
                t.spl_scale[0][GROUP_THD] = 0;
                c.enable(ids::thd_test::kDisplay, true);
            }
            // The curve is refreshed without the shift before auto_range_thd() runs on it.
            // Returning here avoids the shared refresh() below, which would measure a second time
            // and could shift the curve.
            refresh(false);
            auto_range_thd(loaded_, 0, 0);
            return;
        case ids::thd_test::kGain:
            t.T_GAIN[0][0] = index;
            refresh(false);
            auto_range_thd(loaded_, 0, -1);
            return;
        case ids::thd_test::kLimit:
            t.T_LIMIT[0][0] = index;
            break;
        case ids::thd_test::kDisplay:
            t.T_DISP[0][0] = index;
            break;
        case ids::thd_test::kSmoothing:
            t.smooth_d[0][0][GROUP_THD] = static_cast<std::int16_t>(index);
            break;
        default:
            return;
    }
    refresh();
}
