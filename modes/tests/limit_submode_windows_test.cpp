// The Convert, Scale Window and Tolerance windows over the Edit window, and
// the Edit window's Curve Editor and Freq. Jitter.

#include <gtest/gtest.h>

#include <functional>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "graphcmd/links.h"
#include "graphcmd/tests/fixture.h"
#include "modes/gui/edit_curve_commands.h"
#include "modes/gui/edit_window.h"
#include "modes/gui/limit_submode_windows.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/submode_windows.h"
#include "modes/modes_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/driver.h"
#include "setupeditor/curve_list.h"

namespace {

namespace t = ui::testing;
// A reference, so each test picks its curve and group by writing straight into the shared view
// state that the windows read.
auto& gv = g_graph.view;

// Drives real modal windows over a visible `caller` frame. A test sets the selection and the
// loaded type, hands a step to `run` or `edit`, and the step works inside the open window. What
// the window must restore or keep is then checked after the helper returns. All of that state is
// global.
class LimitSubmodeWindows : public GraphCmdTest {
  protected:
    // The caller must be shown and its events handled before a test starts, because `run` checks
    // that it is visible again after the window closes.
    void SetUp() override {
        GraphCmdTest::SetUp();
        engine_state.fb_monitor_on = 0;
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
    }
    // The placement lives in the global app state and would carry over into the next test's
    // windows.
    void TearDown() override {
        g_app.main_placement = {};
        GraphCmdTest::TearDown();
    }
    // Opens a sub-mode window over the caller; `step` uses it.
    void run(void (*open)(ui::Window*), const char* caption,
             const std::function<void(LimitSubmodeFrame&)>& step) {
        // The step is queued before the window opens: `open` comes back only after the modal has
        // closed, so nothing could be driven after that call.
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            // The cast is unchecked, so `open` must be a function that shows a LimitSubmodeFrame.
            auto& f = *static_cast<LimitSubmodeFrame*>(m.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            // Painting first lets a step check what drawing leaves behind, such as the line marks,
            // without rendering again.
            f.submode_view()->draw_now();
            step(f);
            // A step may have closed the window itself, so it is closed here only when still open.
            if (m.is_open()) m.close();
        });
        open(&caller);
        // A step still pending means the window never appeared, and that none of the checks inside
        // the step ran.
        EXPECT_EQ(drv.pending(), 0u);
        EXPECT_TRUE(caller.is_visible());
    }
    // Opens the Edit window; `step` uses it.
    void edit(const std::function<void(t::Driver&, TstFrame2&)>& step) {
        // The driver goes to the step as well, so that it can queue a further modal that the Edit
        // window opens on top of itself.
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            auto& f = *static_cast<TstFrame2*>(m.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            f.edit_view()->draw_now();
            step(drv, f);
            if (m.is_open()) m.close();
        });
        start_tst2_window(caller);
    }

    ui::Frame caller;
};

TEST_F(LimitSubmodeWindows, ConvertChangesTheCurvesAndGivesTheDisplayBack) {
    gv.selected_group = 0;
    gv.selected_curve = 1;
    g_typedb.loaded.setup.display_range[0][0] = 2;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_graph.display_select = DisplaySelect{};
    // Data and upper limit start equal, so their difference is zero and the result below is easy
    // to predict.
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.input_data[i] = g_typedb.loaded.curves.upper_limit_x[i] = 1500;
    run(start_tst3_window, " Z950 - Edit - Convert Mode", [](LimitSubmodeFrame& f) {
        // pulse_on and shown_range give the values in force, while PULS_ON and display_range are
        // the type's stored ones. Convert may override only the first pair.
        EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1) << "the type keeps its own pulse";
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.display_range[0][0], 2) << "the type keeps its own scale";
        // A 1 in display_select hides a channel: with group 0 selected, channel B is hidden and
        // channel A stays.
        EXPECT_EQ(g_graph.display_select.ch_b, 1);
        EXPECT_EQ(g_graph.display_select.ch_a, 0);
        // The key runs a difference conversion. 1500 - 1500 is 0, which is stored as the centre
        // value 2047.
        t::key(f, '5');
        EXPECT_EQ(g_typedb.loaded.curves.input_data[3], 2047);
        EXPECT_EQ(f.submode_view()->draw_mode(), 0);
        // Copies the 2047 just computed into the upper limit. The draw mode turns to 1 because a
        // limit has changed and not the data.
        EXPECT_TRUE(f.command(ID_CONVERT_DATA_TO_UPPER));
        EXPECT_EQ(f.submode_view()->draw_mode(), 1);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[3], 2047);
        t::render(f);
        t::key(f, 'E');
    });
    // Closing gives back pulse, scale and channel selection, but the converted curve stays
    // changed.
    EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);
    EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 1);
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][0], 2);
    EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 2);
    EXPECT_EQ(g_graph.display_select.ch_b, 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[3], 2047);
}

