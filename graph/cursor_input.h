#pragma once
// Keys and mouse of the graph windows as one state machine over
// g_graph.view: which panel a click takes, where the cursor goes, the
// part marks of the Edit window and the wheel's curve steps. The window
// carries out what it is asked through a CursorTarget; nothing here draws.

struct LoadedType;

namespace graph {

// Keys by name. A key press is read twice: the key itself, then (when the
// window takes none of those) the held-key poll.
enum class GraphKey {
    None,
    PageUp,
    Up,
    Down,
    Plus,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    // Held keys.
    HeldLeft,
    HeldRight,
    HeldPageDown,
    HeldP,
    HeldH,
    HeldW,
    HeldG,
    HeldR,
    HeldT,
    HeldS,
    HeldC,
    CtrlLeft,
    CtrlRight,
    CtrlEnd,
    CtrlPageDown,
    CtrlHome,
};

// 0..9 for a digit key, -1 for any other.
int digit_of(GraphKey k);
// The key of a held-key poll code (0: none held).
GraphKey held_graph_key(int held_code);

struct PointerEvent {
    enum Kind { Down, Up, DoubleClick, Move, Wheel };
    static constexpr int kLeft = 0x01, kRight = 0x02, kMiddle = 0x10;
    Kind kind = Move;
    int button = 0;
    int flags = 0;  // buttons held
    int x = 0, y = 0;
    int wheel_delta = 0;
};

// The Edit window's mark requests.
enum class MarkRequest { Changed, Set, MoveUp, MoveDown, PartUp, PartDown, PointsUp, PointsDown };

// What the window does when asked.
class CursorTarget {
  public:
    virtual ~CursorTarget() = default;
    // Panel i takes the client point. Default: the panel's rectangle, or
    // the plot area of the enlarged panel alone.
    virtual bool panel_hit(int i, int x, int y) const;
    // The point whose column holds x in the clicked panel (mouse_panel);
    // -1 for none.
    virtual int point_at(const LoadedType& loaded, int x) const;
    virtual void next_panel() {}
    // A click on a panel but on no point's column.
    virtual void click_off_points() { next_panel(); }
    // A click put cursor_point on a point.
    virtual void cursor_moved() {}
    virtual void next_curve() {}
    virtual void previous_curve() {}
    virtual void toggle_fast() {}
    virtual void zoom_in() {}
    virtual void zoom_out() {}
    virtual void cursor_left() {}
    virtual void cursor_right() {}
    // Edit marks.
    virtual void mark(MarkRequest) {}
    virtual void line_toggle() {}
    // A drawn line ended at `point` with the value the pointer's height
    // stands for in panel i.
    virtual void limit_point(int point, int panel, int x, int y) {}
    // Sub-mode windows: a click at x on their panel i.
    virtual void submode_click(int panel, int x) {}
};

// The default panel hit and point lookup, for windows that add to them.
bool default_panel_hit(int i, int x, int y);
// The client point lies in the plot area of the enlarged panel (margins of
// the white scheme when it is on).
bool in_plot_area(int x, int y);
// The point of `group` whose column holds x, among `points`; -1 for none.
int point_in_group_column(int group, int x, int points);

class GraphCursorInput {
  public:
    struct Rules {
        // Panel windows: zoom, curve and panel keys and clicks on any panel.
        // Otherwise a sub-mode window: clicks on the panel of `group` only.
        bool panels = true;
        // PageUp zooms only while all panels are shown.
        bool page_up_needs_all_panels = true;
        // Part marks, line drawing and the marked wheel (the Edit window).
        bool marks = false;
        int wheel_step = 60;
        // Sub-mode windows.
        int group = 0;
        bool every_panel = false;     // each panel of `group` takes the click
        bool left_needs_flag = true;  // a left press counts with the left button held
        bool middle_toggles = true;   // middle double click: fast cursor
        bool middle_needs_panel = true;
    };

    GraphCursorInput() = default;
    explicit GraphCursorInput(const Rules& rules) : rules_(rules) {}

    // True when the key is one of the machine's.
    bool key(GraphKey k, CursorTarget& t);
    void mouse(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t);

    Rules& rules() { return rules_; }
    short wheel_sum() const { return wheel_sum_; }

  private:
    template <class F>
    void for_each_hit(const PointerEvent& e, CursorTarget& t, F&& f);
    void click(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t);
    void right_press(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t);
    void release(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t);
    void wheel(const PointerEvent& e, CursorTarget& t);
    void submode_mouse(const PointerEvent& e, CursorTarget& t);

    Rules rules_;
    short wheel_sum_ = 0;
    int last_panel_ = 0;
};

// The cursor state a graph-cursor window opens with: every panel, the
// normal cursor at `point` of `system` on `group`'s panel, no line or part
// mark.
void open_cursor_view(int system, int point, int group, int view_kind);

// The zoom and speed items of the graph-cursor windows: Zoom In while every
// panel is shown, then Zoom Out; Fast while the cursor is normal, Normal
// while it is fast. The window sends the commands; this keeps the items.
struct ZoomSpeedItems {
    int zoom_in = 0, zoom_out = 0, fast = 1, normal = 0;

    // The window opens on `panels` panels with the cursor as it finds it.
    void open(int panels, bool fast_cursor);
    // Zoom In is sent only while every panel is shown (single_panel 0);
    // false when it is not.
    bool take_zoom_in(int single_panel);
    void zoomed_out();
    // "Normal" (fast false) or "Fast" was given.
    void set_speed(bool fast_cursor);
    // Key 0 or a middle double click: the other speed.
    void toggle_speed();
};

}  // namespace graph
