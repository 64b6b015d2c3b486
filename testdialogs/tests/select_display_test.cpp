/*
 * Opens the curve display dialog modally on a prepared type setup, clicks its boxes through a
 * scripted driver, and checks both the box states and the flags left in g_graph. The fixture
 * enables channels A and B, and each test adds the tests or settings it needs before the dialog is
 * built. Results reach g_graph.display_select through Apply after the dialog has closed. Those
 * flags run opposite to the ticks: 0 shows a curve and 1 hides it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "graph/graph_state.h"
#include "platform/ui/testing/driver.h"
#include "testdialogs/gui/select_display_dialog.h"
#include "typedb/tests/fixture.h"

namespace {

namespace t = ui::testing;

// Channels A and B of system 1, step 2; no test on.
class SelectDisplay : public TypeDbState {
  protected:
    // Two different non-zero values, so swapped or ignored indices would reach other entries of
    // the setup arrays.
    static constexpr int kS = 1, kK = 2;

    void SetUp() override {
        TypeDbState::SetUp();
        g_typedb.loaded.setup.group_enabled[kS][0] = g_typedb.loaded.setup.group_enabled[kS][1] = 1;
    }
    void TearDown() override { TypeDbState::TearDown(); }
    // The test arrays take the step first and then the system, while group_enabled takes the
    // system first. Channels count from 0, so 1 is B and 3 is D.
    static void test_on(StepInt& on, StepInt& panel, int channel) {
        on[kK][kS] = 1;
        panel[kK][kS] = channel;
    }
    static int id(int box) { return ids::select_display::kBoxes[box]; }

    // Runs the dialog; `step` clicks in it and closes it.
    static void run(SelectEditDisplayR23& d, const std::function<void(ui::Dialog&)>& step) {
        t::Driver drv;
        // Queued before run_modal, which returns only once the dialog is closed.
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Select Display");
            step(*m.dialog());
            // A step may close the dialog itself; otherwise it is closed here so that run_modal
            // can return.
            if (m.is_open()) t::click(*m.dialog(), ids::select_display::kClose);
        });
        EXPECT_EQ(d.run_modal(), ui::IDOK);
    }
    // Applies the result as well; the overload above leaves that to the caller, who keeps the
    // dialog object to inspect.
    static void run(const std::function<void(ui::Dialog&)>& step) {
        SelectEditDisplayR23 d(kS, kK, dialog_resource(ids::select_display::kDialog));
        run(d, step);
        d.Apply();
    }
};

TEST_F(SelectDisplay, BoxesOpenByWhatTheTypeMeasures) {
    test_on(g_typedb.loaded.setup.P_ON, g_typedb.loaded.setup.P_CH, 1);
    test_on(g_typedb.loaded.setup.T_ON, g_typedb.loaded.setup.T_CH, 3);  // channel D is off: no Thd
    g_graph.display_select.ch_b = 1;
    g_graph.phase_own_panel = 2;  // locked by the statistics utility
    run([&](ui::Dialog& d) {
        EXPECT_TRUE(d.is_checked(id(kBoxChA)));
        EXPECT_FALSE(d.is_checked(id(kBoxChB)));
        EXPECT_TRUE(d.is_item_enabled(id(kBoxChB)));
        for (int box : {kBoxChC, kBoxChD, kBoxCurrent, kBoxThd, kBoxNoise, kBoxChAHide}) {
            SCOPED_TRACE(box);
            // The tick is checked for every box here but Ch A Hide, of which only the greying
            // matters.
            EXPECT_FALSE(d.is_checked(id(box)) && box != kBoxChAHide);
            EXPECT_FALSE(d.is_item_enabled(id(box)));
        }
        EXPECT_TRUE(d.is_checked(id(kBoxPhase)));  // the lock keeps the tick
        EXPECT_FALSE(d.is_item_enabled(id(kBoxPhase)));
        EXPECT_FALSE(d.is_item_visible(ids::select_display::kDefault));
        // Saves a picture of the dialog when the variable holds a path.
        if (const char* out = std::getenv("Z950_SELECT_PNG")) t::render(d).save(out);
    });
    // Applying without a click still writes the flags: greyed, unticked boxes give 1, the locked
    // but ticked Phase gives 0.
    EXPECT_EQ(g_graph.display_select.c2, 1);
    EXPECT_EQ(g_graph.display_select.thd, 1);
    EXPECT_EQ(g_graph.display_select.phase, 0);
}

TEST_F(SelectDisplay, EveryPanelKeepsACurve) {
    // With B off and Hi-2 placed on panel A, that panel holds just Ch A and Hi-2, so unticking one
    // makes the other the last.
    g_typedb.loaded.setup.group_enabled[kS][1] = 0;
    test_on(g_typedb.loaded.setup.H_ON, g_typedb.loaded.setup.H_CH, 0);
    run([&](ui::Dialog& d) {
        t::click(d, id(kBoxHi2));  // Ch A still ticked
        EXPECT_FALSE(d.is_checked(id(kBoxHi2)));
        t::click(d, id(kBoxChA));  // Hi-2 gone: refused
        EXPECT_TRUE(d.is_checked(id(kBoxChA)));
        t::click(d, id(kBoxHi2));
        t::click(d, id(kBoxChA));  // Hi-2 back: accepted
        EXPECT_FALSE(d.is_checked(id(kBoxChA)));
        EXPECT_TRUE(d.is_checked(id(kBoxChAHide)));
        EXPECT_FALSE(d.is_item_enabled(id(kBoxChAHide)));
        t::click(d, id(kBoxHi2));  // the last curve of panel A
        EXPECT_TRUE(d.is_checked(id(kBoxHi2)));
    });
    EXPECT_EQ(g_graph.display_select.ch_a, 1);
    EXPECT_EQ(g_graph.display_select.hi2, 0);
    EXPECT_EQ(g_graph.display_select.ch_b, 1);  // disabled channel: hidden
}

TEST_F(SelectDisplay, ChAHideFollowsTheStatisticsDisplay) {
    g_typedb.loaded.has_comp_curve[kK][kS] = 1;
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        g_graph.view.show_overlays = static_cast<std::int16_t>(shown);
        SelectEditDisplayR23 d(kS, kK, ids::select_display::kDialog[0]);
        run(d, [&](ui::Dialog& dlg) {
            EXPECT_TRUE(dlg.is_item_enabled(id(kBoxChAHide)));
            EXPECT_EQ(dlg.is_checked(id(kBoxChAHide)), shown == 0);
            t::click(dlg, id(kBoxChAHide));
        });
        // Read from the dialog without Apply. With overlays off the box starts ticked and the
        // click clears it; with them on the click sets it.
        EXPECT_EQ(d.ch_a_hide(), shown == 1);
    }
}

TEST_F(SelectDisplay, HidingTheSelectedCurveMovesTheSelection) {
    auto& gv = g_graph.view;
    test_on(g_typedb.loaded.setup.P_ON, g_typedb.loaded.setup.P_CH, 1);
    test_on(g_typedb.loaded.setup.B_ON, g_typedb.loaded.setup.B_CH, 1);
    g_typedb.loaded.setup.group_enabled[kS][2] = 1;  // Bl needs channel C
    struct Case {
        bool ch_b;
        int curve;
    };
    // Curve 43 belongs to Phase. With Ch B hidden first, the selection falls to 61; with Ch B
    // still showing it goes to 1, although Bl shares the panel.
    for (const Case& c : {Case{false, 61}, Case{true, 1}}) {
        SCOPED_TRACE(c.ch_b);
        // The previous case's Apply left Phase hidden, so flags and selection start afresh.
        g_graph.display_select = DisplaySelect{};
        gv.selected_group = 1;
        gv.selected_curve = 43;
        run([&](ui::Dialog& dlg) {
            if (!c.ch_b) t::click(dlg, id(kBoxChB));
            t::click(dlg, id(kBoxPhase));
        });
        EXPECT_EQ(g_graph.display_select.phase, 1);
        EXPECT_EQ(gv.selected_curve, c.curve);
    }
    // Showing it again selects its first curve; a flag of 2 stays.
    g_graph.display_select.ch_a = 2;
    // Continues from the last case, where Phase is hidden and curve 1 selected, so this click
    // ticks the box.
    run([&](ui::Dialog& dlg) { t::click(dlg, id(kBoxPhase)); });
    EXPECT_EQ(g_graph.display_select.phase, 0);
    EXPECT_EQ(gv.selected_curve, 43);
    EXPECT_EQ(g_graph.display_select.ch_a, 2);
}

}  // namespace
