/*
 * Translates graph keys and pointer events into calls on a CursorTarget, which carries out the
 * movement, zoom and marking. GraphCursorInput decides by its rules_: with rules_.panels set,
 * mouse events are tested against each panel, otherwise they take the shorter submode_mouse path.
 * Selection and mark state is shared through g_graph.view, while the wheel sum and the last
 * clicked panel are kept in the input object. Handlers write the view state before calling the
 * target, so its callbacks see the new values.
 */
#include "graph/cursor_input.h"

#include <algorithm>
#include <cstdint>

#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace graph {

namespace {

auto& gv = g_graph.view;

int panel_count() {
    // Bounds every loop over gv.panels here, even if the stored count is out of range.
    return std::clamp<int>(gv.panel_count, 0, 4);
}

int shown_points(const LoadedType& loaded) {
    // The system is clamped before it serves as an index, and the count before it limits a scan of
    // the point columns.
    return std::clamp<int>(loaded.setup.POINT[std::clamp<int>(gv.system, 0, SYSTEM_COUNT - 1)], 0,
                           MAX_POINTS);
}

}  // namespace

// Relies on Digit0 to Digit9 being consecutive in GraphKey: Digit7 gives 7, a key outside the
// range -1.
int digit_of(GraphKey k) {
    if (k < GraphKey::Digit0 || k > GraphKey::Digit9) return -1;
    return static_cast<int>(k) - static_cast<int>(GraphKey::Digit0);
}

// The codes are not plain characters. The letter entries match ASCII capitals, such as 80 for P,
// but 75, 77 and 73 give cursor keys and not K, M and I. An unlisted code gives None.
GraphKey held_graph_key(int held_code) {
    switch (held_code) {
        case 75:
            return GraphKey::HeldLeft;
        case 77:
            return GraphKey::HeldRight;
        case 51:
            return GraphKey::HeldPageDown;
        case 80:
            return GraphKey::HeldP;
        case 72:
            return GraphKey::HeldH;
        case 87:
            return GraphKey::HeldW;
        case 71:
            return GraphKey::HeldG;
        case 82:
            return GraphKey::HeldR;
        case 84:
            return GraphKey::HeldT;
        case 83:
            return GraphKey::HeldS;
        case 67:
            return GraphKey::HeldC;
        case 73:
            return GraphKey::CtrlLeft;
        case 116:
            return GraphKey::CtrlRight;
        case 117:
            return GraphKey::CtrlEnd;
        case 118:
            return GraphKey::CtrlPageDown;
        case 119:
            return GraphKey::CtrlHome;
        default:
            return GraphKey::None;
    }
}

// The white scheme moves two edges: the area reaches one pixel further right and ends one pixel
// higher. All limits are inclusive.
bool in_plot_area(int x, int y) {
    const bool white = g_settings.print_scheme == 1;
    return x >= gv.area_left1 && x <= gv.area_right2 + (white ? 3 : 2) && y >= gv.area_top1 + 1 &&
           y <= gv.area_bottom2 - (white ? 2 : 1);
}

bool default_panel_hit(int i, int x, int y) {
    if (gv.single_panel == 0) {
        const GraphPanel& p = gv.panels[i];
        const bool white = g_settings.print_scheme == 1;
        return x >= p.left && x <= p.right + 2 && y >= p.top + 1 && y <= p.bottom - (white ? 3 : 1);
    }
    // single_panel holds the group plus one, so that 0 can mean all panels: 3 shows group 2 alone.
    // The shown panel then answers for the whole plot area instead of its own rectangle.
    if (gv.panels[i].group + 1 != gv.single_panel) return false;
    return in_plot_area(x, y);
}

// Column limits are inclusive, and where two columns share a pixel the lower point wins. A group
// out of range or an x outside every column gives -1.
int point_in_group_column(int group, int x, int points) {
    if (group < 0 || group >= GROUP_COUNT) return -1;
    const int n = std::clamp(points, 0, MAX_POINTS);
    for (int i = 0; i < n; ++i)
        if (g_graph.point_x_span[group][0][i] <= x && x <= g_graph.point_x_span[group][1][i])
            return i;
    return -1;
}

bool CursorTarget::panel_hit(int i, int x, int y) const {
    return default_panel_hit(i, x, y);
}

int CursorTarget::point_at(const LoadedType& loaded, int x) const {
    // The column comes from gv.mouse_panel, not from the panel under x, so click stores the panel
    // before it asks. Other callers get the panel stored last.
    if (gv.mouse_panel < 0 || gv.mouse_panel >= panel_count()) return -1;
    return point_in_group_column(gv.panels[gv.mouse_panel].group, x, shown_points(loaded));
}

// Starts a view with all panels shown and normal cursor speed. The -1 in line_start_mark and
// part_mark_point means that nothing is marked, since 0 is a valid point.
void open_cursor_view(int system, int point, int group, int view_kind) {
    gv.system = static_cast<std::int16_t>(system);
    gv.cursor_point = static_cast<std::int16_t>(point);
    gv.selected_group = static_cast<std::int16_t>(group);
    gv.view_kind = static_cast<std::int16_t>(view_kind);
    gv.single_panel = 0;
    gv.line_start_mark = -1;
    gv.fast_cursor = 0;
    gv.redraw_kind = 0;
    gv.mouse_selected = 0;
    gv.part_mark_mode = 0;
    gv.part_mark_point = -1;
    gv.record_x_span = 1;
}

