// The Resonance and Puls window sub-mode windows over the Edit window: what
// they switch while open and put back, their keys and commands, and clicks
// that fall on a point's column or on none.

#include <gtest/gtest.h>

#include <functional>

#include "app/app_state.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "graphcmd/tests/fixture.h"
#include "modes/gui/pulse_window.h"
#include "modes/gui/resonance_window.h"
#include "modes/modes_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"

namespace {

namespace t = ui::testing;
auto& gv = g_graph.view;
auto& su = g_typedb.loaded.setup;

// Runs a sub-mode window straight from a plain caller, without the Edit window, so SetUp()
// provides the view state the Edit window would have left: cursor, panels and column recording.
// Curve C gets one peak for the resonance search, and all marks start unset at -1.
class SubmodeWindowTest : public GraphCmdTest {
  protected:
    void SetUp() override {
        GraphCmdTest::SetUp();
        // TearDown() installs the quiet links again, so links changed during a test do not reach
        // the next one.
        install_quiet_run_links();
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
        su.POINT[0] = 200;
        std::int16_t* c = g_typedb.loaded.curves.input_data + GROUP_C * INPUT_BLOCK;
        // A flat curve at 2000 with a single peak of 2900 at point 60, which is where the
        // resonance search has to land.
        for (int i = 0; i < 200; ++i) c[i] = static_cast<std::int16_t>(2000 + (i == 60 ? 900 : 0));
        su.RES_START[0][0] = su.RES_END[0][0] = su.R_START[0][0] = su.R_END[0][0] = -1;
        su.PULS_START[0][0] = su.PULS_END[0][0] = -1;
        su.PULS_ON[0][0] = 1;
        gv.cursor_point = 20;
        // The Edit window's layout the sub-modes open over.
        panels({0, 1, 2, 3});
        gv.record_x_span = 1;
    }
    void TearDown() override {
        install_quiet_run_links();
        g_app.main_placement = {};
        GraphCmdTest::TearDown();
    }

    // Frame must be the type that start opens, because the cast below is unchecked. The step is
    // queued first, since start() returns only after the window has closed.
    template <typename Frame>
    void run(const char* caption, void (*start)(ui::Window&),
             const std::function<void(Frame&)>& step) {
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            auto& f = *static_cast<Frame*>(m.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            step(f);
            if (m.is_open()) m.close();
        });
        start(caller);
        EXPECT_TRUE(caller.is_visible());
    }
    // The middle between a point's recorded left and right edge. The spans are filled by drawing,
    // so call draw_now() before asking for a column.
    static int column_x(int group, int p) {
        return (g_graph.point_x_span[group][0][p] + g_graph.point_x_span[group][1][p]) / 2;
    }
    static int middle_y() { return (gv.area_top1 + gv.area_bottom2) / 2; }

    ui::Frame caller;
};

TEST_F(SubmodeWindowTest, ResonanceMarksByKeysAndThePulseWindowPutBack) {
    run<TstFrame6>(" Z950 - Edit - Resonance Mode", start_tst6_window, [&](TstFrame6& f) {
        TstView6& v = *f.resonance_view();
        v.draw_now();
        // The pulse window is off only in effect while this mode is open; the type's own setting
        // stays 1 and counts again after closing.
        EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(su.PULS_ON[0][0], 1) << "the type keeps its own pulse";
        EXPECT_FALSE(f.command_state(ID_RES_RESET).enabled);
        EXPECT_FALSE(f.command_state(ID_RES_F_SET).enabled);
        t::key(v, '1');
        EXPECT_EQ(su.RES_START[0][0], 20);
        // One point per step at normal speed: 20 + 70 = 90, where the high mark is then set.
        for (int i = 0; i < 70; ++i) f.command(ID_RES_RIGHT);
        t::key(v, ui::VK_NUMPAD0 + 2);
        EXPECT_EQ(su.RES_END[0][0], 90);
        // Setting the second mark completes the range 20 to 90 and finds the peak inside it.
        // Commands that need a resonance are enabled from then on.
        EXPECT_EQ(run_state.res_point, 60);
        EXPECT_TRUE(f.command_state(ID_RES_F_SET).enabled);
        EXPECT_TRUE(f.command_state(ID_RES_QR).enabled);
        t::key(v, '0');
        EXPECT_TRUE(f.command_state(ID_RES_NORMAL).enabled);
        EXPECT_FALSE(f.command_state(ID_RES_FAST).enabled);
        f.command(ID_RES_LEFT);
        // The fast cursor moves ten points a step: 90 - 10 = 80.
        EXPECT_EQ(gv.cursor_point, 80);
        t::key(v, '4');
        // Clearing the marks also takes away the resonance, so the commands that depend on it are
        // disabled again.
        EXPECT_EQ(su.RES_START[0][0], -1);
        EXPECT_FALSE(f.command_state(ID_RES_F_SET).enabled);
    });
    EXPECT_EQ(su.PULS_ON[0][0], 1);
    EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 1);
}

