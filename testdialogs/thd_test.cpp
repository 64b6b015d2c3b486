#include "testdialogs/thd_test.h"

#include "curves/display.h"
#include "curves/edit.h"
#include "settings/settings_state.h"
#include "testdialogs/recompute.h"
#include "typedb/globals.h"

namespace {

auto& T_ON() {
    return g_setup.T_ON[0][0];
}

constexpr int kControls[] = {IDC_THD_DETECTOR, IDC_THD_SMOOTHING, IDC_THD_GAIN,  IDC_THD_LIMIT,
                             IDC_THD_DISPLAY,  IDC_THD_HAR2,      IDC_THD_HAR3,  IDC_THD_HAR_ALL,
                             IDC_THD_DISP_B,   IDC_THD_DISP_D,    IDC_THD_SRC_A, IDC_THD_SRC_B,
                             IDC_THD_SRC_D};

void show_channels(RuleControls& c) {
    const int ch = g_setup.T_CH[0][0], in = g_setup.T_IN[0][0];
    c.set_check(IDC_THD_DISP_B, ch == 1);
    c.set_check(IDC_THD_DISP_D, ch == 3);
    c.set_check(IDC_THD_SRC_A, in == 0);
    c.set_check(IDC_THD_SRC_B, in == 1);
    c.set_check(IDC_THD_SRC_D, in == 3);
}

void show_harmonics(RuleControls& c) {
    const int h = g_setup.T_HAR[0][0];
    c.set_check(IDC_THD_HAR2, h & 1);
    c.set_check(IDC_THD_HAR3, h & 2);
    c.set_check(IDC_THD_HAR_ALL, h & 4);
}

// An input the hardware configuration wires to neither of its two lines.
bool source_wired(int a, int b) {
    return !(g_settings.hw_config[a] < 0 && g_settings.hw_config[b] < 0);
}

}  // namespace

DialogBindings ThdTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {IDC_THD_ON,     IDC_THD_HAR2,  IDC_THD_HAR3,  IDC_THD_HAR_ALL, IDC_THD_DISP_B,
                IDC_THD_DISP_D, IDC_THD_SRC_A, IDC_THD_SRC_B, IDC_THD_SRC_D,   IDC_THD_CLOSE};
    b.lists = {IDC_THD_DETECTOR, IDC_THD_SMOOTHING, IDC_THD_GAIN, IDC_THD_LIMIT, IDC_THD_DISPLAY};
    return b;
}

void ThdTestRules::enable_all(RuleControls& c, bool on) const {
    for (int id : kControls) c.enable(id, on);
    if (!on) return;
    c.enable(IDC_THD_DISP_B, g_setup.group_enabled[0][1] == 1);
    c.enable(IDC_THD_DISP_D, g_setup.group_enabled[0][3] == 1);
    if (g_setup.T_DET[0][0] == 1) {
        c.set_selection(IDC_THD_DISPLAY, 0);
        c.enable(IDC_THD_DISPLAY, false);
    }
}

void ThdTestRules::open(RuleControls& c) {
    auto& t = g_setup;
    c.set_check(IDC_THD_ON, T_ON() == 1);
    show_channels(c);
    show_harmonics(c);
    c.fill_list(IDC_THD_DETECTOR, {"Log", "SPL"});
    c.fill_list(IDC_THD_SMOOTHING, smoothing_texts());
    c.fill_list(IDC_THD_GAIN, {"  0 dB", "+20 dB"});
    c.fill_list(IDC_THD_LIMIT, {"45 KHz", "22 KHz"});
    c.fill_list(IDC_THD_DISPLAY, {"Absolute", "Relative", "Relative%"});
    c.set_selection(IDC_THD_DETECTOR, t.T_DET[0][0]);
    c.set_selection(IDC_THD_SMOOTHING, t.smooth_d[0][0][GROUP_THD]);
    c.set_selection(IDC_THD_GAIN, t.T_GAIN[0][0]);
    c.set_selection(IDC_THD_LIMIT, t.T_LIMIT[0][0]);
    c.set_selection(IDC_THD_DISPLAY, t.T_DISP[0][0]);
    enable_all(c, T_ON() == 1);
}

