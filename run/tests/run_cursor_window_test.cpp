/*
 * Drives the cursor window with keys, mouse events and commands, and reads the effect back from
 * g_graph, g_settings and the recorded output calls. Each test goes through the fixture's run(),
 * which opens the window modally over a caller frame, paints it once, hands it to the test's step
 * and closes it. Since the state is global, values set before run() are what the window opens
 * with, and values read after it show what closing puts back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "graphcmd/tests/fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/print.h"
#include "platform/ui/testing/driver.h"
#include "run/gui/run_cursor_window.h"
#include "run/run_state.h"
#include "testdialogs/gui/select_display_dialog.h"

namespace {

namespace t = ui::testing;

// The graph commands' typical type in system 0 (four channel panels), the
// last unit of the run on it, a station folder for the window image.
class RunCursorTest : public GraphCmdTest {
  protected:
    void SetUp() override {
        GraphCmdTest::SetUp();
        dir.make_station();
        // The folder must exist before a test prints, because the window image is written under
        // the home path.
        ASSERT_TRUE(sys::make_dirs("C:\\V7"));
        std::strcpy(g_app.home_path, "C:\\V7");
        std::strcpy(g_typedb.loaded.type_name[0], "WOOFER-12");
        engine_state.run_record = {};
        // Calibrate depends on this option, so it starts switched off and the tests that need it
        // turn it on.
        set_option(21, "OFF");
        caller.widget()->resize(800, 600);
        caller.show();
        // The caller has to be really on screen before the window opens, since run() checks that
        // it is hidden meanwhile and shown again afterwards.
        t::process_events();
    }
    void TearDown() override {
        // These globals outlive the test, so they are emptied before the base fixture takes down
        // its own part.
        g_app.home_path[0] = 0;
        g_app.main_placement = {};
        engine_state.run_record = {};
        GraphCmdTest::TearDown();
    }

    // Opens the window over the caller; `step` uses it and may close it.
    void run(const std::function<void(RunFrame3&, RunView3&)>& step) {
        // The step is queued before the window is opened, because start_run_cursor_window()
        // returns only after the window has closed. For the same reason the lambda can capture
        // step by reference.
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run - Cursor ");
            EXPECT_FALSE(caller.is_visible());
            // The cast is unchecked and relies on the modal being the cursor window, which the
            // caption above confirms.
            auto& f = *static_cast<RunFrame3*>(m.frame());
            // A fixed size and one finished paint give the step valid panel rectangles and point
            // columns; clicks computed without them would miss.
            f.widget()->resize(800, 600);
            t::process_events();
            f.cursor_view()->draw_now();
            step(f, *f.cursor_view());
            // Some steps close the window themselves, by the exit key or close(), and then there
            // is nothing left to close here.
            if (m.is_open()) m.close();
        });
        start_run_cursor_window(caller);
        EXPECT_TRUE(caller.is_visible());
    }

    static bool enabled(RunFrame3& f, int id) { return f.command_state(id).enabled; }
    // A client point inside panel i at `fraction` of its width.
    static ui::Point in_panel(int i, double fraction) {
        // A panel from 100 to 300 with fraction 0.3 gives x = 160; y is the middle of the panel.
        // The rectangles come from the current layout, so a point taken before a resize or zoom
        // may no longer fit.
        const GraphPanel& p = g_graph.view.panels[i];
        return {p.left + static_cast<int>((p.right - p.left) * fraction), (p.top + p.bottom) / 2};
    }
    // Looks for the call anywhere in the record, whatever its order. Tests clear the record first,
    // so that an earlier call cannot satisfy the check.
    static bool called(const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    sys::TempDir dir;
    ui::Frame caller;
};

TEST_F(RunCursorTest, OpensOnTheLastUnitAndExitSilencesTheOutputs) {
    g_graph.view.fast_cursor = 1;  // left from another window
    g_graph.view.single_panel = 2;
    run([&](RunFrame3& f, RunView3&) {
        const auto& gv = g_graph.view;
        EXPECT_EQ(gv.system, 0);
        EXPECT_EQ(gv.cursor_point, 250);
        EXPECT_EQ(gv.selected_group, 0);
        EXPECT_EQ(gv.selected_curve, 1);
        EXPECT_EQ(gv.single_panel, 0);
        EXPECT_EQ(gv.fast_cursor, 0);
        // No point has index -1, so neither mark is set when the window opens.
        EXPECT_EQ(gv.line_start_mark, -1);
        EXPECT_EQ(gv.part_mark_point, -1);
        EXPECT_EQ(gv.record_x_span, 1);
        EXPECT_EQ(gv.panel_count, 4);
        // Each pair of opposite commands has one side enabled, the one that would change the
        // present state.
        EXPECT_TRUE(enabled(f, ID_CURSOR_ZOOM_IN));
        EXPECT_FALSE(enabled(f, ID_CURSOR_ZOOM_OUT));
        // The cursor opens at normal speed, so Fast is what can be chosen.
        EXPECT_TRUE(enabled(f, ID_CURSOR_FAST));
        EXPECT_FALSE(enabled(f, ID_CURSOR_NORMAL));
        EXPECT_TRUE(enabled(f, ID_CURSOR_POWER_ON));
        EXPECT_FALSE(enabled(f, ID_CURSOR_POWER_OFF));
        EXPECT_FALSE(enabled(f, ID_CURSOR_CALIBRATE));  // p21 off
        EXPECT_TRUE(enabled(f, ID_CURSOR_INVERT));
        // Drops what opening recorded, so the level call found below must come from leaving the
        // window.
        calls.clear();
        t::key(f, 'E');
        EXPECT_TRUE(f.is_destroyed());
        EXPECT_TRUE(called("level -1 0"));
    });
}

// The layout's sizes follow the view's size; a paint takes them as they
// are, and the Run Mode view gets its own back when the window closes.
TEST_F(RunCursorTest, LayoutSizesFollowResizesNotPaintsAndComeBackWithTheCaller) {
    // Odd sizes that the 800 by 600 frame would not produce, so finding them again at the end
    // proves they were put back and not computed anew.
    g_graph.client_rect = {0, 0, 321, 123};
    g_graph.readout_right = 311;
    run([&](RunFrame3& f, RunView3& v) {
        // The readout ends 10 pixels inside the view: a view 600 wide gives 590.
        auto follows_view = [&] {
            const int w = v.widget()->width(), h = v.widget()->height();
            return g_graph.client_rect.right == w && g_graph.client_rect.bottom == h &&
                   g_graph.readout_right == w - 10;
        };
        EXPECT_TRUE(follows_view());
        // Planted sizes that differ from the view's. If a paint measured the view again, they
        // would be overwritten and the next three checks would fail.
        g_graph.client_rect = {0, 0, 600, 400};
        g_graph.readout_right = 590;
        v.draw_now();
        EXPECT_EQ(g_graph.client_rect.right, 600);
        EXPECT_EQ(g_graph.client_rect.bottom, 400);
        EXPECT_EQ(g_graph.readout_right, 590);
        f.widget()->resize(700, 500);
        // The resize reaches the view as an event, so the sizes are not compared until the queue
        // has been worked off.
        t::process_events();
        EXPECT_TRUE(follows_view());
    });
    EXPECT_EQ(g_graph.client_rect.right, 321);
    EXPECT_EQ(g_graph.client_rect.bottom, 123);
    EXPECT_EQ(g_graph.readout_right, 311);
}

// What the window changed of the graphs' display is gone when the Run Mode
// view paints again: no cursor, selected curve, speed or readout of it.
TEST_F(RunCursorTest, TheRunViewsDisplayComesBackWhenTheWindowCloses) {
    // A snapshot taken before opening, against which the state after closing is compared field by
    // field.
    const GraphDisplay run_view = take_graph_display();
    run([&](RunFrame3& f, RunView3& v) {
        t::key(v, ui::VK_RIGHT);
        EXPECT_TRUE(f.command(ID_CURSOR_FAST));
        EXPECT_TRUE(f.command(ID_CURSOR_ZOOM_IN));
        v.draw_now();
        // Makes sure the window really changed something; otherwise the comparisons after closing
        // would pass with nothing restored.
        EXPECT_NE(g_graph.view.selected_curve, run_view.view.selected_curve);
    });
    const auto& gv = g_graph.view;
    EXPECT_EQ(gv.selected_curve, run_view.view.selected_curve);
    EXPECT_EQ(gv.cursor_point, run_view.view.cursor_point);
    EXPECT_EQ(gv.fast_cursor, run_view.view.fast_cursor);
    EXPECT_EQ(gv.single_panel, run_view.view.single_panel);
    EXPECT_EQ(gv.view_kind, run_view.view.view_kind);
    EXPECT_EQ(gv.record_x_span, run_view.view.record_x_span);
    EXPECT_EQ(g_graph.cursor_saved, 0);
}

// With one enabled channel there is a single panel, and zooming into it would show nothing new.
// The groups are set before run(), so the window opens with them.
TEST_F(RunCursorTest, ZoomInNeedsTwoPanels) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        for (int g = 0; g < 4; ++g)
            g_typedb.loaded.setup.group_enabled[0][g] = g < channels ? 1 : 0;
        run([&](RunFrame3& f, RunView3&) {
            EXPECT_EQ(enabled(f, ID_CURSOR_ZOOM_IN), channels == 2);
        });
    }
}

// A step is one point at normal speed and ten at fast speed. The cursor goes from 250 to 251, fast
// left to 241, fast right back to 251, and normal left to 250. Keys and commands are mixed to show
// that both act on the same cursor.
TEST_F(RunCursorTest, CursorKeysAndSpeedCommands) {
    run([&](RunFrame3& f, RunView3& v) {
        auto& gv = g_graph.view;
        t::key(v, ui::VK_RIGHT);
        EXPECT_EQ(gv.cursor_point, 251);
        EXPECT_TRUE(f.command(ID_CURSOR_FAST));
        EXPECT_EQ(gv.fast_cursor, 1);
        EXPECT_FALSE(enabled(f, ID_CURSOR_FAST));
        EXPECT_TRUE(enabled(f, ID_CURSOR_NORMAL));
        t::key(v, ui::VK_LEFT);
        EXPECT_EQ(gv.cursor_point, 241);
        EXPECT_TRUE(f.command(ID_CURSOR_RIGHT));
        EXPECT_EQ(gv.cursor_point, 251);
        // '0' and the pad's 0 toggle the speed and swap the two commands.
        t::key(v, '0');
        EXPECT_EQ(gv.fast_cursor, 0);
        EXPECT_TRUE(enabled(f, ID_CURSOR_FAST));
        EXPECT_FALSE(enabled(f, ID_CURSOR_NORMAL));
        t::key(v, ui::VK_NUMPAD0);
        EXPECT_EQ(gv.fast_cursor, 1);
        EXPECT_TRUE(f.command(ID_CURSOR_NORMAL));
        EXPECT_EQ(gv.fast_cursor, 0);
        EXPECT_TRUE(f.command(ID_CURSOR_LEFT));
        EXPECT_EQ(gv.cursor_point, 250);
    });
}

// Each move is made by a key and by its command, which must agree. The curve steps inside the
// selected panel, while plus goes to the next panel and takes the selected group from it.
TEST_F(RunCursorTest, CurvesAndPanelsStep) {
    run([&](RunFrame3& f, RunView3& v) {
        auto& gv = g_graph.view;
        t::key(v, ui::VK_UP);
        EXPECT_EQ(gv.selected_curve, 2);
        t::key(v, ui::VK_DOWN);
        EXPECT_EQ(gv.selected_curve, 1);
        EXPECT_TRUE(f.command(ID_CURSOR_UP));
        EXPECT_EQ(gv.selected_curve, 2);
        t::key(v, ui::VK_ADD);
        EXPECT_EQ(gv.active_panel, 1);
        EXPECT_EQ(gv.selected_group, gv.panels[1].group);
        EXPECT_TRUE(f.command(ID_CURSOR_NEXT_CH));
        EXPECT_EQ(gv.active_panel, 2);
        t::key(v, ui::VK_OEM_PLUS);
        EXPECT_EQ(gv.active_panel, 3);
        EXPECT_TRUE(f.command(ID_CURSOR_DOWN));
        // A step by keyboard or command leaves the mouse selection off.
        EXPECT_EQ(gv.mouse_selected, 0);
    });
}

// single_panel is 0 while all panels are shown and otherwise the zoomed panel counted from 1, so
// zooming with group 1 selected gives 2.
TEST_F(RunCursorTest, ZoomInAndOutOfTheSelectedPanel) {
    run([&](RunFrame3& f, RunView3& v) {
        auto& gv = g_graph.view;
        t::key(v, ui::VK_ADD);
        ASSERT_EQ(gv.selected_group, 1);
        t::key(v, ui::VK_PRIOR);
        EXPECT_EQ(gv.single_panel, 2);
        EXPECT_FALSE(enabled(f, ID_CURSOR_ZOOM_IN));
        EXPECT_TRUE(enabled(f, ID_CURSOR_ZOOM_OUT));
        // Zoomed: the next channel stays, Page Up does nothing more.
        t::key(v, ui::VK_ADD);
        EXPECT_EQ(gv.single_panel, 2);
        v.draw_now();
        t::key(v, ui::VK_NEXT);  // held Page Down: Zoom Out
        EXPECT_EQ(gv.single_panel, 0);
        EXPECT_TRUE(enabled(f, ID_CURSOR_ZOOM_IN));
        EXPECT_FALSE(enabled(f, ID_CURSOR_ZOOM_OUT));
        // The commands take the same way as Page Up and Page Down, and the zoom goes to the same
        // panel as before.
        EXPECT_TRUE(f.command(ID_CURSOR_ZOOM_IN));
        EXPECT_EQ(gv.single_panel, 2);
        EXPECT_TRUE(f.command(ID_CURSOR_ZOOM_OUT));
        EXPECT_EQ(gv.single_panel, 0);
    });
}

TEST_F(RunCursorTest, WheelStepsACurvePerSixtyUnits) {
    run([&](RunFrame3&, RunView3& v) {
        auto& gv = g_graph.view;
        const ui::Point at = in_panel(0, 0.5);
        struct Step {
            int delta, curve;
            short left;
        };
        // Turns add up until they reach 60 either way, then the curve moves by one and nothing is
        // left over. A turn of 120 still moves one curve, from 1 to 2. Two turns of 30 make the
        // next step, to 3; after -120 goes back to 2, -59 is kept and a further -1 completes the
        // step to 1.
        for (const Step& s : {Step{120, 2, 0}, Step{30, 2, 30}, Step{30, 3, 0}, Step{-120, 2, 0},
                              Step{-59, 2, -59}, Step{-1, 1, 0}}) {
            SCOPED_TRACE(s.delta);
            t::wheel(v, s.delta, at.x, at.y);
            EXPECT_EQ(gv.selected_curve, s.curve);
            EXPECT_EQ(v.wheel_accumulator(), s.left);
        }
        // Outside the panels, with a key held or while marking: nothing.
        t::wheel(v, 120, 1, 1);
        t::wheel(v, 120, at.x, at.y, ui::kModControl);
        // A marking mode blocks the wheel even over a panel. One check after all three turns is
        // enough, because a turn that got through would have moved the curve or left a remainder.
        gv.part_mark_mode = 1;
        t::wheel(v, 120, at.x, at.y);
        EXPECT_EQ(gv.selected_curve, 1);
        EXPECT_EQ(v.wheel_accumulator(), 0);
    });
}

TEST_F(RunCursorTest, LeftClickMovesTheCursorAndSelectsThePanel) {
    run([&](RunFrame3&, RunView3& v) {
        auto& gv = g_graph.view;
        // The paint recorded the columns of every point of each panel.
        const int x = (g_graph.point_x_span[2][0][100] + g_graph.point_x_span[2][1][100]) / 2;
        const GraphPanel& p = gv.panels[2];
        // Ties the panel index to the group, since the checks below expect 2 for both.
        ASSERT_EQ(p.group, 2);
        ASSERT_GT(x, p.left);
        t::click_at(v, x, (p.top + p.bottom) / 2);
        // One point of tolerance, because neighbouring points can share a pixel column.
        EXPECT_GE(gv.cursor_point, 99);
        EXPECT_LE(gv.cursor_point, 101);
        EXPECT_EQ(gv.active_panel, 2);
        EXPECT_EQ(gv.selected_group, 2);
        EXPECT_EQ(gv.mouse_selected, 0);
        const int cursor = gv.cursor_point;
        t::click_at(v, 1, 1);  // outside every panel
        EXPECT_EQ(gv.cursor_point, cursor);
        EXPECT_EQ(gv.active_panel, 2);
        EXPECT_EQ(gv.mouse_selected, 0);
        // Zoomed on channel A, panel C takes no clicks.
        t::key(v, ui::VK_ADD);
        // Two steps on from panel 2 go by way of 3 and wrap round to 0, which is channel A.
        t::key(v, ui::VK_ADD);
        ASSERT_EQ(gv.selected_group, 0);
        t::key(v, ui::VK_PRIOR);
        // Zooming changes the columns of the points, so the view must be painted again before they
        // are read for the next click.
        v.draw_now();
        ASSERT_EQ(gv.single_panel, 1);
        const int xa = (g_graph.point_x_span[0][0][400] + g_graph.point_x_span[0][1][400]) / 2;
        // The height comes from the zoomed graph's area, not from a panel of the four-panel
        // layout.
        t::click_at(v, xa, (gv.area_top1 + gv.area_bottom2) / 2);
        EXPECT_GE(gv.cursor_point, 399);
        EXPECT_LE(gv.cursor_point, 401);
        EXPECT_EQ(gv.selected_group, 0);
    });
}

// Sends the whole sequence of a double click, so the speed must change exactly once: a second
// toggle on the press or release would put it back to 0. Outside the panels the same event leaves
// the speed alone.
TEST_F(RunCursorTest, MiddleDoubleClickInAPanelTogglesTheSpeed) {
    run([&](RunFrame3& f, RunView3& v) {
        const ui::Point at = in_panel(1, 0.3);
        t::mouse(v, ui::MouseEvent::Down, ui::kMouseMiddle, at.x, at.y);
        t::mouse(v, ui::MouseEvent::DoubleClick, ui::kMouseMiddle, at.x, at.y);
        t::mouse(v, ui::MouseEvent::Up, ui::kMouseMiddle, at.x, at.y);
        EXPECT_EQ(g_graph.view.fast_cursor, 1);
        EXPECT_TRUE(enabled(f, ID_CURSOR_NORMAL));
        t::mouse(v, ui::MouseEvent::DoubleClick, ui::kMouseMiddle, 1, 1);
        EXPECT_EQ(g_graph.view.fast_cursor, 1);
    });
}

TEST_F(RunCursorTest, TestToneFollowsPowerCommandsAndStopsOnClose) {
    run([&](RunFrame3& f, RunView3& v) {
        auto& gv = g_graph.view;
        calls.clear();
        EXPECT_TRUE(f.command(ID_CURSOR_POWER_ON));
        EXPECT_EQ(gv.tone_on, 1);
        // The first number is the cursor point, so the tone starts where the cursor stands.
        EXPECT_TRUE(called("tone 250 0"));
        EXPECT_TRUE(called("start"));
        EXPECT_FALSE(enabled(f, ID_CURSOR_POWER_ON));
        EXPECT_TRUE(enabled(f, ID_CURSOR_POWER_OFF));
        // A command that is disabled is refused and returns false, so the tone cannot be started
        // twice.
        EXPECT_FALSE(f.command(ID_CURSOR_POWER_ON));
        calls.clear();
        t::key(v, ui::VK_RIGHT);  // the tone follows the cursor
        EXPECT_TRUE(called("tone 251 0"));
        t::key(v, 'P');  // held P toggles the tone
        EXPECT_EQ(gv.tone_on, 0);
        EXPECT_TRUE(called("stop"));
        EXPECT_TRUE(enabled(f, ID_CURSOR_POWER_ON));
        t::key(v, 'P');
        EXPECT_EQ(gv.tone_on, 1);
        calls.clear();
        // Closes with the tone still sounding, so everything recorded from here on comes from
        // closing.
        f.close();
    });
    EXPECT_EQ(g_graph.view.tone_on, 0);
    // front() and back() need a filled record. Closing must stop the tone first and set the level
    // last.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "stop");
    EXPECT_EQ(calls.back(), "level -1 0");
}

// Both conditions are needed: the option switched on and a compensation curve for the type. Either
// one alone leaves the command disabled.
TEST_F(RunCursorTest, CalibrateIsOfferedByOptionAndCompensationCurve) {
    struct Case {
        const char* p21;
        int comp_curve;
        bool enabled;
    };
    for (const Case& c : {Case{"OFF", 1, false}, Case{"ON ", 0, false}, Case{"ON ", 1, true}}) {
        SCOPED_TRACE(std::string(c.p21) + std::to_string(c.comp_curve));
        set_option(21, c.p21);
        g_typedb.loaded.has_comp_curve[0][0] = static_cast<std::int16_t>(c.comp_curve);
        run([&](RunFrame3& f, RunView3&) {
            EXPECT_EQ(enabled(f, ID_CURSOR_CALIBRATE), c.enabled);
        });
    }
}

TEST_F(RunCursorTest, CalibrateAsksTheKeyCodeAndARefusalChangesNothing) {
    set_option(21, "ON ");
    g_settings.chain_on = 1;
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.co_curve[i] = 2560;
        g_typedb.loaded.curves.input_bak_a[0][i] =
            2600;  // within 3 dB: no question before the code
    }
    g_graph.display_select.ch_b = 1;
    // The lambda that answers for the key code captures nothing, so what it notes has to be
    // static. The -1 would remain if the question never came.
    static int ch_b_while_asked = -1;
    key_code_answer = 0;
    run([&](RunFrame3& f, RunView3&) {
        // Replaces the link to note the display choice at the moment of asking, which could not be
        // seen after the command has returned.
        g_graphcmd_links.ask_user_key_code = [](ui::Window*) {
            ch_b_while_asked = g_graph.display_select.ch_b;
            record("key code");
            return key_code_answer;
        };
        calls.clear();
        t::key(f, 'A');
        EXPECT_TRUE(called("key code"));
        // A refused code must stop the calibration before it writes to the log or touches either
        // curve.
        EXPECT_FALSE(called("change log 20"));
        EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], 2560);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], kData);
        EXPECT_EQ(ch_b_while_asked, 0);  // every curve shown while it runs
        EXPECT_EQ(g_graph.display_select.ch_b, 1);
    });
    // The hidden curve is back both after the refusal and after the window has closed.
    EXPECT_EQ(g_graph.display_select.ch_b, 1);
}

TEST_F(RunCursorTest, InvertSwapsTheGraphBackground) {
    run([&](RunFrame3& f, RunView3& v) {
        const ui::Point at = in_panel(0, 0.5);
        // The mask drops the alpha byte, so just the colour is compared. The same pixel is read in
        // both schemes, and the second one must be plain white.
        const QRgb dark = t::render(v).pixel(at.x, at.y + 3) & 0xFFFFFF;
        EXPECT_TRUE(f.command(ID_CURSOR_INVERT));
        EXPECT_EQ(g_settings.print_scheme, 1);
        const QRgb light = t::render(v).pixel(at.x, at.y + 3) & 0xFFFFFF;
        EXPECT_NE(dark, light);
        EXPECT_EQ(light, 0xFFFFFFu);
        // The command is a toggle, so a second call returns to the first scheme.
        EXPECT_TRUE(f.command(ID_CURSOR_INVERT));
        EXPECT_EQ(g_settings.print_scheme, 0);
    });
}

TEST_F(RunCursorTest, PrintStoresTheWindowImageAndPrintsOnePage) {
    const std::string pdf = (dir / "page.pdf").string();
    int dialogs = 0;
    // The hook stands in for the print dialog and sends the page to a PDF file, so no printer is
    // needed. It refers to local variables and must be taken out again before the test ends.
    ui::PrintDialogHook old =
        ui::set_print_dialog_hook([&](QPrinter& printer, ui::PrintInfo& info) {
            ++dialogs;
            EXPECT_EQ(info.max_page, 1);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
    // Control tells printing from the tone, which P alone switches.
    run([&](RunFrame3& f, RunView3&) { t::key(f, 'P', ui::kModControl); });
    ui::set_print_dialog_hook(old);
    EXPECT_EQ(dialogs, 1);
    const std::optional<std::string> image = sys::read_all("C:\\V7\\V7V_DSPL.$$$");
    ASSERT_TRUE(image);
    // A Windows bitmap file starts with these two letters.
    EXPECT_EQ(image->substr(0, 2), "BM");
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

// With values of 0 and 1, c2 set gives mode 1 whatever the others are; c2 clear gives mode 2 if
// ch_c and bl are both set, and otherwise 0. A value of 2 fits none of these, so the mode stays as
// it was.
TEST_F(RunCursorTest, DisplayModeFollowsTheHiddenCurves) {
    struct Case {
        int ch_c, current, bl, mode;
    };
    // Start from 1 so that "unchanged" shows.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 1, 1, 1}, Case{1, 0, 1, 2}, Case{1, 0, 0, 0},
                          Case{1, 1, 0, 1}, Case{2, 0, 0, 1}, Case{1, 0, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.ch_c) + std::to_string(c.current) + std::to_string(c.bl));
        run([&](RunFrame3&, RunView3& v) {
            // The function passed in makes the dialog's changes, and the mode is worked out after
            // it has run.
            v.select_display_closed(true, [] { g_graph.display_select.c2 = 1; });
            ASSERT_EQ(v.display_mode(), 1);
            v.select_display_closed(true, [&] {
                g_graph.display_select.ch_c = c.ch_c;
                g_graph.display_select.c2 = c.current;
                g_graph.display_select.bl = c.bl;
            });
            EXPECT_EQ(v.display_mode(), c.mode);
        });
    }
}

TEST_F(RunCursorTest, StatisticsCurvesFollowChAHideAndTheReferenceChoiceComesBack) {
    g_typedb.loaded.has_best_fit = 1;
    set_option(39, "AVE.");
    g_graph.display_select.ch_d = 1;
    run([&](RunFrame3&, RunView3& v) {
        auto& gv = g_graph.view;
        // Passing false switches the overlays on and the first letter of option 39 to U; passing
        // true switches them off and brings the former letter back.
        v.select_display_closed(false, [] { g_graph.display_select.ch_d = 0; });
        EXPECT_EQ(gv.show_overlays, 1);
        EXPECT_EQ(g_settings.global_settings[39][0], 'U');
        EXPECT_EQ(g_graph.display_select.ch_d, 0);
        v.select_display_closed(false, {});  // already on: no second switch
        EXPECT_EQ(gv.show_overlays, 1);
        // The A can return only if the repeated call above did not keep U as the choice to
        // restore.
        v.select_display_closed(true, {});
        EXPECT_EQ(gv.show_overlays, 0);
        EXPECT_EQ(g_settings.global_settings[39][0], 'A');
        // Leaves the overlays on, so that closing has something to put back.
        v.select_display_closed(false, {});
        EXPECT_EQ(g_settings.global_settings[39][0], 'U');
    });
    // Closing puts back what the window was opened with.
    EXPECT_EQ(g_settings.global_settings[39][0], 'A');
    EXPECT_EQ(g_graph.display_select.ch_d, 1);
}

TEST_F(RunCursorTest, SelectDisplayDialogChoosesTheCurvesWhileTheWindowIsOpen) {
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    g_typedb.loaded.setup.P_ON[0][0] = 1;  // the phase curve keeps panel B alive
    g_typedb.loaded.setup.P_CH[0][0] = 1;
    run([&](RunFrame3& f, RunView3&) {
        // The dialog is a second modal on top of the cursor window and needs its own driver, set
        // up before the command because the command does not return until the dialog is closed.
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Select Display");
            t::click(*m.dialog(), ids::select_display::kBoxes[kBoxChB]);
            t::click(*m.dialog(), ids::select_display::kBoxes[kBoxChAHide]);
            t::click(*m.dialog(), ids::select_display::kClose);
        });
        EXPECT_TRUE(f.command(ID_CURSOR_SELECT_DISPLAY));
        EXPECT_EQ(g_graph.display_select.ch_b, 1);
        // Ticking the channel A hide box has switched on the statistics curves, as the direct
        // calls do in the test before.
        EXPECT_EQ(g_graph.view.show_overlays, 1);
    });
    // The choice made in the dialog lasts no longer than the window.
    EXPECT_EQ(g_graph.display_select.ch_b, 0);
}

TEST_F(RunCursorTest, RendersTheGraphsWithTheTypeNameAndTheSpeedLabel) {
    run([&](RunFrame3& f, RunView3& v) {
        EXPECT_TRUE(f.command(ID_CURSOR_FAST));
        const QImage img = t::render(v);
        // With this variable set, the view and the whole frame are also saved as pictures to look
        // at; the check below runs either way.
        if (const char* out = std::getenv("Z950_CURSOR_PNG")) {
            img.save(out);
            t::render(f).save(QString::fromStdString(std::string(out) + ".frame.png"));
        }
        // "Fast cursor" lit: dark grey behind its letters.
        const int x = 11 * g_graph.char_width + 1;
        // The label has 11 letters, so an area 11 characters wide and one high is searched. A
        // single pixel of the grey is enough, which keeps the test independent of the letter
        // shapes.
        bool grey = false;
        for (int dx = 0; dx < 11 * g_graph.char_width; ++dx)
            for (int y = 1; y < 1 + g_graph.char_height; ++y)
                grey |= (img.pixel(x + dx, y) & 0xFFFFFF) == 0x3F3F3Fu;
        EXPECT_TRUE(grey);
    });
}

}  // namespace