TEST_F(SubmodeWindowTest, ResonanceClickOnNoColumnKeepsTheCursor) {
    run<TstFrame6>(" Z950 - Edit - Resonance Mode", start_tst6_window, [&](TstFrame6& f) {
        TstView6& v = *f.resonance_view();
        v.draw_now();
        // Without a recorded right edge the clicks below would be aimed at x = 0 or 1 and prove
        // nothing.
        ASSERT_GT(g_graph.point_x_span[GROUP_C][1][199], 0);
        t::click_at(v, column_x(GROUP_C, 45), middle_y());
        EXPECT_EQ(gv.cursor_point, 45);
        // The strip right of the last column lies in the plot area but on no point.
        t::click_at(v, g_graph.point_x_span[GROUP_C][1][199] + 1, middle_y());
        EXPECT_EQ(gv.cursor_point, 45);
        // The mark is taken from the cursor, so it confirms that the click on column 45 moved the
        // cursor itself.
        t::key(v, '1');
        EXPECT_EQ(su.RES_START[0][0], 45);
    });
}

TEST_F(SubmodeWindowTest, PulseWindowOnItsGridAndBack) {
    run<TstFrame8>(" Z950 - Edit - Puls window Mode", start_tst8_window, [&](TstFrame8& f) {
        TstView8& v = *f.pulse_view();
        v.draw_now();
        // The mode replaces the type's 200 points by its own grid of 250 while it is open. The
        // check after run() makes sure the 200 come back.
        EXPECT_EQ(su.POINT[0], 250);
        EXPECT_FALSE(f.command_state(ID_PULSE_RESET).enabled);
        EXPECT_EQ(modes_state.pulse_mode.cursor, 20);
        t::key(v, '1');
        EXPECT_EQ(su.PULS_START[0][0], 20);
        EXPECT_TRUE(f.command_state(ID_PULSE_RESET).enabled);
        t::key(v, '2');  // on the low mark: refused
        EXPECT_EQ(su.PULS_END[0][0], -1);
        t::key(v, '0');
        // With the fast cursor, 13 steps of ten points lead from 20 to 150.
        for (int i = 0; i < 13; ++i) f.command(ID_PULSE_RIGHT);
        EXPECT_EQ(modes_state.pulse_mode.cursor, 150);
        t::key(v, ui::VK_NUMPAD0 + 2);
        EXPECT_EQ(su.PULS_END[0][0], 150);
        ASSERT_GT(g_graph.point_x_span[0][1][249], 0);
        t::click_at(v, column_x(0, 200), middle_y());
        EXPECT_EQ(modes_state.pulse_mode.cursor, 200);
        // One pixel past the last of the 250 columns, so the click hits no point and the cursor
        // has to stay at 200.
        t::click_at(v, g_graph.point_x_span[0][1][249] + 1, middle_y());
        EXPECT_EQ(modes_state.pulse_mode.cursor, 200);
        f.command(ID_PULSE_RESET);
        EXPECT_EQ(su.PULS_START[0][0], -1);
        EXPECT_EQ(su.PULS_END[0][0], -1);
    });
    EXPECT_EQ(su.POINT[0], 200);
}

}  // namespace
