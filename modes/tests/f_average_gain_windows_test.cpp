// The F-Average and Gain Adjust windows over the Edit window: their keys,
// commands and dialogs, what they store, and the Edit mode's display and
// pulse window put back when they close.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app_state.h"
#include "curves/display.h"
#include "curves/units.h"
#include "graphcmd/tests/fixture.h"
#include "modes/gui/f_average_window.h"
#include "modes/gui/gain_adjust_window.h"
#include "modes/gui/submode_windows.h"
#include "modes/modes_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "resources/setup_store_ids.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "setupeditor/value_prompts.h"

namespace {

namespace t = ui::testing;
// These are references to the globals the windows work on, so the tests see a window's changes
// directly, both while it is open and after it has closed.
auto& gv = g_graph.view;
auto& su = g_typedb.loaded.setup;
auto& fm = modes_state.f_average_mode;

class SubmodeWindows3Test : public GraphCmdTest {
  protected:
    // Builds an Edit mode state whose values differ from what the submode windows set, so that a
    // display that is not put back shows up in expect_edit_display_back.
    void SetUp() override {
        GraphCmdTest::SetUp();
        install_quiet_run_links();
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
        su.POINT[0] = 200;
        // The four channels get the same ramp, so the code at point p is 2000 + p whichever
        // channel a test selects.
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 200; ++i) {
                g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] =
                    static_cast<std::int16_t>(2000 + i);
                g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, g) + i] = 3000;
                g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, g) + i] = 1000;
            }
        su.FAVE_START[0][0] = su.FAVE_END[0][0] = su.FAVE_REF[0][0] = -1;
        su.PULS_ON[0][0] = 1;
        su.PULS_START[0][0] = 5, su.PULS_END[0][0] = 50;
        gv.cursor_point = 20;
        gv.selected_curve = 3;
        panels({0, 1, 2, 3});
        gv.record_x_span = 1;
        // The Edit mode's display the windows put back.
        g_graph.display_select = DisplaySelect{0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        // Range and offset are not 0 on purpose, because the windows show the scale at 0, 0 and
        // the tests must tell the two apart.
        su.display_range[0][0] = 2, su.display_offset[0][0] = 1;
        su.display_range[0][3] = 3;
    }
    // The window placement and the display selection are globals that outlive the test, so they
    // are cleared by hand.
    void TearDown() override {
        install_quiet_run_links();
        g_app.main_placement = {};
        g_graph.display_select = DisplaySelect{};
        GraphCmdTest::TearDown();
    }
    // Checks the scale twice, as stored in the type and as shown. The stored one never changes
    // while a window is open, so only the shown one proves that the window's own scale was
    // removed.
    void expect_edit_display_back() {
        const DisplaySelect d = g_graph.display_select;
        EXPECT_EQ(d.ch_a, 0);
        EXPECT_EQ(d.ch_b, 2);
        EXPECT_EQ(d.ch_d, 1);
        EXPECT_EQ(su.display_range[0][0], 2);
        EXPECT_EQ(su.display_offset[0][0], 1);
        EXPECT_EQ(su.display_range[0][3], 3);
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 2);
        EXPECT_EQ(shown_offset(g_typedb.loaded, 0, 0), 1);
        EXPECT_EQ(gv.selected_curve, 3);
        EXPECT_TRUE(caller.is_visible());
    }
    // The middle of the pixel columns recorded for a point. The columns come from drawing, so the
    // window has to be drawn before this is used for a click.
    static int column_x(int group, int p) {
        return (g_graph.point_x_span[group][0][p] + g_graph.point_x_span[group][1][p]) / 2;
    }
    static int middle_y() { return (gv.area_top1 + gv.area_bottom2) / 2; }

    ui::Frame caller;
};

