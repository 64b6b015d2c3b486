/*
 * Runs the Hi-2 test window: open fills the controls from the setup, and clicks and list choices
 * write back to it. Changes to the test switch, channels, smoothing or limit end in refresh, which
 * recomputes the Hi-2 curve and repaints. The limit lines are rebuilt when the test goes on, and
 * the limit line alone when the limit changes. Closing sets the flag that makes the window's
 * command available again.
 */
#include "testdialogs/hi2_test.h"

#include "testdialogs/hi2_limits.h"
#include "testdialogs/recompute.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kDisplay[3] = {ids::hi2_test::kDispA, ids::hi2_test::kDispB, ids::hi2_test::kDispD};
constexpr int kInput[3] = {ids::hi2_test::kInA, ids::hi2_test::kInB, ids::hi2_test::kInD};
// Row i of the three tables belongs together; the channel numbers skip 2, so the third box stores
// 3.
constexpr int kChannel[3] = {0, 1, 3};

bool channel_on(const LoadedType& loaded, int ch) {
    return loaded.setup.group_enabled[0][ch] == 1;
}

// The channel's input code is one of its own pair (A 11/21, B 12/22, D 13/23).
bool own_input(const LoadedType& loaded, int ch) {
    const int mux = loaded.setup.channel_options.MUX[0][ch];
    const int own = ch == 0 ? 11 : ch == 1 ? 12 : 13;
    return mux == own || mux == own + 10;
}

// The test switch gates the other controls. A display box also needs its channel enabled, and an
// input box needs that channel to measure through one of its own inputs as well.
void enable_controls(const LoadedType& loaded, RuleControls& c) {
    const bool on = loaded.setup.H_ON[0][0] == 1;
    c.enable(ids::hi2_test::kSmoothing, on);
    c.enable(ids::hi2_test::kLimit, on);
    for (int i = 0; i < 3; ++i) {
        c.enable(kDisplay[i], on && channel_on(loaded, kChannel[i]));
        c.enable(kInput[i],
                 on && channel_on(loaded, kChannel[i]) && own_input(loaded, kChannel[i]));
    }
}

// Makes three check boxes act as one choice: the box whose channel equals the stored member is
// ticked and the others are cleared.
void tick(RuleControls& c, const int (&boxes)[3], int member) {
    for (int i = 0; i < 3; ++i) c.set_check(boxes[i], kChannel[i] == member);
}

std::vector<std::string> limit_texts() {
    std::vector<std::string> texts;
    // Row n stands for limit n, so a row index can be stored as H_LIMIT without conversion.
    for (int n = 0; n <= 18; ++n) texts.push_back(format_int("%2d", n));
    return texts;
}

}  // namespace

bool hi2_sweep_supported(const LoadedType& loaded) {
    return loaded.setup.START_FREQ[0] <= 20 && loaded.setup.END_FREQ[0] >= 1000;
}

DialogBindings Hi2TestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::hi2_test::kOn,    ids::hi2_test::kDispA, ids::hi2_test::kDispB,
                ids::hi2_test::kDispD, ids::hi2_test::kInA,   ids::hi2_test::kInB,
                ids::hi2_test::kInD,   ids::hi2_test::kClose};
    b.lists = {ids::hi2_test::kSmoothing, ids::hi2_test::kLimit};
    return b;
}

void Hi2TestRules::open(RuleControls& c) {
    c.set_check(ids::hi2_test::kOn, loaded_.setup.H_ON[0][0] == 1);
    tick(c, kDisplay, loaded_.setup.H_CH[0][0]);
    tick(c, kInput, loaded_.setup.H_IN[0][0]);
    // The lists get their rows before a row is selected in them.
    c.fill_list(ids::hi2_test::kSmoothing, smoothing_texts());
    c.fill_list(ids::hi2_test::kLimit, limit_texts());
    c.set_selection(ids::hi2_test::kSmoothing, loaded_.setup.smooth_d[0][0][GROUP_HI2]);
    c.set_selection(ids::hi2_test::kLimit, loaded_.setup.H_LIMIT[0][0]);
    enable_controls(loaded_, c);
}

// The curve is recomputed before the repaint, so the redraw shows the new setting.
void Hi2TestRules::refresh() {
    refresh_hi2_curve(loaded_);
    repaint();
}

void Hi2TestRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    if (id == ids::hi2_test::kClose) {
        g_testdialogs.hi2_tool_enabled = 1;
        return;
    }
    if (id == ids::hi2_test::kOn) {
        // A sweep that misses the band cannot be judged: the test stays off.
        const bool on = c.checked(id) && hi2_sweep_supported(loaded_);
        // Writes the decision back to the box, so a tick refused for the sweep disappears again.
        c.set_check(id, on);
        t.H_ON[0][0] = on ? 1 : 0;
        enable_controls(loaded_, c);
        if (on) {
            // The reference line comes first because the limit line is computed from it.
            set_hi2_band_edges(loaded_, 0);
            apply_hi2_limit_offset(loaded_, 0, 0);
        }
        refresh();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (id == kDisplay[i]) {
            // Stores the channel number, not the row: the third box gives 3. The display and input
            // choices are held separately, so a click moves the ticks of its own group.
            t.H_CH[0][0] = kChannel[i];
            tick(c, kDisplay, kChannel[i]);
        } else if (id == kInput[i]) {
            t.H_IN[0][0] = kChannel[i];
            tick(c, kInput, kChannel[i]);
        } else {
            continue;
        }
        refresh();
        return;
    }
}

void Hi2TestRules::selected(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    const int index = c.selection(id);
    if (id == ids::hi2_test::kSmoothing) {
        // Smoothing has rows 0 to 7; without a valid selection the stored value stays and nothing
        // is recomputed.
        if (index < 0 || index > 7) return;
        t.smooth_d[0][0][GROUP_HI2] = static_cast<std::int16_t>(index);
    } else if (id == ids::hi2_test::kLimit) {
        // No selection (-1) falls back to 12 and a row above 18 becomes 18; the list is then set
        // to the stored value.
        t.H_LIMIT[0][0] = index < 0 ? 12 : index > 18 ? 18 : index;
        c.set_selection(id, t.H_LIMIT[0][0]);
        // The reference line does not depend on the limit, so rebuilding the limit line is enough.
        apply_hi2_limit_offset(loaded_, 0, 0);
    } else {
        return;
    }
    refresh();
}

void Hi2TestRules::closed() {
    g_testdialogs.hi2_tool_enabled = 1;
}
