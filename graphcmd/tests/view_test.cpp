/*
 * Drives a real GraphCommandView inside a frame with simulated keys, clicks and wheel turns, and
 * checks the resulting cursor, selection and limits. Setting up the edit window gives it a size
 * and draws it before any input, because clicks are aimed at the panel rectangles in the global
 * view state. From there the input goes through the view's own handlers to the commands. The last
 * test calls calibrate() directly and looks at the display state from inside a callback.
 */
#include <memory>

#include "graphcmd/gui/graph_command_view.h"
#include "graphcmd/tests/fixture.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"

namespace {

// The Edit Mode graph window with the four channel panels of the typical
// type, 800 x 600.
class EditWindow : public GraphCmdTest {
  protected:
    void SetUp() override {
        GraphCmdTest::SetUp();
        auto owned = std::make_unique<graphcmd::GraphCommandView>(kEditView);
        // The frame takes ownership below, so the raw pointer is fetched before the move. It is
        // valid only as long as the frame keeps the view.
        view = owned.get();
        frame.set_view(std::move(owned));
        frame.widget()->resize(800, 600);
        frame.show(ui::kShowNormal);
        ui::testing::process_events();
        view->draw_now();
        // Stops the setup if the layout differs, since the tests index panels 0 to 3.
        ASSERT_EQ(g_graph.view.panel_count, 4);
    }
    // A client point inside panel i at `fraction` of its width.
    ui::Point in_panel(int i, double fraction) const {
        const GraphPanel& p = g_graph.view.panels[i];
        return {p.left + static_cast<int>((p.right - p.left) * fraction), (p.top + p.bottom) / 2};
    }
    static std::int16_t upper(int ch, int i) {
        return g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, ch) + i];
    }

    ui::Frame frame;
    graphcmd::GraphCommandView* view = nullptr;
};

TEST_F(EditWindow, KeysSendTheirCommands) {
    auto& gv = g_graph.view;
    gv.selected_curve = 1;
    gv.cursor_point = 100;
    ui::testing::key(*view, ui::VK_RIGHT);
    EXPECT_EQ(gv.cursor_point, 101);
    // Switches to fast steps, which stay on for the rest of the test: the cursor goes from 101 to
    // 91, and the limit moves by 80 instead of 8.
    ui::testing::key(*view, '0');
    ui::testing::key(*view, ui::VK_LEFT);
    EXPECT_EQ(gv.cursor_point, 91);
    ui::testing::key(*view, ui::VK_NUMPAD0 + 8);  // fast: 80 codes
    EXPECT_EQ(upper(0, 91), kUpper + 80);
    ui::testing::key(*view, ui::VK_UP);
    EXPECT_EQ(gv.selected_curve, 2);
    // Moves to the next panel and keeps the role of the selected curve.
    ui::testing::key(*view, ui::VK_ADD);
    EXPECT_EQ(gv.active_panel, 1);
    EXPECT_EQ(gv.selected_group, gv.panels[1].group);
    EXPECT_EQ(gv.selected_curve, 2);  // the lower limit of the next channel
}

TEST_F(EditWindow, ClicksLandOnThePanelAndPoint) {
    auto& gv = g_graph.view;
    gv.active_panel = 0;
    gv.selected_group = 0;
    gv.selected_curve = 3;
    // The right edge must map to the last point, 499, and the left edge to 0.
    const ui::Point far = in_panel(3, 1.0);
    ui::testing::click_at(*view, far.x, far.y);
    EXPECT_EQ(gv.active_panel, 3);
    EXPECT_EQ(gv.selected_group, gv.panels[3].group);
    EXPECT_EQ(gv.cursor_point, 499);
    // The click flag has to be used up by the panel change, or a later next-panel command would go
    // to the clicked panel again.
    EXPECT_EQ(gv.mouse_selected, 0);
    const ui::Point start = in_panel(3, 0.0);
    ui::testing::click_at(*view, start.x, start.y);
    EXPECT_EQ(gv.active_panel, 3);
    EXPECT_EQ(gv.cursor_point, 0);
    // Outside every panel nothing moves.
    ui::testing::click_at(*view, 1, 1);
    EXPECT_EQ(gv.cursor_point, 0);
}

