/*
 * Checks which curve or panel the selection commands move to. walk() repeats one command and
 * records the codes it passes, and the tests compare that trail with the expected order, including
 * the wrap at the end. What takes part depends on shared state set beforehand: the tests switched
 * on for a channel, hidden channels, overlays, options and the display variant. The last tests
 * send kNextPanel and check the panel, its group, the code carried over and the feedback monitor.
 */
#include <vector>

#include "graphcmd/tests/fixture.h"

namespace {

class Sequences : public GraphCmdTest {
  protected:
    // A test on chain step 0 of system 0, over channel `ch`.
    static void test_on(StepInt TypeSetup::*on, StepInt TypeSetup::*channel, int ch) {
        (g_typedb.loaded.setup.*on)[0][0] = 1;
        (g_typedb.loaded.setup.*channel)[0][0] = ch;
    }
    // The codes `steps` commands of `code` select from `from`.
    std::vector<int> walk(int view_kind, int code, int group, int from, int steps,
                          int variant = 0) {
        // The group and the starting code are set once. Each step then continues from the code the
        // previous one selected.
        auto& gv = g_graph.view;
        gv.selected_group = static_cast<std::int16_t>(group);
        gv.selected_curve = static_cast<std::int16_t>(from);
        // The starting code is part of the result, so a walk of n steps returns n + 1 codes.
        std::vector<int> seen{from};
        for (int i = 0; i < steps; ++i) {
            run(view_kind, code, variant);
            seen.push_back(gv.selected_curve);
        }
        return seen;
    }
    using V = std::vector<int>;
};

// --- Edit Mode, Spectrum and Run - Cursor windows

TEST_F(Sequences, GraphWindowsRunThroughThePanelsBlocks) {
    // Pointers to members let one loop switch on the six tests. The second loop puts them on
    // channel 1, the group walked below.
    for (auto t : {&TypeSetup::P_ON, &TypeSetup::T_ON, &TypeSetup::N_ON, &TypeSetup::B_ON,
                   &TypeSetup::H_ON, &TypeSetup::R23_ON})
        (g_typedb.loaded.setup.*t)[0][0] = 1;
    for (auto c : {&TypeSetup::P_CH, &TypeSetup::T_CH, &TypeSetup::N_CH, &TypeSetup::B_CH,
                   &TypeSetup::H_CH, &TypeSetup::R23_CH})
        (g_typedb.loaded.setup.*c)[0][0] = 1;
    // There are 21 codes and then the first one again, which is why the walk takes 21 steps. The
    // noise block has two codes, 59 and 60, and 72 stands alone.
    const V b = {1,  2,  3,  43, 44, 45, 51, 52, 53, 59, 60,
                 61, 62, 63, 69, 70, 71, 72, 73, 74, 75, 1};
    EXPECT_EQ(walk(kEditView, kNextCurve, 1, 1, 21), b);
    // The list begins and ends with 1, so its reverse is exactly the walk backwards from 1.
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 1, 1, 21), V(b.rbegin(), b.rend()));

    // Channel B hidden: only its tests; phase and R-23 alone.
    g_typedb.loaded.setup.T_ON[0][0] = g_typedb.loaded.setup.N_ON[0][0] =
        g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.H_ON[0][0] = 0;
    // A nonzero value hides the channel's own curves. Codes 1 to 3 drop out, and the wrap goes
    // from 75 straight to 43 and back.
    g_graph.display_select.ch_b = 1;
    EXPECT_EQ(walk(kEditView, kNextCurve, 1, 75, 1), (V{75, 43}));
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 1, 43, 1), (V{43, 75}));
}

TEST_F(Sequences, ChannelAReferenceCurvesAndBands) {
    auto& gv = g_graph.view;
    gv.show_overlays = 1;
    // The comparison curve, code 5, takes part while the overlays are shown and follows the
    // channel's own block.
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 1, 4), (V{1, 2, 3, 5, 1}));
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 0, 1, 4), (V{1, 5, 3, 2, 1}));

    // The user curve joins in the Edit Mode window only.
    g_typedb.loaded.has_best_fit = 1;
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 5, 2), (V{5, 19, 1}));
    EXPECT_EQ(walk(kRunCursorView, kNextCurve, 0, 5, 1), (V{5, 1}));

    // Bands whatever the statistics display; the tests after them.
    gv.show_overlays = 0;
    // With the overlays off code 5 is gone, and the four band codes 20 to 23 come between 3 and
    // the wrap.
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 3, 5), (V{3, 20, 21, 22, 23, 1}));
    test_on(&TypeSetup::P_ON, &TypeSetup::P_CH, 0);
    test_on(&TypeSetup::N_ON, &TypeSetup::N_CH, 0);
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 60, 1), (V{60, 1}));
    // Adding the Bl test moves the wrap: 60 was the last code a moment ago, and now 63 is. The
    // noise block still follows the phase block directly, 45 to 59.
    test_on(&TypeSetup::B_ON, &TypeSetup::B_CH, 0);
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 45, 1), (V{45, 59}));
    EXPECT_EQ(walk(kEditView, kNextCurve, 0, 63, 1), (V{63, 1}));
}