void ThdTestRules::refresh(bool display_shift) {
    if (thd_refresh() && display_shift && g_setup.spl_scale[0][GROUP_THD] == 1)
        // The shift of the SPL range that the measurement gives the curve.
        shift_curve_down(53, GROUP_THD,
                         static_cast<int>(g_setup.spl_shift[0][GROUP_THD] * 4096 / 80));
    repaint();
}

void ThdTestRules::clicked(RuleControls& c, int id) {
    auto& t = g_setup;
    int& har = t.T_HAR[0][0];
    switch (id) {
        case IDC_THD_ON:
            T_ON() = c.checked(id) ? 1 : 0;
            enable_all(c, T_ON() == 1);
            if (T_ON() == 1) {
                c.enable(IDC_THD_SRC_A, source_wired(0, 4));
                c.enable(IDC_THD_SRC_B, source_wired(1, 5));
                c.enable(IDC_THD_SRC_D, source_wired(3, 7));
                if (t.P_ON[0][0] == 1 && t.P_CH[0][0] == t.T_CH[0][0]) {
                    t.T_CH[0][0] = t.T_CH[0][0] == 1 ? 3 : 1;
                    show_channels(c);
                }
            }
            break;
        case IDC_THD_DISP_B:
        case IDC_THD_DISP_D: {
            const int ch = id == IDC_THD_DISP_B ? 1 : 3;
            if (t.P_ON[0][0] == 1 && t.P_CH[0][0] == ch) {
                c.set_check(id, false);
                break;
            }
            t.T_CH[0][0] = ch;
            c.set_check(id == IDC_THD_DISP_B ? IDC_THD_DISP_D : IDC_THD_DISP_B, false);
            c.set_check(id, true);
            break;
        }
        case IDC_THD_SRC_A:
        case IDC_THD_SRC_B:
        case IDC_THD_SRC_D: {
            const int in = id == IDC_THD_SRC_A ? 0 : id == IDC_THD_SRC_B ? 1 : 3;
            t.T_IN[0][0] = in;
            t.spl_gain[0][GROUP_THD] = t.spl_gain[0][in];
            show_channels(c);
            break;
        }
        case IDC_THD_HAR_ALL:
            har = 4;
            show_harmonics(c);
            break;
        case IDC_THD_HAR3:
        case IDC_THD_HAR2: {
            const bool third = id == IDC_THD_HAR3;
            const int only = third ? 2 : 1;
            c.set_check(IDC_THD_HAR_ALL, false);
            if (!c.checked(id) && har == only) {
                c.set_check(id, true);  // one harmonic choice always stays
                break;
            }
            const int keep = har == 4 ? 0 : har & (third ? 1 : 2);
            har = (c.checked(id) ? only : 0) + keep;
            break;
        }
        default:
            return;
    }
    refresh();
}

void ThdTestRules::selected(RuleControls& c, int id) {
    auto& t = g_setup;
    const int index = c.selection(id);
    switch (id) {
        case IDC_THD_DETECTOR:
            t.T_DET[0][0] = index;
            if (index == 1) {
                t.spl_scale[0][GROUP_THD] = 1;
                c.set_selection(IDC_THD_DISPLAY, 0);
                c.enable(IDC_THD_DISPLAY, false);
                t.T_DISP[0][0] = 0;
            } else {
                apply_thd_offset(0);
                t.spl_scale[0][GROUP_THD] = 0;
                c.enable(IDC_THD_DISPLAY, true);
            }
            refresh(false);
            auto_range_thd(0, 0);
            return;
        case IDC_THD_GAIN:
            t.T_GAIN[0][0] = index;
            refresh(false);
            auto_range_thd(0, -1);
            return;
        case IDC_THD_LIMIT:
            t.T_LIMIT[0][0] = index;
            break;
        case IDC_THD_DISPLAY:
            t.T_DISP[0][0] = index;
            break;
        case IDC_THD_SMOOTHING:
            t.smooth_d[0][0][GROUP_THD] = static_cast<std::int16_t>(index);
            break;
        default:
            return;
    }
    refresh();
}
