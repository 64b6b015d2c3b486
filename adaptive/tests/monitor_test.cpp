// The "Ai Monitor": its rules on the boxes, and the window as the Reference
// mode makes, shows and hides it.

#include <gtest/gtest.h>

#include <algorithm>

#include "adaptive/gui/ai_monitor_dialog.h"
#include "adaptive/monitor.h"
#include "adaptive_fixture.h"
#include "platform/ui/testing/driver.h"

namespace {

// Drives the monitor's handlers directly, then through its window, and reads the results in the
// loaded type, the working limits and the monitor's global state. Each test starts with a
// ten-point type whose upper limits are 3000 and lower limits 1000. Tests that need averages add
// them before ai_monitor_init, which sets up the boxes. ai_monitor_show then starts a session that
// Ok keeps and Cancel undoes. Checking "On" moves the working limits by the drift of the averages,
// so tests that uncheck it again first store the unshifted limits with save_ai_limits.
class Monitor : public AdaptiveTest {
  protected:
    void SetUp() override {
        AdaptiveTest::SetUp();
        set_type(0, "ALPHA", 10);
        std::fill(g_typedb.loaded.curves.upper_limit_x,
                  g_typedb.loaded.curves.upper_limit_x + 19500, std::int16_t{3000});
        std::fill(g_typedb.loaded.curves.lower_limit_x,
                  g_typedb.loaded.curves.lower_limit_x + 19500, std::int16_t{1000});
    }
    static AiMonitorState& m() { return g_adaptive.ai_monitor; }
    // Kinds with averages; the running one of each `drift` above.
    static void available(std::initializer_list<int> kinds, int drift = 40) {
        for (int k : kinds) {
            g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
            g_typedb.loaded.setup.ai_count_r[0][k] = 10;
            // The reference average is 2000 and the running one 2000 + drift, so the default drift
            // of 40 moves an upper limit of 3000 to 3040, the number the tests below look for.
            std::fill(ref_avg(0, k), ref_avg(0, k) + 500, std::int16_t{2000});
            std::fill(run_avg(0, k), run_avg(0, k) + 500, static_cast<std::int16_t>(2000 + drift));
        }
    }
};

TEST_F(Monitor, ATypeWithoutAveragesHasNothingToSwitch) {
    // AI_ON alone is not enough: no kind is marked available here, so even the Active and "On"
    // boxes stay disabled.
    g_typedb.loaded.setup.AI_ON[0] = 1;
    ai_monitor_init(g_typedb.loaded);
    EXPECT_FALSE(m().active.enabled);
    EXPECT_FALSE(m().shift_on.enabled);
    for (int k = 0; k < AI_KINDS; ++k) {
        EXPECT_FALSE(m().kind_include[k].enabled) << k;
        EXPECT_FALSE(m().kind_limits[k].enabled) << k;
    }
}

TEST_F(Monitor, OpeningSwitchesNothingOnAndCancelUndoesTheKinds) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    available({0, 2, 4});
    ai_monitor_init(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][0], 0)
        << "the Reference mode opened: the type unchanged";
    // Showing the window, unlike ai_monitor_init, writes to the type: it switches on the limits of
    // the kinds that have averages. Cancel therefore has to bring back the zeros from before this
    // call.
    ai_monitor_show(g_typedb.loaded);
    for (int k : {0, 2, 4}) EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][k], 1) << k;
    EXPECT_TRUE(m().kind_limits[2].checked);
    EXPECT_FALSE(m().kind_limits[1].enabled);
    EXPECT_EQ(m().m_on_count, 3);
    // With three kinds on, the first two clicks are taken and leave only kind 4. The third click
    // is refused, so the box stays checked and the type's flag stays 1.
    ai_monitor_kind_limits_clicked(g_typedb.loaded, 0, false);
    ai_monitor_kind_limits_clicked(g_typedb.loaded, 2, false);
    // The last kind that is on stays on.
    ai_monitor_kind_limits_clicked(g_typedb.loaded, 4, false);
    EXPECT_TRUE(m().kind_limits[4].checked);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][4], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][0], 0);
    ai_monitor_cancel(g_typedb.loaded);
    for (int k : {0, 2, 4}) EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][k], 0) << k;

    // Ok keeps them.
    ai_monitor_show(g_typedb.loaded);
    ai_monitor_kind_limits_clicked(g_typedb.loaded, 0, false);
    ai_monitor_ok(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][2], 1);
}

