#include "testdialogs/phase_test.h"

#include <algorithm>

#include "engine/distortion.h"
#include "engine/filter_bank.h"
#include "settings/settings_state.h"
#include "testdialogs/recompute.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/globals.h"

namespace {

constexpr int kSwitched[] = {
    IDC_PHASE_CH_A,      IDC_PHASE_CH_B,       IDC_PHASE_CH_D,       IDC_PHASE_X2_ON,
    IDC_PHASE_X2_START,  IDC_PHASE_X2_SPIN,    IDC_PHASE_X4_ON,      IDC_PHASE_X4_START,
    IDC_PHASE_X4_SPIN,   IDC_PHASE_DELAY,      IDC_PHASE_DELAY_SPIN, IDC_PHASE_FILTER,
    IDC_PHASE_START,     IDC_PHASE_START_SPIN, IDC_PHASE_END,        IDC_PHASE_END_SPIN,
    IDC_PHASE_SMOOTHING, IDC_PHASE_OFFSET,     IDC_PHASE_INVERT,     IDC_PHASE_REFRESH};

constexpr int kPointEdits[] = {IDC_PHASE_X2_START, IDC_PHASE_X4_START, IDC_PHASE_START,
                               IDC_PHASE_END};

int points() {
    return g_setup.POINT[0];
}

int delay_samples() {
    return g_setup.PH_P_DELAY[0][0] - g_settings.phase_delay_base;
}

void show_channel(RuleControls& c) {
    const int ch = g_setup.P_CH[0][0];
    c.set_check(IDC_PHASE_CH_A, ch == 0);
    c.set_check(IDC_PHASE_CH_B, ch == 1);
    c.set_check(IDC_PHASE_CH_D, ch == 3);
}

}  // namespace

DialogBindings PhaseTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {IDC_PHASE_ON,      IDC_PHASE_CH_A,  IDC_PHASE_CH_B,   IDC_PHASE_CH_D,
                IDC_PHASE_X2_ON,   IDC_PHASE_X4_ON, IDC_PHASE_FILTER, IDC_PHASE_INVERT,
                IDC_PHASE_REFRESH, IDC_PHASE_CLOSE};
    b.edits = {IDC_PHASE_X2_START, IDC_PHASE_X4_START, IDC_PHASE_DELAY,
               IDC_PHASE_START,    IDC_PHASE_END,      IDC_PHASE_OFFSET};
    b.lists = {IDC_PHASE_SMOOTHING};
    b.spins = {IDC_PHASE_X2_SPIN,    IDC_PHASE_X4_SPIN,  IDC_PHASE_DELAY_SPIN,
               IDC_PHASE_START_SPIN, IDC_PHASE_END_SPIN, IDC_PHASE_OFFSET_SPIN};
    return b;
}

void PhaseTestRules::show_point(RuleControls& c, int edit, int spin, int point) const {
    c.set_text(edit, format_value("%5.1f", freqs_.at(point)));
    c.set_spin_pos(spin, point);
}

void PhaseTestRules::show_delay(RuleControls& c) const {
    c.set_text(IDC_PHASE_DELAY, format_value("%1.2f", delay_samples() / 96.0));
    c.set_spin_pos(IDC_PHASE_DELAY_SPIN, delay_samples());
}