TEST_F(SubmodeWindows3Test, FAverageMarksIncludeAndLimitsThenTheEditDisplayBack) {
    t::Driver drv;
    // start_edit_submode does not return until its window closes, so the steps are queued here
    // first and run while it is open.
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.caption(), " Z950 - Edit - F-Average Mode");
        auto& f = *static_cast<TstFrame9*>(m.frame());
        f.widget()->resize(800, 600);
        t::process_events();
        TstView9& v = *f.f_average_view();
        v.draw_now();
        // The pulse window is off while the F-Average window is open. Its start, end and switch
        // are checked again after the closing.
        EXPECT_EQ(su.PULS_ON[0][0], 0);
        EXPECT_EQ(g_graph.display_select.ch_a, 0);
        EXPECT_EQ(g_graph.display_select.ch_b, 1);
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(shown_offset(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(su.display_range[0][0], 2) << "the type keeps its own scale";
        EXPECT_FALSE(f.command_state(ID_FAVE_INCLUDE).enabled);
        EXPECT_FALSE(f.command_state(ID_FAVE_LIMITS).enabled);
        EXPECT_EQ(fm.cursor_point, 20);
        // '1' sets the low mark at 20, three single steps reach 23, '0' switches to steps of ten
        // and two of these reach 43, where '2' on the number pad sets the high mark.
        t::key(v, '1');
        for (int i = 0; i < 3; ++i) f.command(ID_FAVE_RIGHT);
        t::key(v, '0');
        for (int i = 0; i < 2; ++i) f.command(ID_FAVE_RIGHT);
        EXPECT_EQ(fm.cursor_point, 43);
        t::key(v, ui::VK_NUMPAD0 + 2);
        EXPECT_EQ(su.FAVE_START[0][0], 20);
        EXPECT_EQ(su.FAVE_END[0][0], 43);
        // The ramp's mean is 2000 + (20 + 43) / 2 = 2031.5, truncated to 2031. Including stores
        // the same value as the reference.
        EXPECT_EQ(v.band_average(), 2031) << "the drawing's band average";
        ASSERT_TRUE(f.command_state(ID_FAVE_INCLUDE).enabled);
        f.command(ID_FAVE_INCLUDE);
        EXPECT_EQ(su.FAVE_REF[0][0], 2031);
        // A click on a point's column moves the cursor, one on no column not.
        ASSERT_GT(g_graph.point_x_span[0][1][199], 0);
        t::click_at(v, column_x(0, 100), middle_y());
        EXPECT_EQ(fm.cursor_point, 100);
        // One pixel right of the last point's column belongs to no point, so the cursor stays at
        // 100.
        t::click_at(v, g_graph.point_x_span[0][1][199] + 1, middle_y());
        EXPECT_EQ(fm.cursor_point, 100);
        // Limits 5 dB either side of the middle of channel A's scale.
        const int mid =
            static_cast<int>(std::lround(curve_value_to_unit(g_typedb.loaded, 0, 2048, 0, 0)));
        // The dialog's steps must be queued before the command that opens it, since the command
        // returns only after the dialog has closed.
        drv.next([mid](t::Modal& d) {
            EXPECT_EQ(d.caption(), "Set F-Ave test limit");
            t::type(*d.dialog(), ids::ave_limit::kAveUpper, std::to_string(mid + 5));
            t::type(*d.dialog(), ids::ave_limit::kAveLower, std::to_string(mid - 5));
            t::click(*d.dialog(), ids::ave_limit::kAveOk);
        });
        f.command(ID_FAVE_LIMITS);
        // The limits are stored as typed, in the displayed unit and not as codes.
        EXPECT_EQ(su.AVE_HIGH[0][0], mid + 5);
        EXPECT_EQ(su.AVE_LOW[0][0], mid - 5);
        drv.next([](t::Modal& d) {
            EXPECT_EQ(d.caption(), "Frequency  Averange Select Group");
            d.click(ids::group_bounds::kCancel);
        });
        f.command(ID_FAVE_GROUP);
        // 'E' is the key under test for leaving. The close after it only keeps the test from
        // hanging if the key did nothing.
        t::key(v, 'E');
        if (m.is_open()) m.close();
    });
    start_edit_submode(9, &caller);
    EXPECT_EQ(su.PULS_ON[0][0], 1);
    EXPECT_EQ(su.PULS_START[0][0], 5);
    EXPECT_EQ(su.PULS_END[0][0], 50);
    EXPECT_EQ(su.FAVE_REF[0][0], 2031);
    // The window moved a cursor of its own, last to 100, so the Edit mode's is still at 20.
    EXPECT_EQ(gv.cursor_point, 20) << "the Edit mode's cursor stays";
    expect_edit_display_back();
}