TEST_F(Sequences, ChannelCByDisplayVariant) {
    test_on(&TypeSetup::P_ON, &TypeSetup::P_CH, 2);
    test_on(&TypeSetup::B_ON, &TypeSetup::B_CH, 2);
    // Variant 0 walks both blocks of the panel, 1 to 3 and 35 to 37, before the tests. Variant 1
    // leaves out 35 to 37, so 3 is followed by 43.
    EXPECT_EQ(walk(kEditView, kNextCurve, 2, 1, 12, 0),
              (V{1, 2, 3, 35, 36, 37, 43, 44, 45, 61, 62, 63, 1}));
    EXPECT_EQ(walk(kEditView, kNextCurve, 2, 3, 1, 1), (V{3, 43}));
    // With the channel hidden as well, the tests form the whole ring, so going back from 43
    // reaches 63.
    g_graph.display_select.ch_c = 1;
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 2, 61, 1, 1), (V{61, 45}));
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 2, 43, 1, 1), (V{43, 63}));
}

TEST_F(Sequences, EmptyPanelKeepsAValidCode) {
    // The channel is hidden and no test is on it, so there is no code to move to. The command must
    // keep the old one and must not loop on.
    g_graph.display_select.ch_d = 1;
    EXPECT_EQ(walk(kEditView, kNextCurve, 3, 3, 1), (V{3, 3}));
    EXPECT_EQ(walk(kEditView, kPreviousCurve, 3, 1, 1), (V{1, 1}));
}

TEST_F(Sequences, PendingLineMarkGoesBeforeTheSelectionChanges) {
    auto& gv = g_graph.view;
    // Both the pending start and the first drawn mark get values other than -1, so the checks show
    // that the command clears them both.
    gv.line_start_mark = 30;
    g_graph.line_marks[0] = 5;
    run(kEditView, kNextCurve);
    EXPECT_EQ(gv.line_start_mark, -1);
    EXPECT_EQ(g_graph.line_marks[0], -1);
}

// --- Statistics sequences (new-limits window)

TEST_F(Sequences, StatisticsBlocksAndMemberSwitches) {
    g_graph.view.stat_view = 6;
    // The statistics order leaves out code 3, which the graph windows do have after 2.
    const V all = {1, 2, 9, 10, 11, 14, 15, 1};
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 0, 1, 7), all);
    EXPECT_EQ(walk(kNewLimitsView, kPreviousCurve, 0, 1, 7), V(all.rbegin(), all.rend()));

    // The second block of the panel runs from 35 to 42 and joins only when it is available and the
    // variant shows it. Under variant 1, 15 wraps to 1.
    g_typedb.loaded.c2_available[0] = 1;
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 2, 15, 1, 0), (V{15, 35}));
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 2, 42, 1, 0), (V{42, 1}));
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 2, 15, 1, 1), (V{15, 1}));

    // The steps checked are the joints between blocks: 15 to 43, 50 to 73, and 80 back to 1.
    test_on(&TypeSetup::P_ON, &TypeSetup::P_CH, 1);
    test_on(&TypeSetup::R23_ON, &TypeSetup::R23_CH, 1);
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 1, 15, 1), (V{15, 43}));
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 1, 50, 1), (V{50, 73}));
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 1, 80, 1), (V{80, 1}));

    // In group 5 the phase block is a ring of its own, and the wrap from 50 lands on 43 even with
    // option 22 off.
    set_option(22, "OFF");
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 5, 50, 2), (V{50, 43, 44}));
    // With the other member switches off too, the walk comes to rest at an end of the block: on 43
    // going forward and on 50 going back.
    for (int key = 23; key <= 28; ++key) set_option(key, "OFF");
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 5, 44, 2), (V{44, 43, 43}));
    EXPECT_EQ(walk(kNewLimitsView, kPreviousCurve, 5, 44, 2), (V{44, 50, 50}));

    // Option 22 is still off here. Going forward, the wrap from 15 lands on 1, but going back from
    // 2 passes over 1 and reaches 15.
    for (int key = 23; key <= 28; ++key) set_option(key, "ON ");
    g_graph.display_select.ch_a = 2;
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 0, 15, 1), (V{15, 1}));
    EXPECT_EQ(walk(kNewLimitsView, kPreviousCurve, 0, 2, 1), (V{2, 15}));
}