void PhaseTestRules::open(RuleControls& c) {
    auto& t = g_setup;
    auto& st = g_testdialogs;
    const int top = point_spin_top(points());
    freqs_.fill();
    st.phase_scale_edit = t.P_SCALE[0][0];
    st.phase_x2_start_edit = t.P_ST2XPT[0][0];
    st.phase_x4_start_edit = t.P_ST4XPT[0][0];
    c.set_check(IDC_PHASE_ON, t.P_ON[0][0] == 1);
    show_channel(c);
    c.set_check(IDC_PHASE_X2_ON, st.phase_scale_edit & 1);
    c.set_check(IDC_PHASE_X4_ON, st.phase_scale_edit & 2);
    c.set_check(IDC_PHASE_FILTER, t.P_FILTER[0][0] == 1);
    c.set_check(IDC_PHASE_INVERT, t.P_INV[0][0] == 1);
    c.set_spin_range(IDC_PHASE_DELAY_SPIN, 0, 1920);
    show_delay(c);
    c.set_spin_range(IDC_PHASE_OFFSET_SPIN, -180, 180);
    c.set_text(IDC_PHASE_OFFSET, format_int("%d", t.P_OFFSET[0][0]));
    c.set_spin_pos(IDC_PHASE_OFFSET_SPIN, t.P_OFFSET[0][0]);
    for (int spin :
         {IDC_PHASE_X2_SPIN, IDC_PHASE_X4_SPIN, IDC_PHASE_START_SPIN, IDC_PHASE_END_SPIN})
        c.set_spin_range(spin, 0, top);
    show_point(c, IDC_PHASE_X2_START, IDC_PHASE_X2_SPIN, st.phase_x2_start_edit);
    show_point(c, IDC_PHASE_X4_START, IDC_PHASE_X4_SPIN, st.phase_x4_start_edit);
    show_point(c, IDC_PHASE_START, IDC_PHASE_START_SPIN, t.P_STARTPT[0][0]);
    show_point(c, IDC_PHASE_END, IDC_PHASE_END_SPIN, t.P_ENDPT[0][0]);
    c.fill_list(IDC_PHASE_SMOOTHING, smoothing_texts());
    c.set_selection(IDC_PHASE_SMOOTHING, t.smooth_d[0][0][GROUP_PHASE]);
    if (t.P_ON[0][0] != 1)
        for (int id : kSwitched) c.enable(id, false);
}

void PhaseTestRules::refresh() {
    reevaluate_phase();
    reverse_phase_curve(0);
    repaint();
}

void PhaseTestRules::clicked(RuleControls& c, int id) {
    auto& t = g_setup;
    auto& st = g_testdialogs;
    const bool on = c.checked(id);
    switch (id) {
        case IDC_PHASE_ON:
            t.P_ON[0][0] = on ? 1 : 0;
            for (int s : kSwitched) c.enable(s, on);
            if (on) {
                setup_subharmonic_filters(0, 0);
            } else if (t.T_ON[0][0] == 1 && t.P_CH[0][0] == t.T_CH[0][0] &&
                       (t.P_CH[0][0] == 1 || t.P_CH[0][0] == 3)) {
                t.P_CH[0][0] = 0;
                show_channel(c);
            }
            break;
        case IDC_PHASE_CH_A:
            t.P_CH[0][0] = 0;
            show_channel(c);
            break;
        case IDC_PHASE_CH_B:
        case IDC_PHASE_CH_D: {
            const int ch = id == IDC_PHASE_CH_B ? 1 : 3;
            if (t.T_ON[0][0] == 1 && t.T_CH[0][0] == ch) {
                c.set_check(id, false);
                return;
            }
            t.P_CH[0][0] = ch;
            show_channel(c);
            break;
        }
        case IDC_PHASE_X2_ON:
            st.phase_scale_edit = (st.phase_scale_edit & ~1) | (on ? 1 : 0);
            break;
        case IDC_PHASE_X4_ON:
            st.phase_scale_edit = (st.phase_scale_edit & ~2) | (on ? 2 : 0);
            break;
        case IDC_PHASE_FILTER:
            t.P_FILTER[0][0] = on ? 1 : 0;
            break;
        case IDC_PHASE_INVERT:
            t.P_INV[0][0] = on ? 1 : 0;
            break;
        case IDC_PHASE_REFRESH:
            break;
        case IDC_PHASE_CLOSE:
            st.phase_tool_enabled = 1;
            return;
        default:
            return;
    }
    refresh();
}

void PhaseTestRules::changed(RuleControls& c, int id) {
    if (id == IDC_PHASE_OFFSET)
        cut_refused_text(c, id, 7, signed_chars);
    else
        cut_refused_text(c, id, id == IDC_PHASE_DELAY ? 5 : 7, unsigned_chars);
}

