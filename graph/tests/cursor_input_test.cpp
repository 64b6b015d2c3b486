/*
 * Feeds made-up mouse and key events to the graph cursor input and compares the callbacks it
 * makes, written down as one line of text, with an expected line. Results arrive in two ways: as
 * calls on the recorder, and as fields of the shared view state, which the input changes itself.
 * The mouse and key tables build a new input and recorder for each row. The table of zoom and
 * speed items instead runs one object through its rows in order, so there a row depends on those
 * before it. The last test checks plain lookups of codes and digits.
 */
#include "graph/cursor_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graph/graph_state.h"
#include "settings/tests/settings_fixture.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

namespace {

using graph::GraphCursorInput;
using graph::GraphKey;
using graph::MarkRequest;
using graph::PointerEvent;

// A reference to global state, which is why the captureless lambdas in the tables can change the
// view.
auto& gv = g_graph.view;

// Writes down what the machine asks for.
class Recorder : public graph::CursorTarget {
  public:
    // One word per callback, in call order with single spaces between, so a missing, extra or
    // reordered call changes the text.
    std::string log;

    void next_panel() override { add("panel"); }
    // Reads the point at the time of the call, so "moved3" also shows that the input stored the
    // new cursor point before it called back.
    void cursor_moved() override { add("moved" + std::to_string(gv.cursor_point)); }
    void next_curve() override { add("curve+"); }
    void previous_curve() override { add("curve-"); }
    void toggle_fast() override { add("fast"); }
    void zoom_in() override { add("zoom+"); }
    void zoom_out() override { add("zoom-"); }
    void cursor_left() override { add("left"); }
    void cursor_right() override { add("right"); }
    void mark(MarkRequest r) override {
        // Looked up by the numeric value of the request, so the order must match the enumerators
        // of MarkRequest, and a request added there needs a name here or the lookup runs past the
        // array.
        static const char* const kNames[] = {"changed", "set",   "move+",   "move-",
                                             "part+",   "part-", "points+", "points-"};
        add(std::string("mark:") + kNames[static_cast<int>(r)]);
    }
    void line_toggle() override { add("line"); }
    // The last two arguments are dropped, so no test here checks them.
    void limit_point(int point, int panel, int, int) override {
        add("limit" + std::to_string(point) + "@" + std::to_string(panel));
    }
    void submode_click(int panel, int x) override {
        add("click" + std::to_string(panel) + "@" + std::to_string(x));
    }