TEST_F(EditWindow, WheelEditsByTheMarkingMode) {
    auto& gv = g_graph.view;
    gv.selected_group = 0;
    gv.active_panel = 0;
    gv.selected_curve = 1;
    gv.cursor_point = 50;
    const ui::Point at = in_panel(0, 0.5);
    ui::testing::wheel(*view, 120, at.x, at.y);  // mode 0: the curves cycle
    EXPECT_EQ(gv.selected_curve, 2);
    ui::testing::wheel(*view, -120, at.x, at.y);
    EXPECT_EQ(gv.selected_curve, 1);

    // Each double click moves on to the next marking mode, while the cursor stays at point 50.
    ui::testing::mouse(*view, ui::MouseEvent::DoubleClick, ui::kMouseLeft, at.x, at.y);
    EXPECT_EQ(gv.part_mark_mode, 1);
    ui::testing::wheel(*view, 120, at.x, at.y);  // whole curve up
    // Both ends are checked because this mode moves the whole curve.
    EXPECT_EQ(upper(0, 0), kUpper + 8);
    EXPECT_EQ(upper(0, 499), kUpper + 8);

    // A marked point: the part between it and the cursor.
    const ui::Point mark = in_panel(0, 0.0);
    ui::testing::click_at(*view, mark.x, mark.y, ui::kMouseRight);
    EXPECT_EQ(gv.part_mark_point, 0);
    ui::testing::wheel(*view, -120, at.x, at.y);
    // The part from 0 to 50 drops by 8, back to its first value, while point 499 keeps the 8
    // gained before.
    EXPECT_EQ(upper(0, 0), kUpper);
    EXPECT_EQ(upper(0, 50), kUpper);
    EXPECT_EQ(upper(0, 499), kUpper + 8);
    // A second right click on the marked point removes the mark.
    ui::testing::click_at(*view, mark.x, mark.y, ui::kMouseRight);
    EXPECT_EQ(gv.part_mark_point, -1);

    // Mode 2: the point at the cursor.
    ui::testing::mouse(*view, ui::MouseEvent::DoubleClick, ui::kMouseLeft, at.x, at.y);
    ui::testing::wheel(*view, 120, at.x, at.y);
    EXPECT_EQ(upper(0, 50), kUpper + 8);
    // Point 51 lay just outside the marked part and still has the 8 from the whole curve move, so
    // it equals point 50 again after this step.
    EXPECT_EQ(upper(0, 51), kUpper + 8);  // unchanged by this step
    EXPECT_EQ(gv.redraw_kind, 0);
}

}  // namespace

namespace {

class RunCursorWindow : public GraphCmdTest {};

TEST_F(RunCursorWindow, CalibrateShowsEveryCurveWhileItRuns) {
    ui::Frame frame;
    auto owned = std::make_unique<graphcmd::GraphCommandView>(kRunCursorView);
    graphcmd::GraphCommandView* view = owned.get();
    frame.set_view(std::move(owned));
    frame.widget()->resize(640, 480);
    frame.show(ui::kShowNormal);
    ui::testing::process_events();
    set_option(21, "ON ");
    g_settings.chain_on = 1;
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    // Starts at -1 so that the check for 0 also fails if the callback is never reached.
    static int hidden_during = -1;
    g_graphcmd_links.ask_user_key_code = [](ui::Window*) {
        hidden_during = g_graph.display_select.ch_b;
        return 0;  // refused: nothing is stored
    };
    // Channel B is hidden beforehand. It must be shown during the callback and hidden again
    // afterwards, even though the key is refused.
    g_graph.display_select.ch_b = 1;
    view->calibrate();
    EXPECT_EQ(hidden_during, 0);
    EXPECT_EQ(g_graph.display_select.ch_b, 1);
}

}  // namespace