bool PhaseTestRules::take_window_point(bool start, int p) {
    auto& t = g_setup;
    if (start ? p < t.P_ENDPT[0][0] : p > t.P_STARTPT[0][0]) {
        (start ? t.P_STARTPT : t.P_ENDPT)[0][0] = p;
        return true;
    }
    return false;
}

void PhaseTestRules::focus_lost(RuleControls& c, int id) {
    auto& t = g_setup;
    auto& st = g_testdialogs;
    const std::string text = c.text(id);
    if (id == IDC_PHASE_DELAY) {
        const double ms = std::clamp(leading_decimal(text, 5), 0.0, 20.0);
        t.PH_P_DELAY[0][0] = g_settings.phase_delay_base + static_cast<int>(ms * 96);
        show_delay(c);
        return;
    }
    if (id == IDC_PHASE_OFFSET) {
        t.P_OFFSET[0][0] = static_cast<int>(std::clamp(leading_decimal(text, 7), -180.0, 180.0));
        c.set_text(id, format_int("%d", t.P_OFFSET[0][0]));
        c.set_spin_pos(IDC_PHASE_OFFSET_SPIN, t.P_OFFSET[0][0]);
        return;
    }
    if (std::find(std::begin(kPointEdits), std::end(kPointEdits), id) == std::end(kPointEdits))
        return;
    const int p = freqs_.point_at(leading_decimal(text, 7), points());
    switch (id) {
        case IDC_PHASE_X2_START:
            st.phase_x2_start_edit = p;
            show_point(c, id, IDC_PHASE_X2_SPIN, p);
            break;
        case IDC_PHASE_X4_START:
            st.phase_x4_start_edit = p;
            show_point(c, id, IDC_PHASE_X4_SPIN, p);
            break;
        case IDC_PHASE_START:
            take_window_point(true, p);
            show_point(c, id, IDC_PHASE_START_SPIN, t.P_STARTPT[0][0]);
            break;
        case IDC_PHASE_END:
            take_window_point(false, p);
            show_point(c, id, IDC_PHASE_END_SPIN, t.P_ENDPT[0][0]);
            break;
    }
}

void PhaseTestRules::spun(RuleControls& c, int id, int pos) {
    auto& t = g_setup;
    auto& st = g_testdialogs;
    const int top = point_spin_top(points());
    switch (id) {
        case IDC_PHASE_DELAY_SPIN: {
            const int samples = std::clamp(pos, 0, 1920);
            t.PH_P_DELAY[0][0] = g_settings.phase_delay_base + samples;
            show_delay(c);
            return;
        }
        case IDC_PHASE_OFFSET_SPIN:
            t.P_OFFSET[0][0] = std::clamp(pos, -180, 180);
            c.set_spin_pos(id, t.P_OFFSET[0][0]);
            c.set_text(IDC_PHASE_OFFSET, format_int("%d", t.P_OFFSET[0][0]));
            return;
        case IDC_PHASE_X2_SPIN:
            st.phase_x2_start_edit = std::clamp(pos, 0, top);
            show_point(c, IDC_PHASE_X2_START, id, st.phase_x2_start_edit);
            return;
        case IDC_PHASE_X4_SPIN:
            st.phase_x4_start_edit = std::clamp(pos, 0, top);
            show_point(c, IDC_PHASE_X4_START, id, st.phase_x4_start_edit);
            return;
        case IDC_PHASE_START_SPIN:
            take_window_point(true, std::clamp(pos, 0, top));
            show_point(c, IDC_PHASE_START, id, t.P_STARTPT[0][0]);
            return;
        case IDC_PHASE_END_SPIN:
            take_window_point(false, std::clamp(pos, 0, top));
            show_point(c, IDC_PHASE_END, id, t.P_ENDPT[0][0]);
            return;
    }
}

void PhaseTestRules::selected(RuleControls& c, int id) {
    const int index = c.selection(id);
    if (index >= 0 && index <= 7)
        g_setup.smooth_d[0][0][GROUP_PHASE] = static_cast<std::int16_t>(index);
}

void PhaseTestRules::closed() {
    g_testdialogs.phase_tool_enabled = 1;
}