TEST_F(Sequences, StatisticsBestFitReferenceCurve) {
    g_graph.view.stat_view = 6;
    // The user curve, code 19, needs both this option and a stored best fit. It joins as the last
    // code, between 15 and the wrap to 1.
    set_option(39, "USER");
    g_typedb.loaded.has_best_fit = 1;
    EXPECT_EQ(walk(kNewLimitsView, kNextCurve, 0, 1, 8), (V{1, 2, 9, 10, 11, 14, 15, 19, 1}));
    EXPECT_EQ(walk(kNewLimitsView, kPreviousCurve, 0, 19, 1), (V{19, 15}));
    EXPECT_EQ(walk(kNewLimitsView, kPreviousCurve, 0, 1, 1), (V{1, 19}));
}

// --- Best-fit window

TEST_F(Sequences, BestFitWindowBlocks) {
    g_graph.view.stat_view = 5;
    // The first element names std::pair so that the list's type can be deduced, and the braced
    // ones after it are converted to that type.
    for (auto [on, ch] : {std::pair{&TypeSetup::P_ON, &TypeSetup::P_CH},
                          {&TypeSetup::T_ON, &TypeSetup::T_CH},
                          {&TypeSetup::B_ON, &TypeSetup::B_CH},
                          {&TypeSetup::R23_ON, &TypeSetup::R23_CH}})
        test_on(on, ch, 1);
    // Four blocks of four codes, each ending in its average: 10, 47, 65 and 77. The THD test is on
    // as well but adds no codes in this window.
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 1, 1, 16),
              (V{1, 2, 3, 10, 43, 44, 45, 47, 61, 62, 63, 65, 73, 74, 75, 77, 1}));

    // With option 22 off the wrap from 10 skips code 1, unlike the forward wrap in the new-limits
    // window.
    set_option(22, "OFF");
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 0, 10, 1), (V{10, 2}));
    // Switched on again before option 23 goes off, so each switch is tested alone. Option 23 takes
    // out the lower code, 74.
    set_option(22, "ON ");
    set_option(23, "OFF");
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 1, 73, 1), (V{73, 75}));
    set_option(23, "ON ");

    // Channel C: C and C2 by the variant, the Bl test over C.
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 2, 1, 8, 0), (V{1, 2, 3, 10, 35, 36, 37, 39, 1}));
    test_on(&TypeSetup::B_ON, &TypeSetup::B_CH, 2);
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 2, 10, 1, 1), (V{10, 61}));
    // With channel C hidden and variant 2, the C2 block 35 to 39 leads, and the Bl block wraps
    // back to it.
    g_graph.display_select.ch_c = 1;
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 2, 35, 8, 2), (V{35, 36, 37, 39, 61, 62, 63, 65, 35}));
    EXPECT_EQ(walk(kBestFitView, kPreviousCurve, 2, 61, 1, 2), (V{61, 39}));

    // A test's statistics alone in its own group.
    g_graph.phase_own_panel = 2;
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 5, 45, 4), (V{45, 47, 43, 44, 45}));
    EXPECT_EQ(walk(kBestFitView, kPreviousCurve, 5, 45, 4), (V{45, 44, 43, 47, 45}));

    // The user curve follows channel A's average, THD and R-23 stay out.
    set_option(39, "USER");
    g_typedb.loaded.has_best_fit = 1;
    test_on(&TypeSetup::P_ON, &TypeSetup::P_CH, 0);
    test_on(&TypeSetup::R23_ON, &TypeSetup::R23_CH, 0);
    // The R-23 test is on channel 0 too, yet 47 wraps straight to 1.
    EXPECT_EQ(walk(kBestFitView, kNextCurve, 0, 10, 6), (V{10, 19, 43, 44, 45, 47, 1}));
}

// --- Next panel