void ZoomSpeedItems::open(int panels, bool fast_cursor) {
    // Zooming in makes sense only with two or more panels; with one, both zoom items stay 0.
    zoom_in = panels >= 2 ? 1 : 0;
    zoom_out = 0;
    set_speed(fast_cursor);
}

// Returns false and changes nothing when one panel is already shown alone; on true the two items
// have changed places.
bool ZoomSpeedItems::take_zoom_in(int single_panel) {
    if (single_panel != 0) return false;
    zoom_in = 0;
    zoom_out = 1;
    return true;
}

void ZoomSpeedItems::zoomed_out() {
    zoom_out = 0;
    zoom_in = 1;
}

void ZoomSpeedItems::set_speed(bool fast_cursor) {
    // Each item is 1 while the other speed is in force, so exactly one of the two is 1.
    // toggle_speed keeps this by swapping them.
    fast = fast_cursor ? 0 : 1;
    normal = 1 - fast;
}

void ZoomSpeedItems::toggle_speed() {
    std::swap(fast, normal);
}

// The result tells whether the key was consumed. Page Up counts as consumed even when the rules
// suppress the zoom. Without rules_.panels the panel keys drop to the second switch and return
// false.
bool GraphCursorInput::key(GraphKey k, CursorTarget& t) {
    if (rules_.panels) {
        switch (k) {
            case GraphKey::PageUp:
                if (gv.single_panel == 0 || !rules_.page_up_needs_all_panels) t.zoom_in();
                return true;
            case GraphKey::Up:
                t.next_curve();
                return true;
            case GraphKey::Down:
                t.previous_curve();
                return true;
            case GraphKey::Plus:
                t.next_panel();
                return true;
            case GraphKey::HeldPageDown:
                t.zoom_out();
                return true;
            default:
                break;
        }
    }
    switch (k) {
        case GraphKey::Digit0:
            t.toggle_fast();
            return true;
        case GraphKey::HeldLeft:
            t.cursor_left();
            return true;
        case GraphKey::HeldRight:
            t.cursor_right();
            return true;
        default:
            return false;
    }
}

// The hit test for each panel runs after the callback for the one before, so it sees changes made
// there. More than one panel can match: two panels of the same group both do when that group is
// shown alone.
template <class F>
void GraphCursorInput::for_each_hit(const PointerEvent& e, CursorTarget& t, F&& f) {
    const int count = panel_count();
    for (int i = 0; i < count; ++i)
        if (t.panel_hit(i, e.x, e.y)) f(i);
}

void GraphCursorInput::click(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t) {
    for_each_hit(e, t, [&](int i) {
        // A partly turned wheel must not carry over into the newly clicked panel.
        wheel_sum_ = 0;
        gv.mouse_selected = 1;
        gv.mouse_panel = static_cast<std::int16_t>(i);
        const int p = t.point_at(loaded, e.x);
        if (p < 0) {
            t.click_off_points();
            // Storing the panel here makes the comparison below equal, so a click off the points
            // doesn't call next_panel.
            last_panel_ = i;
        } else {
            gv.cursor_point = static_cast<std::int16_t>(p);
            t.cursor_moved();
        }
        // Runs after the cursor has moved, and only when the click landed in another panel than
        // the last one.
        if (i != last_panel_) t.next_panel();
        last_panel_ = i;
    });
}

void GraphCursorInput::right_press(const LoadedType& loaded, const PointerEvent& e,
                                   CursorTarget& t) {
    // In mode 2 a right press leaves marking. The second pass then finds mode 0 and only clears
    // the mark again.
    if (gv.part_mark_mode == 2)
        for_each_hit(e, t, [&](int) {
            gv.part_mark_mode = 0;
            gv.part_mark_point = -1;
            t.mark(MarkRequest::Changed);
        });
    for_each_hit(e, t, [&](int) {
        if (gv.part_mark_mode != 1) {
            gv.part_mark_point = -1;
            return;
        }
        // In mode 1 the press works as a switch: a marked point is released wherever the press
        // falls in the panel, and only the next press sets a new one.
        if (gv.part_mark_point >= 0) {
            gv.part_mark_point = -1;
            t.mark(MarkRequest::Changed);
            return;
        }
        // Outside every column there is no point to mark.
        const int p = t.point_at(loaded, e.x);
        if (p < 0) return;
        gv.part_mark_point = static_cast<std::int16_t>(p);
        t.mark(MarkRequest::Set);
    });
}

void GraphCursorInput::release(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t) {
    if (e.button != PointerEvent::kLeft || e.flags != 0) return;
    // Ends a line only if one was begun: line_start_mark is negative until then.
    if (gv.part_mark_mode != 2 || gv.line_start_mark < 0) return;
    for_each_hit(e, t, [&](int i) {
        const int p = t.point_at(loaded, e.x);
        // A release outside every column keeps the cursor and writes nothing.
        if (p < 0) return;
        gv.cursor_point = static_cast<std::int16_t>(p);
        // The end point has to reach the target before line_toggle closes the line.
        t.limit_point(p, i, e.x, e.y);
        t.line_toggle();
    });
}