// Convert holds the first system's pulse off and leaves the type's switch
// alone: the pulse window's generator and marks see none while it is open.
// Scale Window holds nothing and draws the marks.
TEST_F(LimitSubmodeWindows, ConvertHoldsThePulseOffAndTheTypeKeepsIt) {
    struct Case {
        void (*open)(ui::Window*);
        const char* caption;
        // True when the window keeps the pulse off while it is open.
        bool held;
    };
    const Case cases[] = {
        {start_tst3_window, " Z950 - Edit - Convert Mode", true},
        {start_tst4_window, " Z950 - Edit - Scale  Window mode", false},
    };
    TypeSetup& su = g_typedb.loaded.setup;
    engine_state.sample_rate = 48000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        gv.selected_group = 0;
        gv.selected_curve = 1;
        su.PULS_ON[0][0] = 1;
        su.PULS_POS[0][0] = 0;
        su.PULS_START[0][0] = 20;
        su.PULS_END[0][0] = 60;
        // A mark of 20 left from earlier drawing would look like one drawn by this window.
        reset_line_marks();
        run(c.open, c.caption, [&](LimitSubmodeFrame&) {
            EXPECT_EQ(su.PULS_ON[0][0], 1);
            // Both sides are bools: the start mark sits at PULS_START, 20, exactly when the pulse
            // is not held.
            EXPECT_EQ(g_graph.line_marks[0] == 20, !c.held);
            // Run inside the open window, so the generator slot shows what a measurement would
            // get: a pulse_end of 0 means no pulse.
            setup_pulse_window(g_typedb.loaded, 0, 0);
            EXPECT_EQ(engine_state.generator_slots[0].pulse_end == 0, c.held);
        });
        // The same call after closing must yield a pulse again in both cases, which shows that the
        // hold ended with the window.
        setup_pulse_window(g_typedb.loaded, 0, 0);
        EXPECT_GT(engine_state.generator_slots[0].pulse_end, 0);
    }
}

TEST_F(LimitSubmodeWindows, ScaleWindowKeepsItsScale) {
    gv.selected_group = 1;
    gv.selected_curve = 2;
    g_graph.display_select = DisplaySelect{};
    run(start_tst4_window, " Z950 - Edit - Scale  Window mode", [](LimitSubmodeFrame& f) {
        EXPECT_EQ(g_graph.display_select.ch_a, 1);
        EXPECT_EQ(g_graph.display_select.ch_b, 0);
        // Two presses of 1 bring the range to 2 before 3 moves the window to 1. The order matters,
        // since the window cannot go above the range and would wrap to 0 on range 0.
        t::key(f, '1');
        t::key(f, '1');
        t::key(f, '3');
        EXPECT_EQ(g_typedb.loaded.setup.display_range[0][1], 2);
        EXPECT_EQ(g_typedb.loaded.setup.display_offset[0][1], 1);
        t::render(f);
    });
    // The channel selection is restored, but range and window stay in the type, unlike in Convert.
    EXPECT_EQ(g_graph.display_select.ch_a, 0);
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][1], 2);
    EXPECT_EQ(g_typedb.loaded.setup.display_offset[0][1], 1);
}

TEST_F(LimitSubmodeWindows, ToleranceOpensWithoutAPair) {
    gv.selected_group = 0;
    gv.selected_curve = 1;
    // A leftover draw mode that opening the window has to clear.
    modes_state.edit_mode.tolerance_draw_mode = 6;
    run(start_tst5_window, " Z950 - Edit - Tolerance Mode", [](LimitSubmodeFrame& f) {
        EXPECT_EQ(modes_state.edit_mode.tolerance_draw_mode, 0);
        // Adding and deleting need a loaded pair, so they start disabled. Load, save and exit do
        // not depend on one.
        for (int id : {ID_TOL_ADD, ID_TOL_ADD2, ID_TOL_ADD3, ID_TOL_DELETE})
            EXPECT_FALSE(f.command_state(id).enabled) << id;
        for (int id : {ID_TOL_LOAD, ID_TOL_SAVE, ID_TOL_EXIT})
            EXPECT_TRUE(f.command_state(id).enabled) << id;
        t::render(f);
    });
}