TEST_F(Sequences, NextPanelMapsTheRoleIntoThePanelsFamily) {
    struct Case {
        const char* what;
        int from_code, to_group;
        int hide_a, hide_b, hide_c;
        int test;  // 0 none, else the family's upper code, on the target channel
        int c2, expected;
    };
    // A code carries a role, upper, lower or data, and the move looks for that role in the family
    // shown by the target panel. From 62, a lower limit, the phase family gives 44. Where the role
    // has no match, as for a lower limit in the noise family, the code stays as it was.
    const Case cases[] = {
        {"channel shown", 45, 1, 0, 0, 0, 0, 0, 3},
        {"B hidden, Hi-2 on B", 3, 1, 0, 1, 0, 70, 0, 69},
        {"A hidden, phase on A", 62, 0, 1, 0, 0, 43, 0, 44},
        {"Bl panel takes phase lower", 44, 1, 0, 1, 0, 61, 0, 62},
        {"noise has no lower", 2, 1, 0, 1, 0, 60, 0, 2},
        {"noise data", 3, 1, 0, 1, 0, 60, 0, 59},
        {"C hidden, C2 shown", 3, 2, 0, 0, 1, 0, 1, 37},
        {"C hidden, phase takes over from C2", 3, 2, 0, 0, 1, 43, 1, 45},
        {"nothing in the panel", 14, 1, 0, 1, 0, 0, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand so that each case starts from a fresh fixture, with no tests or hidden
        // channels left from the case before.
        SetUp();
        // The target group must be in the table together with a second panel to come from. For
        // target 0 that is panel 1, and the command then wraps to panel 0.
        panels({0, c.to_group == 0 ? 1 : c.to_group});
        g_graph.display_select.ch_a = c.hide_a;
        g_graph.display_select.ch_b = c.hide_b;
        g_graph.display_select.ch_c = c.hide_c;
        g_typedb.loaded.c2_available[0] = static_cast<std::int16_t>(c.c2);
        struct Test {
            int upper;
            StepInt TypeSetup::*on;
            StepInt TypeSetup::*ch;
        };
        const Test tests[] = {{43, &TypeSetup::P_ON, &TypeSetup::P_CH},
                              {61, &TypeSetup::B_ON, &TypeSetup::B_CH},
                              {60, &TypeSetup::N_ON, &TypeSetup::N_CH},
                              {70, &TypeSetup::H_ON, &TypeSetup::H_CH}};
        // The tests are known by their upper code, so a case with 0 matches none and switches
        // nothing on.
        for (const Test& t : tests)
            if (t.upper == c.test) test_on(t.on, t.ch, c.to_group);
        auto& gv = g_graph.view;
        gv.active_panel = c.to_group == 0 ? 1 : 0;
        gv.selected_curve = static_cast<std::int16_t>(c.from_code);
        run(kEditView, kNextPanel);
        EXPECT_EQ(gv.selected_group, c.to_group);
        EXPECT_EQ(gv.selected_curve, c.expected);
        TearDown();
    }
    // The loop ended with TearDown(), and the framework runs it once more after the body, so the
    // fixture has to be set up again.
    SetUp();
}

TEST_F(Sequences, NextPanelChoosesThePanel) {
    panels({0, 1, 3});
    auto& gv = g_graph.view;
    // The last of three panels, so the next one wraps to the first.
    gv.active_panel = 2;
    run(kEditView, kNextPanel);
    EXPECT_EQ(gv.active_panel, 0);
    EXPECT_EQ(gv.selected_group, 0);
    // A click goes to its panel.
    gv.mouse_selected = 1;
    gv.mouse_panel = 2;
    gv.active_panel = 1;
    run(kEditView, kNextPanel);
    EXPECT_EQ(gv.active_panel, 2);
    // The panel table holds groups 0, 1 and 3, so panel 2 shows group 3: the index is not the
    // group.
    EXPECT_EQ(gv.selected_group, 3);
    // While a panel is zoomed nothing moves.
    gv.mouse_selected = 0;
    gv.single_panel = 4;
    run(kEditView, kNextPanel);
    EXPECT_EQ(gv.active_panel, 2);
    // A stale cursor panel beyond the table starts again at the first.
    gv.single_panel = 0;
    gv.active_panel = 7;
    run(kEditView, kNextPanel);
    EXPECT_EQ(gv.active_panel, 0);
}

TEST_F(Sequences, FeedbackMonitorFollowsThePanel) {
    panels({0, 1});
    auto& gv = g_graph.view;
    gv.active_panel = 0;
    run(kEditView, kNextPanel);
    EXPECT_EQ(monitor_changed, 0);  // monitor off
    monitor_on = 1;
    // Goes back to panel 0 so that the same move is made again, now with the monitor on. It must
    // report channel 1 exactly once.
    gv.active_panel = 0;
    run(kEditView, kNextPanel);
    EXPECT_EQ(monitor_channel, 1);
    EXPECT_EQ(monitor_changed, 1);
}

}  // namespace
