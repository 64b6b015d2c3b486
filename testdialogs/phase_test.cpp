/*
 * Runs the phase test window on system 0, step 0. Most values go straight into the setup, but the
 * x2/x4 scale bits and their start points are edited as copies in g_testdialogs. Clicks that
 * change the test end in refresh, which evaluates the phase again and repaints. Typed values,
 * spins and the smoothing list just store their value, so the curve follows at the next refresh.
 * Points are held as indices and shown as frequencies through freqs_, which open must fill first.
 */
#include "testdialogs/phase_test.h"

#include <algorithm>

#include "engine/distortion.h"
#include "engine/filter_bank.h"
#include "settings/settings_state.h"
#include "testdialogs/recompute.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/ph_setup_table.h"
#include "typedb/typedb_state.h"

namespace {

// The delay (in samples) and the offset take what their PH_SETUP fields let
// a user type.
const FieldDef& phase_field(const char* name) {
    // The result is dereferenced unchecked, so the name must exist in the PH_SETUP table; renaming
    // a field there means changing it here.
    return *find_field(ph_setup_fields(), name);
}
int delay_most() {
    return static_cast<int>(phase_field("P_DELAY").typed_highest);
}
int offset_low() {
    return static_cast<int>(phase_field("P_OFFSET").typed_lowest);
}
int offset_high() {
    return static_cast<int>(phase_field("P_OFFSET").typed_highest);
}

// Controls enabled and disabled together with the On box. On and Close are left out so that the
// test can be switched back on and the window closed.
constexpr int kSwitched[] = {
    ids::phase_test::kChA,     ids::phase_test::kChB,       ids::phase_test::kChD,
    ids::phase_test::kX2On,    ids::phase_test::kX2Start,   ids::phase_test::kX2Spin,
    ids::phase_test::kX4On,    ids::phase_test::kX4Start,   ids::phase_test::kX4Spin,
    ids::phase_test::kDelay,   ids::phase_test::kDelaySpin, ids::phase_test::kFilter,
    ids::phase_test::kStart,   ids::phase_test::kStartSpin, ids::phase_test::kEnd,
    ids::phase_test::kEndSpin, ids::phase_test::kSmoothing, ids::phase_test::kOffset,
    ids::phase_test::kInvert,  ids::phase_test::kRefresh};

// Edits that hold a frequency standing for a point index; focus_lost handles them alike.
constexpr int kPointEdits[] = {ids::phase_test::kX2Start, ids::phase_test::kX4Start,
                               ids::phase_test::kStart, ids::phase_test::kEnd};

int points(const LoadedType& loaded) {
    return loaded.setup.POINT[0];
}

// The setup stores the delay with the base from the settings added. With a base of 10, a stored
// 106 means 96 samples. Code that writes PH_P_DELAY must add the base again.
int delay_samples(const LoadedType& loaded) {
    return loaded.setup.PH_P_DELAY[0][0] - g_settings.phase_delay_base;
}

void show_channel(const LoadedType& loaded, RuleControls& c) {
    const int ch = loaded.setup.P_CH[0][0];
    c.set_check(ids::phase_test::kChA, ch == 0);
    c.set_check(ids::phase_test::kChB, ch == 1);
    c.set_check(ids::phase_test::kChD, ch == 3);
}

}  // namespace

DialogBindings PhaseTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::phase_test::kOn,     ids::phase_test::kChA,    ids::phase_test::kChB,
                ids::phase_test::kChD,    ids::phase_test::kX2On,   ids::phase_test::kX4On,
                ids::phase_test::kFilter, ids::phase_test::kInvert, ids::phase_test::kRefresh,
                ids::phase_test::kClose};
    b.edits = {ids::phase_test::kX2Start, ids::phase_test::kX4Start, ids::phase_test::kDelay,
               ids::phase_test::kStart,   ids::phase_test::kEnd,     ids::phase_test::kOffset};
    b.lists = {ids::phase_test::kSmoothing};
    b.spins = {ids::phase_test::kX2Spin,    ids::phase_test::kX4Spin,
               ids::phase_test::kDelaySpin, ids::phase_test::kStartSpin,
               ids::phase_test::kEndSpin,   ids::phase_test::kOffsetSpin};
    return b;
}