  private:
    void add(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
};

// Two panels side by side, channel A at x 0..99 and B at 100..199, ten
// points each in columns of 8 pixels with 2 between; the enlarged plot
// area spans both.
class CursorInputTest : public TypeDbState {
  protected:
    // Runs before each test and again before each row of the mouse table, so a view field that a
    // row changes must be set here to keep rows independent.
    void SetUp() override {
        TypeDbState::SetUp();
        g_typedb.loaded.setup.POINT[0] = 10;
        gv.panel_count = 2;
        for (int i = 0; i < 2; ++i) {
            gv.panels[i].group = static_cast<std::int16_t>(i);
            gv.panels[i].left = static_cast<std::int16_t>(100 * i);
            gv.panels[i].right = static_cast<std::int16_t>(100 * i + 99);
            gv.panels[i].top = 0;
            gv.panels[i].bottom = 100;
            for (int p = 0; p < 10; ++p) {
                // Index 0 holds the left edge of a column and index 1 the right edge. Point 3 of
                // panel 0 covers x 30..37, so x 35 hits it and x 38 falls in the gap; point 5 of
                // panel 1 covers 150..157, so x 152 hits it.
                g_graph.point_x_span[i][0][p] = static_cast<std::int16_t>(100 * i + 10 * p);
                g_graph.point_x_span[i][1][p] = static_cast<std::int16_t>(100 * i + 10 * p + 7);
            }
        }
        gv.area_left1 = 0;
        gv.area_right2 = 199;
        gv.area_top1 = 0;
        gv.area_bottom2 = 100;
        gv.cursor_point = 0;
        gv.part_mark_mode = 0;
        gv.part_mark_point = -1;
        gv.line_start_mark = -1;
        gv.single_panel = 0;
    }
};

// The default flags of -1 mean that the pressed button is also reported as held. Passing 0 gives a
// press whose held flag is missing. The default y of 50 lies inside the panels, which end at 100,
// so 150 is a click outside.
PointerEvent press(int x, int y = 50, int button = PointerEvent::kLeft, int flags = -1) {
    return {PointerEvent::Down, button, flags < 0 ? button : flags, x, y, 0};
}
// The held flags are 0 because the button is already up when the release arrives.
PointerEvent release(int x, int y = 50) {
    return {PointerEvent::Up, PointerEvent::kLeft, 0, x, y, 0};
}
PointerEvent double_click(int x, int button = PointerEvent::kLeft) {
    return {PointerEvent::DoubleClick, button, button, x, 50, 0};
}
// The default x lies on point 3 of panel 0, yet the rows expect no cursor move from the wheel.
PointerEvent wheel(int delta, int x = 35) {
    return {PointerEvent::Wheel, 0, 0, x, 50, delta};
}

// The wheel step is the sum of deltas that makes one curve step: with 60, two turns of 30 give one
// step; with 240, two turns of 120 do.
GraphCursorInput::Rules panels(int wheel_step = 60) {
    GraphCursorInput::Rules r;
    r.wheel_step = wheel_step;
    return r;
}
GraphCursorInput::Rules edit() {
    GraphCursorInput::Rules r;
    r.marks = true;
    return r;
}
// Clicks go to one channel's panel instead of moving the cursor. With gain_like set, a press
// counts without its held flag and the middle double click no longer toggles the fast cursor.
GraphCursorInput::Rules submode(int group, bool gain_like = false) {
    GraphCursorInput::Rules r;
    r.panels = false;
    r.group = group;
    r.left_needs_flag = !gain_like;
    r.middle_toggles = !gain_like;
    return r;
}

// The before function runs after the state is reset and ahead of the events. The log and the last
// three numbers are what must be found once all events are done.
struct MouseCase {
    const char* name;
    GraphCursorInput::Rules rules;
    std::function<void()> before;
    std::vector<PointerEvent> events;
    const char* log;
    int cursor, mark_mode, mark_point;
};

// In the wheel row, 30 + 30 reaches 60 and steps up, -60 steps down, and -120 steps down once
// only, not twice. While parts are marked in edit mode there is no such sum: 30 and -30 each act
// at once, on the curve until a part mark is set and on the part afterwards. Three double clicks
// lead the mark mode back to 0.
TEST_F(CursorInputTest, MouseEventsMoveCursorAndMarks) {
    auto none = [] {};
    const MouseCase cases[] = {
        {"a click on a column moves the cursor", panels(), none, {press(35)}, "moved3", 3, 0, -1},
        {"a click between columns changes panel only",
         panels(),
         none,
         {press(38)},
         "panel",
         0,
         0,
         -1},
        {"a click in another panel moves there and selects it",
         panels(),
         none,
         {press(35), press(152)},
         "moved3 moved5 panel",
         5,
         0,
         -1},
        {"a click outside the panels does nothing", panels(), none, {press(35, 150)}, "", 0, 0, -1},
        {"a press without the left button held does nothing",
         panels(),
         none,
         {press(35, 50, PointerEvent::kLeft, 0)},
         "",
         0,
         0,
         -1},
        {"the enlarged panel takes clicks anywhere in the plot area",
         panels(),
         [] { gv.single_panel = 2; },
         {press(35), press(152)},
         "panel moved5",
         5,
         0,
         -1},
        {"the wheel steps curves at the step's sum",
         panels(),
         none,
         {wheel(30), wheel(30), wheel(-60), wheel(-120)},
         "curve+ curve- curve-",
         0,
         0,
         -1},
        {"the Utility's wheel step",
         panels(240),
         none,
         {wheel(120), wheel(120)},
         "curve+",
         0,
         0,
         -1},
        {"no wheel steps while parts are marked",
         panels(),
         [] { gv.part_mark_mode = 1; },
         {wheel(120)},
         "",
         0,
         1,
         -1},
        {"a middle double click toggles the fast cursor",
         panels(),
         none,
         {double_click(35, PointerEvent::kMiddle)},
         "fast",
         0,
         0,
         -1},
        {"a left double click marks nothing without marks",
         panels(),
         none,
         {double_click(35)},
         "",
         0,
         0,
         -1},
        // Edit marks.
        {"double clicks cycle the mark mode",
         edit(),
         none,
         {double_click(35), double_click(35), double_click(35)},
         "mark:changed mark:changed mark:changed",
         0,
         0,
         -1},
        {"a right press sets then clears the part mark",
         edit(),
         [] { gv.part_mark_mode = 1; },
         {press(45, 50, PointerEvent::kRight), press(45, 50, PointerEvent::kRight)},
         "mark:set mark:changed",
         0,
         1,
         -1},
        {"a right press between columns marks nothing",
         edit(),
         [] { gv.part_mark_mode = 1; },
         {press(48, 50, PointerEvent::kRight)},
         "",
         0,
         1,
         -1},
        {"a right press ends line mode",
         edit(),
         [] { gv.part_mark_mode = 2; },
         {press(45, 50, PointerEvent::kRight)},
         "mark:changed",
         0,
         0,
         -1},
        {"the wheel moves the curve or the marked part",
         edit(),
         [] { gv.part_mark_mode = 1; },
         {wheel(30), wheel(-30), press(45, 50, PointerEvent::kRight), wheel(120)},
         "mark:move+ mark:move- mark:set mark:part+",
         0,
         1,
         4},
        {"the wheel moves points in line mode",
         edit(),
         [] { gv.part_mark_mode = 2; },
         {wheel(-30)},
         "mark:points-",
         0,
         2,
         -1},
        {"a drag starts the line, the release ends it on a column",
         edit(),
         [] { gv.part_mark_mode = 2; },
         {{PointerEvent::Move, 0, PointerEvent::kLeft, 35, 50, 0}},
         "line",
         0,
         2,
         -1},
        {"the release writes the limit point",
         edit(),
         [] {
             gv.part_mark_mode = 2;
             // Anything but -1 means that a line has been started. The release at x 38 hits no
             // column and logs nothing; the one at x 172 falls in 170..177, point 7 of panel 1, so
             // it reports the limit and then ends the line.
             gv.line_start_mark = 1;
             gv.mouse_panel = 1;  // the columns are the clicked panel's
         },
         {release(38), release(172)},
         "limit7@1 line",
         7,
         2,
         -1},
        // Sub-mode windows.
        {"a sub-mode click on its channel's panel",
         submode(1),
         none,
         {press(152)},
         "click1@152",
         0,
         0,
         -1},
        {"a sub-mode ignores the other channels", submode(3), none, {press(152)}, "", 0, 0, -1},
        {"a sub-mode click outside the plot area",
         submode(1),
         none,
         {press(152, 150)},
         "",
         0,
         0,
         -1},
        {"a sub-mode middle double click",
         submode(1),
         none,
         {double_click(35, PointerEvent::kMiddle)},
         "fast",
         0,
         0,
         -1},
        {"Gain Adjust takes a press without the held flag, no double click",
         submode(0, true),
         none,
         {press(35, 50, PointerEvent::kLeft, 0), double_click(35, PointerEvent::kMiddle)},
         "click0@35",
         0,
         0,
         -1},
    };
    for (const MouseCase& c : cases) {
        // The framework has called this once already; calling it again gives each row the same
        // starting view.
        SetUp();
        c.before();
        // A new input per row, so a wheel sum left by one row can't complete a step in the next.
        GraphCursorInput input(c.rules);
        Recorder r;
        for (const PointerEvent& e : c.events) input.mouse(g_typedb.loaded, e, r);
        EXPECT_EQ(r.log, c.log) << c.name;
        EXPECT_EQ(gv.cursor_point, c.cursor) << c.name;
        EXPECT_EQ(gv.part_mark_mode, c.mark_mode) << c.name;
        EXPECT_EQ(gv.part_mark_point, c.mark_point) << c.name;
        // Checked after the whole event list, so the flag must be back at 0 even in rows whose
        // last event is a click.
        EXPECT_EQ(gv.mouse_selected, 0) << c.name << ": a click's selection lasts the click";
    }
}

// A turn of 30 is half a step and stays in the sum. The click drops it, so another 30 afterwards
// would not complete a step of 60.
TEST_F(CursorInputTest, AClickClearsTheWheelSum) {
    GraphCursorInput input(panels());
    Recorder r;
    input.mouse(g_typedb.loaded, wheel(30), r);
    EXPECT_EQ(input.wheel_sum(), 30);
    input.mouse(g_typedb.loaded, press(35), r);
    EXPECT_EQ(input.wheel_sum(), 0);
    EXPECT_EQ(gv.mouse_panel, 0);
}

TEST_F(CursorInputTest, KeysByName) {
    struct KeyCase {
        const char* name;
        GraphCursorInput::Rules rules;
        int single_panel;
        GraphKey key;
        // Checked apart from the log, because a key can be taken and still do nothing: PageUp on
        // the enlarged panel returns true with an empty log. False leaves the key to the window.
        bool taken;
        const char* log;
    };
    GraphCursorInput::Rules ungated = panels();
    // Lets PageUp ask for a zoom even while one panel is enlarged, where the default rules swallow
    // the key.
    ungated.page_up_needs_all_panels = false;
    const KeyCase cases[] = {
        {"PageUp zooms in", panels(), 0, GraphKey::PageUp, true, "zoom+"},
        {"PageUp on the enlarged panel", panels(), 1, GraphKey::PageUp, true, ""},
        {"the Utility's PageUp", ungated, 1, GraphKey::PageUp, true, "zoom+"},
        {"held PageDown zooms out", panels(), 1, GraphKey::HeldPageDown, true, "zoom-"},
        {"Up", panels(), 0, GraphKey::Up, true, "curve+"},
        {"Down", panels(), 0, GraphKey::Down, true, "curve-"},
        {"Plus", panels(), 0, GraphKey::Plus, true, "panel"},
        {"0", panels(), 0, GraphKey::Digit0, true, "fast"},
        {"held Left", panels(), 0, GraphKey::HeldLeft, true, "left"},
        {"held Right", submode(0), 0, GraphKey::HeldRight, true, "right"},
        {"a sub-mode's 0", submode(0), 0, GraphKey::Digit0, true, "fast"},
        {"a sub-mode has no zoom", submode(0), 0, GraphKey::PageUp, false, ""},
        {"other digits are the window's", panels(), 0, GraphKey::Digit1, false, ""},
        {"so are the letters", panels(), 0, GraphKey::HeldP, false, ""},
        {"no key", panels(), 0, GraphKey::None, false, ""},
    };
    for (const KeyCase& c : cases) {
        // The one view field that the rows vary. The recorder only reads the view, so its
        // callbacks carry nothing over to the next row.
        gv.single_panel = static_cast<std::int16_t>(c.single_panel);
        GraphCursorInput input(c.rules);
        Recorder r;
        EXPECT_EQ(input.key(c.key, r), c.taken) << c.name;
        EXPECT_EQ(r.log, c.log) << c.name;
    }
}

// The zoom and speed items after each command of one window's life.
TEST(ZoomSpeedItems, FollowTheCommands) {
    using Items = graph::ZoomSpeedItems;
    // The four numbers are the item states expected after the command. Fast and normal are
    // opposites throughout, as are the two zoom items, except that both are 0 when there is a
    // single panel.
    struct Step {
        const char* name;
        std::function<bool(Items&)> command;  // true: the command is sent
        bool sent;
        int zoom_in, zoom_out, fast, normal;
    };
    // The inner lambda copies the arguments, since it runs in the loop below, long after this
    // outer call has returned. It returns false because opening sends no command.
    auto open = [](int panels, bool fast) {
        return [=](Items& i) {
            i.open(panels, fast);
            return false;
        };
    };
    // The one command whose own result is checked: with an enlarged panel it returns false and
    // leaves the items alone.
    auto zoom_in = [](int single_panel) {
        return [=](Items& i) { return i.take_zoom_in(single_panel); };
    };
    auto zoomed_out = [](Items& i) {
        i.zoomed_out();
        return false;
    };
    auto speed = [](bool fast) {
        return [=](Items& i) {
            i.set_speed(fast);
            return false;
        };
    };
    auto toggle = [](Items& i) {
        i.toggle_speed();
        return false;
    };
    // The order of the rows matters. Zoom In, for example, needs the two-panel opening before it,
    // and the first toggle starts from the normal cursor. Setting Fast twice keeps the same state,
    // where toggling twice returns to the start.
    const Step steps[] = {
        {"one panel: nothing to zoom", open(1, false), false, 0, 0, 1, 0},
        {"opened on the fast cursor", open(2, true), false, 1, 0, 0, 1},
        {"opened normal", open(2, false), false, 1, 0, 1, 0},
        {"Zoom In", zoom_in(0), true, 0, 1, 1, 0},
        {"Zoom In on the enlarged panel", zoom_in(1), false, 0, 1, 1, 0},
        {"Zoom Out", zoomed_out, false, 1, 0, 1, 0},
        {"key 0", toggle, false, 1, 0, 0, 1},
        {"key 0 again", toggle, false, 1, 0, 1, 0},
        {"Fast", speed(true), false, 1, 0, 0, 1},
        {"Fast again", speed(true), false, 1, 0, 0, 1},
        {"Normal", speed(false), false, 1, 0, 1, 0},
    };
    // One object for the whole table, unlike the mouse and key tests, so that state carries from
    // row to row.
    Items items;
    for (const Step& s : steps) {
        EXPECT_EQ(s.command(items), s.sent) << s.name;
        EXPECT_EQ(items.zoom_in, s.zoom_in) << s.name;
        EXPECT_EQ(items.zoom_out, s.zoom_out) << s.name;
        EXPECT_EQ(items.fast, s.fast) << s.name;
        EXPECT_EQ(items.normal, s.normal) << s.name;
    }
}

TEST(GraphKeys, HeldCodesAndDigits) {
    EXPECT_EQ(graph::held_graph_key(75), GraphKey::HeldLeft);
    EXPECT_EQ(graph::held_graph_key(77), GraphKey::HeldRight);
    EXPECT_EQ(graph::held_graph_key(51), GraphKey::HeldPageDown);
    EXPECT_EQ(graph::held_graph_key(119), GraphKey::CtrlHome);
    EXPECT_EQ(graph::held_graph_key(73), GraphKey::CtrlLeft);
    // Code 0 gives None, which the key table shows is not taken.
    EXPECT_EQ(graph::held_graph_key(0), GraphKey::None);
    EXPECT_EQ(graph::digit_of(GraphKey::Digit0), 0);
    EXPECT_EQ(graph::digit_of(GraphKey::Digit9), 9);
    // Keys that are not digits give -1, because 0 is the answer for Digit0.
    EXPECT_EQ(graph::digit_of(GraphKey::Plus), -1);
    EXPECT_EQ(graph::digit_of(GraphKey::HeldLeft), -1);
}

}  // namespace