void GraphCursorInput::wheel(const PointerEvent& e, CursorTarget& t) {
    if (e.flags != 0) return;
    const int d = e.wheel_delta;
    for_each_hit(e, t, [&](int) {
        if (gv.part_mark_mode == 0) {
            // Small wheel movements add up until a full step is reached, and the rest is dropped.
            // With a wheel_step of 120, four deltas of 30 give one next_curve and the sum returns
            // to 0.
            wheel_sum_ = static_cast<short>(wheel_sum_ + d);
            if (wheel_sum_ >= rules_.wheel_step) {
                t.next_curve();
                wheel_sum_ = 0;
            } else if (wheel_sum_ <= -rules_.wheel_step) {
                t.previous_curve();
                wheel_sum_ = 0;
            }
            return;
        }
        if (!rules_.marks) return;
        const bool marked = gv.part_mark_point >= 0;
        if (gv.part_mark_mode == 1) {
            // Marking doesn't add up: a single event of at least 30 either way makes one request,
            // whatever its size, and smaller ones are ignored.
            if (d >= 30) t.mark(marked ? MarkRequest::PartUp : MarkRequest::MoveUp);
            if (d <= -30) t.mark(marked ? MarkRequest::PartDown : MarkRequest::MoveDown);
        } else if (!marked) {
            if (d >= 30) t.mark(MarkRequest::PointsUp);
            if (d <= -30) t.mark(MarkRequest::PointsDown);
        }
    });
}

void GraphCursorInput::submode_mouse(const PointerEvent& e, CursorTarget& t) {
    const bool left = e.kind == PointerEvent::Down && e.button == PointerEvent::kLeft &&
                      (!rules_.left_needs_flag || (e.flags & PointerEvent::kLeft));
    const bool middle = rules_.middle_toggles && e.kind == PointerEvent::DoubleClick &&
                        e.button == PointerEvent::kMiddle && e.flags == PointerEvent::kMiddle;
    if (!left && !middle) return;
    if (!in_plot_area(e.x, e.y)) return;
    // Without the panel rule the double click toggles the speed once, anywhere in the plot area.
    if (middle && !rules_.middle_needs_panel) {
        t.toggle_fast();
        return;
    }
    const int count = panel_count();
    for (int i = 0; i < count; ++i) {
        if (gv.panels[i].group != rules_.group) continue;
        if (left)
            t.submode_click(i, e.x);
        else
            t.toggle_fast();
        // Stops at the first panel of the group unless the rules ask for each of them.
        if (!rules_.every_panel) return;
    }
}

void GraphCursorInput::mouse(const LoadedType& loaded, const PointerEvent& e, CursorTarget& t) {
    if (!rules_.panels) {
        submode_mouse(e, t);
        return;
    }
    switch (e.kind) {
        case PointerEvent::Down:
            if (e.button == PointerEvent::kLeft) {
                // With marks on, a left press lacking its button flag is dropped whole. With marks
                // off it skips the click but still clears mouse_selected.
                if (rules_.marks && !(e.flags & PointerEvent::kLeft)) return;
                if (e.flags & PointerEvent::kLeft) click(loaded, e, t);
                // The flag is 1 only during the click, for the target's callbacks to read.
                gv.mouse_selected = 0;
            } else if (rules_.marks && e.button == PointerEvent::kRight &&
                       e.flags == PointerEvent::kRight) {
                right_press(loaded, e, t);
            }
            return;
        case PointerEvent::Up:
            if (rules_.marks) release(loaded, e, t);
            return;
        case PointerEvent::Move:
            if (!rules_.marks || e.flags != PointerEvent::kLeft) return;
            if (gv.part_mark_mode != 2 || gv.line_start_mark >= 0) return;
            for_each_hit(e, t, [&](int) {
                // Tested again for each panel, because line_toggle may have begun the line for an
                // earlier one and a second call would undo that.
                if (gv.line_start_mark < 0) t.line_toggle();
            });
            return;
        case PointerEvent::DoubleClick:
            if (rules_.marks && e.button == PointerEvent::kLeft && e.flags == PointerEvent::kLeft) {
                for_each_hit(e, t, [&](int) {
                    gv.part_mark_point = -1;
                    // Steps through the mark modes 0, 1, 2 and back to 0. The marked point is
                    // cleared first, as it belongs to the mode being left.
                    gv.part_mark_mode = static_cast<std::int16_t>(
                        gv.part_mark_mode + 1 > 2 ? 0 : gv.part_mark_mode + 1);
                    t.mark(MarkRequest::Changed);
                });
            } else if (e.button == PointerEvent::kMiddle && e.flags == PointerEvent::kMiddle) {
                for_each_hit(e, t, [&](int) { t.toggle_fast(); });
            }
            return;
        case PointerEvent::Wheel:
            wheel(e, t);
            return;
    }
}

}  // namespace graph