// Writes the text and the spin position together, so the next spin step starts from the point
// shown.
void PhaseTestRules::show_point(RuleControls& c, int edit, int spin, int point) const {
    c.set_text(edit, format_value("%5.1f", freqs_.at(point)));
    c.set_spin_pos(spin, point);
}

void PhaseTestRules::show_delay(RuleControls& c) const {
    // There are 96 samples to a millisecond: 48 samples show as 0.50.
    c.set_text(ids::phase_test::kDelay, format_value("%1.2f", delay_samples(loaded_) / 96.0));
    c.set_spin_pos(ids::phase_test::kDelaySpin, delay_samples(loaded_));
}

void PhaseTestRules::open(RuleControls& c) {
    auto& t = loaded_.setup;
    auto& st = g_testdialogs;
    const int top = point_spin_top(points(loaded_));
    // show_point reads this table, so it must be filled before the four point fields are shown
    // below.
    freqs_.fill(loaded_);
    // The window works on copies of these three values; its handlers change the copies and leave
    // P_SCALE, P_ST2XPT and P_ST4XPT as they are.
    st.phase_scale_edit = t.P_SCALE[0][0];
    st.phase_x2_start_edit = t.P_ST2XPT[0][0];
    st.phase_x4_start_edit = t.P_ST4XPT[0][0];
    c.set_check(ids::phase_test::kOn, t.P_ON[0][0] == 1);
    show_channel(loaded_, c);
    // Bit 0 of the scale is x2 and bit 1 is x4, so a value of 3 ticks both.
    c.set_check(ids::phase_test::kX2On, st.phase_scale_edit & 1);
    c.set_check(ids::phase_test::kX4On, st.phase_scale_edit & 2);
    c.set_check(ids::phase_test::kFilter, t.P_FILTER[0][0] == 1);
    c.set_check(ids::phase_test::kInvert, t.P_INV[0][0] == 1);
    // The spin range is set before show_delay puts a position into it.
    c.set_spin_range(ids::phase_test::kDelaySpin, 0, delay_most());
    show_delay(c);
    c.set_spin_range(ids::phase_test::kOffsetSpin, offset_low(), offset_high());
    c.set_text(ids::phase_test::kOffset, format_int("%d", t.P_OFFSET[0][0]));
    c.set_spin_pos(ids::phase_test::kOffsetSpin, t.P_OFFSET[0][0]);
    for (int spin : {ids::phase_test::kX2Spin, ids::phase_test::kX4Spin,
                     ids::phase_test::kStartSpin, ids::phase_test::kEndSpin})
        c.set_spin_range(spin, 0, top);
    show_point(c, ids::phase_test::kX2Start, ids::phase_test::kX2Spin, st.phase_x2_start_edit);
    show_point(c, ids::phase_test::kX4Start, ids::phase_test::kX4Spin, st.phase_x4_start_edit);
    show_point(c, ids::phase_test::kStart, ids::phase_test::kStartSpin, t.P_STARTPT[0][0]);
    show_point(c, ids::phase_test::kEnd, ids::phase_test::kEndSpin, t.P_ENDPT[0][0]);
    c.fill_list(ids::phase_test::kSmoothing, smoothing_texts());
    c.set_selection(ids::phase_test::kSmoothing, t.smooth_d[0][0][GROUP_PHASE]);
    // This disables the controls when the test is off; when it is on, open leaves their state as
    // it finds it.
    if (t.P_ON[0][0] != 1)
        for (int id : kSwitched) c.enable(id, false);
}

// The phase is evaluated before the reversal step, which works on the curve, and the repaint comes
// last so that it shows the outcome of both.
void PhaseTestRules::refresh() {
    reevaluate_phase(loaded_);
    reverse_phase_curve(loaded_, 0);
    repaint();
}

void PhaseTestRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    auto& st = g_testdialogs;
    const bool on = c.checked(id);
    switch (id) {
        case ids::phase_test::kOn:
            t.P_ON[0][0] = on ? 1 : 0;
            for (int s : kSwitched) c.enable(s, on);
            if (on) {
                // The filters are set up before the refresh at the end evaluates the phase with
                // the test switched on.
                setup_subharmonic_filters(loaded_, 0, 0);
            } else if (t.T_ON[0][0] == 1 && t.P_CH[0][0] == t.T_CH[0][0] &&
                       (t.P_CH[0][0] == 1 || t.P_CH[0][0] == 3)) {
                t.P_CH[0][0] = 0;
                show_channel(loaded_, c);
            }
            break;
        case ids::phase_test::kChA:
            t.P_CH[0][0] = 0;
            show_channel(loaded_, c);
            break;
        case ids::phase_test::kChB:
        case ids::phase_test::kChD: {
            const int ch = id == ids::phase_test::kChB ? 1 : 3;
            // B and D can't be shared with an active T test. The tick is taken back and the
            // function returns without a refresh, since nothing changed. Channel A has no such
            // check.
            if (t.T_ON[0][0] == 1 && t.T_CH[0][0] == ch) {
                c.set_check(id, false);
                return;
            }
            t.P_CH[0][0] = ch;
            show_channel(loaded_, c);
            break;
        }
        case ids::phase_test::kX2On:
            // Replaces one bit and keeps the other: with a scale of 3, unticking x2 leaves 2.
            st.phase_scale_edit = (st.phase_scale_edit & ~1) | (on ? 1 : 0);
            break;
        case ids::phase_test::kX4On:
            st.phase_scale_edit = (st.phase_scale_edit & ~2) | (on ? 2 : 0);
            break;
        case ids::phase_test::kFilter:
            t.P_FILTER[0][0] = on ? 1 : 0;
            break;
        case ids::phase_test::kInvert:
            t.P_INV[0][0] = on ? 1 : 0;
            break;
        // Changes nothing itself; the refresh below brings the curve up to date with values that
        // were typed, spun or selected since the last one.
        case ids::phase_test::kRefresh:
            break;
        case ids::phase_test::kClose:
            // Close makes the window's command available again and skips the refresh.
            st.phase_tool_enabled = 1;
            return;
        default:
            return;
    }
    refresh();
}

DialogRules::TypedText PhaseTestRules::typed_text(int id) const {
    // The offset may be negative, so it accepts signed characters. The delay is limited to 5
    // characters and the other fields to 7, the same lengths focus_lost reads.
    if (id == ids::phase_test::kOffset) return {7, signed_chars};
    return {id == ids::phase_test::kDelay ? 5u : 7u, unsigned_chars};
}

// Keeps the start point strictly below the end point. With a window of 10 to 50, a start of 49 is
// taken and 50 is refused; a refused point leaves the window as it was.
bool PhaseTestRules::take_window_point(bool start, int p) {
    auto& t = loaded_.setup;
    if (start ? p < t.P_ENDPT[0][0] : p > t.P_STARTPT[0][0]) {
        (start ? t.P_STARTPT : t.P_ENDPT)[0][0] = p;
        return true;
    }
    return false;
}