TEST_F(Monitor, OnShiftsUncheckedKindsAndIncludeChoicesReachTheFlagsOnOk) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    available({0, 1});
    g_typedb.loaded.setup.ai_limits_on[0][0] = g_typedb.loaded.setup.ai_limits_on[0][1] = 1;
    // Stores the unshifted limits of 3000. Unchecking "On" further down goes back to this copy, so
    // it has to be taken before the shift.
    save_ai_limits(g_typedb.loaded, 0, 5);
    ai_monitor_init(g_typedb.loaded);
    ai_monitor_show(g_typedb.loaded);
    EXPECT_TRUE(ai_monitor_shift_clicked(g_typedb.loaded, true));
    EXPECT_EQ(g_adaptive.ai_monitor_on, 1);
    // The limits lie 500 points apart per kind: index 0 is the first point of kind 0 and index 500
    // the first of kind 1. Both were on, so both move from 3000 to 3040.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3040);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[500], 3040);
    EXPECT_TRUE(m().kind_include[1].enabled);
    EXPECT_FALSE(m().kind_include[2].enabled);
    // The click takes no type and is checked in the flags after Ok, where kind 1 is included and
    // kind 0 is not.
    ai_monitor_kind_include_clicked(1, true);
    ai_monitor_ok(g_typedb.loaded);
    EXPECT_EQ(g_adaptive.ai_include_flags[1], 1);
    EXPECT_EQ(g_adaptive.ai_include_flags[0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 1);
    // Unchecking "On" restores every kind but the included one.
    ai_monitor_shift_clicked(g_typedb.loaded, false);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000);
    // Kind 1 was included by the Ok above, so its limits stay shifted at 3040 while kind 0 returns
    // to 3000. Its include box is cleared all the same.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[500], 3040);
    EXPECT_FALSE(m().kind_include[1].checked);
    // Cancel clears every include flag and leaves AI_ON.
    ai_monitor_show(g_typedb.loaded);
    // Unchecking Active is a choice of the open session: AI_ON still reads 1 after Cancel, whereas
    // the include flags end at 0.
    ai_monitor_active_clicked(g_typedb.loaded, false);
    ai_monitor_cancel(g_typedb.loaded);
    EXPECT_EQ(g_adaptive.ai_include_flags[1], 0);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 1);
}

TEST_F(Monitor, LimitsShownShiftedGoBackWhenNothingShowsThemSo) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    available({0});
    g_typedb.loaded.setup.ai_limits_on[0][0] = 1;
    save_ai_limits(g_typedb.loaded, 0, 5);
    // Way 0 unchecks Active and way 1 closes the monitor. The second pass starts from the limits
    // the first one left, so finding 3040 again also shows that no earlier shift was left to add
    // up.
    for (int way = 0; way < 2; ++way) {
        ai_monitor_init(g_typedb.loaded);
        ai_monitor_show(g_typedb.loaded);
        ai_monitor_shift_clicked(g_typedb.loaded, true);
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3040);
        // Both handlers return whether the curves have to be drawn again, which is true here
        // because the shown limits change from 3040 back to 3000.
        const bool redraw = way == 0 ? ai_monitor_active_clicked(g_typedb.loaded, false)
                                     : ai_monitor_close(g_typedb.loaded);
        EXPECT_TRUE(redraw);
        EXPECT_EQ(g_adaptive.ai_monitor_on, 0);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000) << way;
    }
}

