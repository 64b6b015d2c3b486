// The Edit Mode window over the graph commands: its enables, the keys and
// the mouse as case tables of their effect on the limit curves, the tone at
// the cursor, and leaving the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "engine/engine_state.h"
#include "graphcmd/tests/fixture.h"
#include "modes/edit.h"
#include "modes/gui/edit_window.h"
#include "modes/gui/mode_windows.h"
#include "modes/modes_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "run/test_conditions.h"
#include "rundisplay/links.h"

namespace {

namespace t = ui::testing;
auto& gv = g_graph.view;

class EditWindowTest : public GraphCmdTest {
  protected:
    void SetUp() override {
        GraphCmdTest::SetUp();
        // The window paints the band average where the run judges it.
        g_level_test_links.band_average_defined = band_average_defined;
        engine_state.fb_monitor_on = 0;
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
    }
    void TearDown() override {
        g_app.main_placement = {};
        GraphCmdTest::TearDown();
    }

    // Opens the window over the caller; `step` uses it and may close it.
    void run(const std::function<void(TstFrame2&, TstView2&)>& step) {
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), " Z950 - Edit Mode");
            EXPECT_FALSE(caller.is_visible());
            auto& f = *static_cast<TstFrame2*>(m.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            f.edit_view()->draw_now();
            step(f, *f.edit_view());
            if (m.is_open()) m.close();
        });
        start_tst2_window(caller);
        EXPECT_TRUE(caller.is_visible());
    }

    static bool enabled(TstFrame2& f, int id) { return f.command_state(id).enabled; }
    static bool called(const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static std::int16_t upper(int point) { return g_typedb.loaded.curves.upper_limit_x[point]; }
    // Client x of point p's column in panel 0 and a y inside it.
    static int column_x(int p) {
        return (g_graph.point_x_span[0][0][p] + g_graph.point_x_span[0][1][p]) / 2;
    }
    static int middle_y() { return (gv.panels[0].top + gv.panels[0].bottom) / 2; }

    ui::Frame caller;
};

TEST_F(EditWindowTest, SubModeCommandsWaitForAMeasurement) {
    const int submodes[] = {
        ID_EDIT_CONVERT,      ID_EDIT_RESONANCE, ID_EDIT_GAIN_ADJUST, ID_EDIT_POLARITY_WINDOW,
        ID_EDIT_FREQ_AVERAGE, ID_EDIT_SEN_AVE,   ID_EDIT_SLOPE};
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    gv.fast_cursor = 1;  // an earlier opening ended fast
    run([&](TstFrame2& f, TstView2&) {
        for (int id : submodes) EXPECT_FALSE(enabled(f, id)) << id;
        // Channel A's upper limit: editable and scalable.
        EXPECT_TRUE(enabled(f, ID_EDIT_SCALE_WINDOW));
        EXPECT_TRUE(enabled(f, ID_EDIT_TOLERANCE));
        EXPECT_TRUE(enabled(f, ID_EDIT_FAST));
        EXPECT_FALSE(enabled(f, ID_EDIT_NORMAL));
        EXPECT_TRUE(enabled(f, ID_EDIT_ZOOM_IN));
        EXPECT_FALSE(enabled(f, ID_EDIT_ZOOM_OUT));
    });
    modes_state.ref_measured = 1;
    modes_state.ref_data_compensated = 0;
    run([&](TstFrame2& f, TstView2&) {
        for (int id : submodes) EXPECT_TRUE(enabled(f, id)) << id;
    });
}

// The sub-mode keys go through their menu items: C only after a
// measurement, S only for a scalable curve, W with the pulse test measured.
TEST_F(EditWindowTest, SubModeKeysFollowTheMenuEnables) {
    struct Case {
        int key;
        int measured;
        int curve;
        const char* call;  // the sub-mode opened, or null
    };
    const Case cases[] = {
        {'C', 0, 1, nullptr},     {'C', 1, 1, "submode 3"}, {'S', 0, 1, "submode 4"},
        {'S', 0, 44, nullptr},    {'T', 0, 1, "submode 5"}, {'T', 0, 51, nullptr},
        {'R', 0, 1, nullptr},     {'R', 1, 1, "submode 6"}, {'W', 0, 1, nullptr},
        {'W', 1, 1, "submode 8"}, {'H', 1, 1, nullptr},
    };
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " measured " +
                     std::to_string(c.measured) + " curve " + std::to_string(c.curve));
        modes_state.ref_measured = static_cast<std::int16_t>(c.measured);
        run([&](TstFrame2&, TstView2& v) {
            gv.selected_curve = static_cast<std::int16_t>(c.curve);
            calls.clear();
            t::key(v, c.key);
            bool any = false;
            for (const std::string& call : calls) any = any || call.rfind("submode", 0) == 0;
            if (c.call)
                EXPECT_TRUE(called(c.call));
            else
                EXPECT_FALSE(any);
        });
    }
}