void PhaseTestRules::focus_lost(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    auto& st = g_testdialogs;
    const std::string text = c.text(id);
    if (id == ids::phase_test::kDelay) {
        // Limits the delay to the range in milliseconds, then cuts it to whole samples. 1.57 ms
        // gives 150.72, stored as 150 and shown again as 1.56.
        const double ms = std::clamp(leading_decimal(text, 5), 0.0, delay_most() / 96.0);
        t.PH_P_DELAY[0][0] = g_settings.phase_delay_base + static_cast<int>(ms * 96);
        show_delay(c);
        return;
    }
    if (id == ids::phase_test::kOffset) {
        // The fraction is cut toward zero, so within the range 12.7 becomes 12 and -12.7 becomes
        // -12. Text and spin are rewritten with the value stored.
        t.P_OFFSET[0][0] = static_cast<int>(
            std::clamp(leading_decimal(text, 7), double(offset_low()), double(offset_high())));
        c.set_text(id, format_int("%d", t.P_OFFSET[0][0]));
        c.set_spin_pos(ids::phase_test::kOffsetSpin, t.P_OFFSET[0][0]);
        return;
    }
    // Leaves other controls alone; the code below expects a frequency.
    if (std::find(std::begin(kPointEdits), std::end(kPointEdits), id) == std::end(kPointEdits))
        return;
    // The typed frequency becomes a point index, and the field then shows the frequency of that
    // point, which may differ from the one typed.
    const int p = freqs_.point_at(leading_decimal(text, 7), points(loaded_));
    switch (id) {
        case ids::phase_test::kX2Start:
            st.phase_x2_start_edit = p;
            show_point(c, id, ids::phase_test::kX2Spin, p);
            break;
        case ids::phase_test::kX4Start:
            st.phase_x4_start_edit = p;
            show_point(c, id, ids::phase_test::kX4Spin, p);
            break;
        case ids::phase_test::kStart:
            // The result is not needed: the stored start is shown next, so a refused entry turns
            // back into the old value.
            take_window_point(true, p);
            show_point(c, id, ids::phase_test::kStartSpin, t.P_STARTPT[0][0]);
            break;
        case ids::phase_test::kEnd:
            take_window_point(false, p);
            show_point(c, id, ids::phase_test::kEndSpin, t.P_ENDPT[0][0]);
            break;
    }
}

void PhaseTestRules::spun(RuleControls& c, int id, int pos) {
    auto& t = loaded_.setup;
    auto& st = g_testdialogs;
    // The same upper end as the spin ranges set in open; positions are clamped to it before they
    // are used as indices.
    const int top = point_spin_top(points(loaded_));
    switch (id) {
        case ids::phase_test::kDelaySpin: {
            // The spin counts samples without the base, which is added when the value is stored.
            const int samples = std::clamp(pos, 0, delay_most());
            t.PH_P_DELAY[0][0] = g_settings.phase_delay_base + samples;
            show_delay(c);
            return;
        }
        case ids::phase_test::kOffsetSpin:
            // The clamped value is written back to the spin as well as the text, so an outside
            // position does not linger.
            t.P_OFFSET[0][0] = std::clamp(pos, offset_low(), offset_high());
            c.set_spin_pos(id, t.P_OFFSET[0][0]);
            c.set_text(ids::phase_test::kOffset, format_int("%d", t.P_OFFSET[0][0]));
            return;
        case ids::phase_test::kX2Spin:
            st.phase_x2_start_edit = std::clamp(pos, 0, top);
            show_point(c, ids::phase_test::kX2Start, id, st.phase_x2_start_edit);
            return;
        case ids::phase_test::kX4Spin:
            st.phase_x4_start_edit = std::clamp(pos, 0, top);
            show_point(c, ids::phase_test::kX4Start, id, st.phase_x4_start_edit);
            return;
        case ids::phase_test::kStartSpin:
            // Spinning the start up to the end point is refused, and show_point then sets the spin
            // back to the stored point.
            take_window_point(true, std::clamp(pos, 0, top));
            show_point(c, ids::phase_test::kStart, id, t.P_STARTPT[0][0]);
            return;
        case ids::phase_test::kEndSpin:
            // The end point obeys the same rule from the other side: it must stay above the start.
            take_window_point(false, std::clamp(pos, 0, top));
            show_point(c, ids::phase_test::kEnd, id, t.P_ENDPT[0][0]);
            return;
    }
}

void PhaseTestRules::selected(RuleControls& c, int id) {
    const int index = c.selection(id);
    // No selection (-1) keeps the old smoothing. The new one is stored without recomputing the
    // curve.
    if (index >= 0 && index <= 7)
        loaded_.setup.smooth_d[0][0][GROUP_PHASE] = static_cast<std::int16_t>(index);
}

// Sets the same flag as the Close button, so the command also comes back when the window is closed
// without that click.
void PhaseTestRules::closed() {
    g_testdialogs.phase_tool_enabled = 1;
}