TEST_F(Monitor, EditRestoresAndSavesAroundItAndClearsTheChecks) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    available({0});
    g_typedb.loaded.setup.ai_limits_on[0][0] = 1;
    save_ai_limits(g_typedb.loaded, 0, 5);
    ai_monitor_init(g_typedb.loaded);
    ai_monitor_show(g_typedb.loaded);
    ai_monitor_shift_clicked(g_typedb.loaded, true);
    ai_monitor_kind_include_clicked(0, true);
    // The shifted limits are put back to 3000 before the callback runs, and what it leaves in them
    // is saved afterwards. Without the first step the drift of 40 would be saved as part of the
    // edited limits. The callback takes its context as a void pointer, unused here since it
    // reaches the type through the global.
    ai_edit_around(
        g_typedb.loaded,
        [](void*) {
            EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000)
                << "the Edit mode edits the saved limits";
            g_typedb.loaded.curves.upper_limit_x[0] = 2500;
        },
        nullptr);
    // The saved copy holds the edited 2500, so a later restore gives the edit and not the old
    // 3000.
    EXPECT_EQ(g_typedb.loaded.curves.ai_upper_limit_x[0], 2500);
    EXPECT_FALSE(m().shift_on.checked);
    EXPECT_FALSE(m().kind_include[0].checked);
    EXPECT_FALSE(m().kind_include[0].enabled);
    EXPECT_EQ(g_adaptive.ai_monitor_on, 1);
}

TEST_F(Monitor, TheWindowShowsTheRulesAndHidesOnItsButtons) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    available({0, 3});
    // The parent is declared first and outlives the monitor's window, which destroy_ai_monitor
    // removes before the test ends.
    ui::Window frame;
    EXPECT_FALSE(ai_monitor_made());
    create_ai_monitor(&frame);
    ASSERT_TRUE(ai_monitor_made());
    AI_Monitor& w = *ai_monitor_window();
    // Creating the window leaves it hidden; it appears with show_ai_monitor, which also switches
    // on the available kinds 0 and 3.
    EXPECT_FALSE(w.is_visible());
    EXPECT_EQ(w.item_text(ids::ai_monitor::kKindLimits[2]), "Ch C ");
    show_ai_monitor();
    EXPECT_TRUE(w.is_visible());
    EXPECT_TRUE(w.is_checked(ids::ai_monitor::kActive));
    EXPECT_TRUE(w.is_checked(ids::ai_monitor::kKindLimits[3]));
    EXPECT_FALSE(w.is_item_enabled(ids::ai_monitor::kKindLimits[1]));
    EXPECT_FALSE(w.is_item_visible(ids::ai_monitor::kDefault));
    ui::testing::click(w, ids::ai_monitor::kShiftOn);
    // Index 1503 is point 3 of kind 3 (3 * 500 + 3), within the type's ten points, so it moves by
    // 40.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[1503], 3040);
    ui::testing::click(w, ids::ai_monitor::kKindInclude[3]);
    // Unchecking Active after including kind 3 disables the kinds' boxes and drops the choice, so
    // the Ok that follows stores AI_ON as 0 and no include flag for kind 3.
    ui::testing::click(w, ids::ai_monitor::kActive);
    EXPECT_FALSE(w.is_item_enabled(ids::ai_monitor::kKindLimits[0]));
    ui::testing::click(w, ids::ai_monitor::kOk);
    EXPECT_FALSE(w.is_visible());
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 0);
    EXPECT_EQ(g_adaptive.ai_include_flags[3], 0) << "Active cleared the choices";
    show_ai_monitor();
    ui::testing::click(w, ids::ai_monitor::kCancel);
    EXPECT_FALSE(w.is_visible());
    destroy_ai_monitor();
    EXPECT_FALSE(ai_monitor_made());
}

}  // namespace