// Opened from the Edit window's graph, as its Tolerance command does, the
// Tolerance window takes the Edit window's place and the Edit window hides
// until it closes, then comes back where it was.
TEST_F(LimitSubmodeWindows, AWindowOpenedFromTheEditGraphTakesTheEditWindowsPlace) {
    gv.selected_group = 0;
    gv.selected_curve = 1;
    // The Edit window reaches the sub-mode windows through this link, so it must be set before the
    // command runs.
    g_graphcmd_links.start_edit_submode = start_edit_submode;
    edit([](t::Driver& drv, TstFrame2& f) {
        // A size unlike the 800 by 600 set by `edit`, so a match below can only come from the Edit
        // window's present geometry.
        f.widget()->setGeometry(40, 50, 760, 540);
        t::process_events();
        const QRect edit_at = f.widget()->geometry();
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), " Z950 - Edit - Tolerance Mode");
            ASSERT_TRUE(t::wait_shown(m.widget()));
            EXPECT_EQ(m.widget()->size(), edit_at.size());
            EXPECT_FALSE(f.is_visible());
            EXPECT_FALSE(f.is_enabled());
            m.close();
        });
        // The command returns after the Tolerance window has closed, so the next checks see the
        // Edit window restored.
        EXPECT_TRUE(f.command(ID_EDIT_TOLERANCE));
        EXPECT_TRUE(f.is_visible());
        EXPECT_EQ(f.widget()->size(), edit_at.size());
    });
}

TEST_F(LimitSubmodeWindows, JitterAndCurveEditorRefuseCurvesTheyCannotUse) {
    edit([](t::Driver&, TstFrame2& f) {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
        gv.selected_curve = 70;
        // The command returns true although the curve is refused: the result says that the id was
        // handled, and the refusal shows only in the box.
        EXPECT_TRUE(f.command(ID_EDIT_FREQ_JITTER));
        gv.selected_curve = 3;
        EXPECT_TRUE(f.command(ID_EDIT_CURVE_EDITOR));
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(boxes.shown()[0].text, "Invalid curve to Jitter. Select a valid curve.");
        EXPECT_EQ(boxes.shown()[1].text, "Invalid curve to Edit. Select a valid curve.");

        // Channel A's upper limit widened by one point on either side.
        g_typedb.loaded.setup.POINT[0] = 200;
        for (int i = 0; i < 200; ++i) g_typedb.loaded.curves.upper_limit_x[i] = 100;
        // A single spike at point 50 must spread to 49 and 51. Point 52 staying at 100 shows that
        // a widened point is not widened again.
        g_typedb.loaded.curves.upper_limit_x[50] = 900;
        gv.selected_group = 0;
        gv.selected_curve = 1;
        EXPECT_TRUE(f.command(ID_EDIT_FREQ_JITTER));
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[49], 900);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[51], 900);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[52], 100);
    });
}

TEST_F(LimitSubmodeWindows, CurveEditorLoadAndReplaceKeepTheCurve) {
    edit([](t::Driver& drv, TstFrame2& f) {
        // Each point gets its own value, so point 10 holds 70 and point 11 holds 77. The largest,
        // 499 * 7 = 3493, fits in 16 bits.
        for (int i = 0; i < 500; ++i)
            g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(i * 7);
        gv.selected_group = 0;
        gv.selected_curve = 2;
        // Queued before the command, because the editor is modal and the command returns only once
        // it is closed.
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Reference Curve Editor");
            ui::Dialog& d = *m.dialog();
            EXPECT_EQ(d.item_text(ids::curve_list::kTitle), "Ch A - Lower Limit");
            // Load copies the curve into the list, one row for each of the type's points. From
            // here on the list is independent of the curve.
            t::click(d, ids::curve_list::kLoad);
            EXPECT_EQ(d.count(ids::curve_list::kList), g_typedb.loaded.setup.POINT[0]);
            g_typedb.loaded.curves.lower_limit_x[10] =
                4000;  // Replace writes the listed value back
            t::click(d, ids::curve_list::kReplace);
            // Replace closes the dialog by itself.
            EXPECT_FALSE(m.is_open());
        });
        EXPECT_TRUE(f.command(ID_EDIT_CURVE_EDITOR));
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[10], 70);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[11], 77);
    });
}

}  // namespace