// Keys edit the selected limit (channel A's upper) at the cursor or whole.
TEST_F(EditWindowTest, PointAndCurveKeysEditTheSelectedLimit) {
    struct Case {
        int vk;
        int sign_at_cursor;  // +1 raised, -1 lowered
        bool whole;          // point 0 changes as well
    };
    const Case cases[] = {
        {'8', +1, false},
        {'2', -1, false},
        {'9', +1, true},
        {'3', -1, true},
        {ui::VK_NUMPAD0 + 8, +1, false},
        {ui::VK_NUMPAD0 + 3, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        run([&](TstFrame2&, TstView2& v) {
            const int p = gv.cursor_point;
            const std::int16_t at = upper(p), first = upper(0);
            t::key(v, c.vk);
            EXPECT_EQ(upper(p) > at ? 1 : upper(p) < at ? -1 : 0, c.sign_at_cursor);
            EXPECT_EQ(upper(0) != first, c.whole);
        });
    }
}

TEST_F(EditWindowTest, ToneFollowsTheCursor) {
    run([&](TstFrame2& f, TstView2& v) {
        calls.clear();
        t::key(v, 'P');
        EXPECT_EQ(gv.tone_on, 1);
        EXPECT_TRUE(called("start"));
        EXPECT_TRUE(enabled(f, ID_EDIT_POWER_OFF));
        EXPECT_FALSE(enabled(f, ID_EDIT_POWER_ON));
        calls.clear();
        t::key(v, ui::VK_RIGHT);
        EXPECT_TRUE(called("tone 251 0"));
        calls.clear();
        // Closing with the tone on stops it and mutes every output.
        t::key(f, ui::VK_ESCAPE);
        EXPECT_TRUE(f.is_destroyed());
        EXPECT_TRUE(called("stop"));
        EXPECT_TRUE(called("level -1 0"));
    });
    EXPECT_EQ(gv.tone_on, 0);
}

TEST_F(EditWindowTest, WheelStepsByMouseMode) {
    struct Case {
        int mode;
        int delta;
        int expect_curve;    // selected curve afterwards
        int sign_at_cursor;  // effect on the upper limit at the cursor
        bool whole;
    };
    const Case cases[] = {
        {0, 120, 2, 0, false}, {0, 30, 1, 0, false},  {1, 30, 1, +1, true},
        {1, -30, 1, -1, true}, {2, 30, 1, +1, false}, {2, -120, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.delta));
        run([&](TstFrame2&, TstView2& v) {
            gv.part_mark_mode = static_cast<std::int16_t>(c.mode);
            const int p = gv.cursor_point;
            const std::int16_t at = upper(p), first = upper(0);
            t::wheel(v, c.delta, column_x(p), middle_y());
            EXPECT_EQ(gv.selected_curve, c.expect_curve);
            EXPECT_EQ(upper(p) > at ? 1 : upper(p) < at ? -1 : 0, c.sign_at_cursor);
            EXPECT_EQ(upper(0) != first, c.whole);
        });
    }
}

TEST_F(EditWindowTest, DoubleClicksCycleTheMouseModesAndRightClicksMark) {
    run([&](TstFrame2&, TstView2& v) {
        const int x = column_x(100), y = middle_y();
        gv.mouse_panel = 0;
        const int p = point_at_x(g_typedb.loaded, x);
        ASSERT_GE(p, 0);
        auto double_click = [&] {
            t::mouse(v, ui::MouseEvent::DoubleClick, ui::kMouseLeft, x, y);
            t::mouse(v, ui::MouseEvent::Up, ui::kMouseLeft, x, y);
        };
        double_click();
        EXPECT_EQ(gv.part_mark_mode, 1);
        t::click_at(v, x, y, ui::kMouseRight);
        EXPECT_EQ(gv.part_mark_point, p);
        t::click_at(v, x, y, ui::kMouseRight);
        EXPECT_EQ(gv.part_mark_point, -1);
        double_click();
        EXPECT_EQ(gv.part_mark_mode, 2);
        // A right click leaves draw mode.
        t::click_at(v, x, y, ui::kMouseRight);
        EXPECT_EQ(gv.part_mark_mode, 0);
        gv.part_mark_mode = 2;
        double_click();
        EXPECT_EQ(gv.part_mark_mode, 0);
    });
}