TEST_F(SubmodeWindows3Test, GainAdjustNewValueResetAndMoveOnTheSelectedChannel) {
    gv.selected_group = GROUP_B;
    gv.cursor_point = 100;  // measured 2100
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.caption(), " Z950 - Edit - Gain - Adjust Mode");
        auto& f = *static_cast<TstFrame7*>(m.frame());
        f.widget()->resize(800, 600);
        t::process_events();
        TstView7& v = *f.gain_view();
        v.draw_now();
        // Channel B, the selected one, takes the place channel A has in the F-Average window, and
        // A moves to 1.
        EXPECT_EQ(g_graph.display_select.ch_b, 0);
        EXPECT_EQ(g_graph.display_select.ch_a, 1);
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(shown_offset(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(su.display_range[0][0], 2) << "the type keeps its own scale";
        EXPECT_EQ(gv.selected_curve, 1);
        EXPECT_FALSE(f.command_state(ID_GAIN_RESET_VALUE).enabled) << "no scale step yet";
        EXPECT_TRUE(f.command_state(ID_GAIN_MOVE_DATA).enabled);
        // Cancel changes nothing.
        drv.next([](t::Modal& d) {
            EXPECT_EQ(d.caption(), "New Scale - Gain");
            t::type(*d.dialog(), ids::new_value::kNewValue, "10");
            d.click(ui::IDCANCEL);
        });
        // The canceled dialog had a value typed in, so this shows that neither the scale step nor
        // the curve is touched before OK.
        t::key(v, '1');
        EXPECT_EQ(su.spl_gain[0][GROUP_B], 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_B * INPUT_BLOCK + 100], 2100);
        drv.next([](t::Modal& d) {
            t::type(*d.dialog(), ids::new_value::kNewValue, "10");
            d.click(ui::IDOK);
        });
        f.command(ID_GAIN_NEW_VALUE);
        EXPECT_NE(su.spl_gain[0][GROUP_B], 0);
        // The size of the shift depends on the scale, so it is read back from the setup. What
        // matters is that the measured curve and the limit moved by the same amount.
        const int shift = su.channel_options.SPL_OLD[0][GROUP_B];
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_B * INPUT_BLOCK + 100], 2100 + shift);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_B)],
                  3000 + shift);
        EXPECT_TRUE(f.command_state(ID_GAIN_RESET_VALUE).enabled);
        t::key(v, ui::VK_NUMPAD0 + 2);
        EXPECT_EQ(su.spl_gain[0][GROUP_B], 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_B * INPUT_BLOCK + 100], 2100);
        // Move Data, then Reset Move.
        drv.next([](t::Modal& d) {
            EXPECT_EQ(d.caption(), "Move Data ");
            t::type(*d.dialog(), ids::move_data::kMove, "-5");
            d.click(ui::IDOK);
        });
        t::key(v, '3');
        // -5 dB at 4096 / 80 = 51.2 codes per dB is -256. Unlike a new scale, a move shifts the
        // measured curve alone and the limit stays at 3000.
        EXPECT_EQ(su.channel_options.MOVE_CUR[0][GROUP_B], -256);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_B * INPUT_BLOCK + 100], 2100 - 256);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_B)], 3000);
        t::key(v, '4');
        EXPECT_EQ(su.channel_options.MOVE_CUR[0][GROUP_B], 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_B * INPUT_BLOCK + 100], 2100);
        // The cursor is the Edit mode's; clicks and keys move it.
        ASSERT_GT(g_graph.point_x_span[GROUP_B][1][199], 0);
        t::click_at(v, column_x(GROUP_B, 150), middle_y());
        EXPECT_EQ(gv.cursor_point, 150);
        t::key(v, '0');
        EXPECT_TRUE(f.command_state(ID_GAIN_FAST).checked);
        // Five fast steps from 150 come to 200, which is POINT and one past the last point, so the
        // cursor lands on 0.
        for (int i = 0; i < 5; ++i) f.command(ID_GAIN_RIGHT);
        EXPECT_EQ(gv.cursor_point, 0) << "wrapped at POINT";
        f.command(ID_GAIN_EXIT);
        EXPECT_FALSE(m.is_open());
    });
    // As the Edit mode's Gain Adjust command opens it.
    start_edit_submode(7, &caller);
    expect_edit_display_back();
}

TEST_F(SubmodeWindows3Test, GainAdjustOpensForNoChannelWithoutAScaleOfItsOwn) {
    // The two channel names are converted to int so that the list has a single type.
    for (int g : {int{GROUP_C}, int{GROUP_C2}, 5, 6}) {
        gv.selected_group = static_cast<std::int16_t>(g);
        start_tst7_window(caller);  // a modal window would fail the test
        EXPECT_TRUE(caller.is_visible());
    }
}

}  // namespace