TEST_F(EditWindowTest, LeftClickMovesTheCursorAndSelectsThePanel) {
    run([&](TstFrame2&, TstView2& v) {
        const GraphPanel b = gv.panels[1];
        int x = -1;
        for (int i = 0; i < 500 && x < 0; ++i)
            if (g_graph.point_x_span[1][0][i] > b.left + 20) x = g_graph.point_x_span[1][0][i];
        ASSERT_GE(x, 0);
        t::click_at(v, x, (b.top + b.bottom) / 2);
        EXPECT_EQ(gv.selected_group, 1);
        EXPECT_LE(g_graph.point_x_span[1][0][gv.cursor_point], x);
        EXPECT_GE(g_graph.point_x_span[1][1][gv.cursor_point], x);
    });
}

// In draw mode a left drag sets the end point to the pointer's height and
// joins it to the start by a straight limit segment.
TEST_F(EditWindowTest, DrawModeDragDrawsALimitLine) {
    run([&](TstFrame2&, TstView2& v) {
        gv.part_mark_mode = 2;
        const int y = middle_y();
        gv.mouse_panel = 0;
        const int from = point_at_x(g_typedb.loaded, column_x(100)),
                  to = point_at_x(g_typedb.loaded, column_x(200));
        ASSERT_GE(from, 0);
        ASSERT_GT(to, from + 10);
        t::mouse(v, ui::MouseEvent::Down, ui::kMouseLeft, column_x(100), y);
        ASSERT_EQ(gv.cursor_point, from);
        const int start = upper(from);
        // The drag's first move marks the line's start at the cursor.
        t::mouse(v, ui::MouseEvent::Move, 0, column_x(120), y);
        ASSERT_EQ(gv.line_start_mark, from);
        const int high_y = gv.panels[0].top + (gv.panels[0].bottom - gv.panels[0].top) / 4;
        const int end_value = value_at_y(g_typedb.loaded, column_x(200), high_y, 0);
        ASSERT_NE(end_value, start);
        t::mouse(v, ui::MouseEvent::Up, ui::kMouseLeft, column_x(200), high_y);
        EXPECT_EQ(gv.cursor_point, to);
        EXPECT_EQ(upper(to), end_value);
        EXPECT_EQ(gv.line_start_mark, -1);
        // The line runs straight between the two ends.
        const int mid = (from + to) / 2;
        EXPECT_NEAR(upper(mid), start + (end_value - start) * double(mid - from) / (to - from),
                    2.0);
    });
}

// A release outside every column keeps the cursor and writes nothing.
TEST_F(EditWindowTest, DrawReleaseOutsideTheColumnsWritesNothing) {
    run([&](TstFrame2&, TstView2& v) {
        gv.part_mark_mode = 2;
        gv.cursor_point = 100;
        gv.line_start_mark = 100;
        gv.mouse_panel = 0;
        const int x = column_x(50);
        // The columns as a plot that left this x out recorded them.
        for (int i = 0; i < 500; ++i)
            g_graph.point_x_span[0][0][i] = g_graph.point_x_span[0][1][i] = -5;
        ASSERT_EQ(point_at_x(g_typedb.loaded, x), -1);
        std::int16_t before[500];
        std::memcpy(before, g_typedb.loaded.curves.upper_limit_x, sizeof before);
        ui::MouseEvent up{ui::MouseEvent::Up, ui::kMouseLeft, 0, {x, middle_y()}, 0};
        v.on_mouse(up);
        EXPECT_EQ(gv.cursor_point, 100);
        EXPECT_EQ(std::memcmp(before, g_typedb.loaded.curves.upper_limit_x, sizeof before), 0);
        EXPECT_EQ(gv.line_start_mark, 100);
    });
}

}  // namespace
