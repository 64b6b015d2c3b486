/*
 * Draws the curves, limits, statistics, overlays and window marks of graph panels on a canvas.
 * draw_graph_curves chooses the panels, first erasing the old cursor and recorded curve where the
 * request calls for it. For each panel plot_panel_curve fills one Plot with geometry and
 * visibility, runs the erasing steps and the whole-curve drawings, then loops over the points. In
 * that loop the blocks draw the segment from the current point to the next, so point, x1 and x2
 * must be set first. A selected limit or statistics curve is also recorded, so that a later redraw
 * can erase it.
 */
#include "graph/plotter.h"

#include <algorithm>
#include <cstring>

#include "curves/curves_state.h"
#include "curves/limits.h"
#include "graph/cursor.h"
#include "graph/curve_codes.h"
#include "graph/extra_tests.h"
#include "graph/graph_state.h"
#include "graph/grid.h"
#include "graph/links.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

using namespace graph;

namespace {

// Flags 0 and 2 both count as visible. test_panel does not use this helper and accepts 0 alone.
bool shown(int flag) {
    return flag == 0 || flag == 2;
}

// Looks at the second character of the entry only: a text such as ON passes, OFF does not.
bool option_on(int key) {
    const char c = g_settings.global_settings[key][1];
    return c == 'N' || c == 'n';
}

// The upper bound is applied last, so a window with first above last gives last. With a window of
// 10 to 40, cursor 5 becomes 10 and cursor 60 becomes 40.
int clamp_to_window(int cursor, int first, int last) {
    if (cursor < first) cursor = first;
    if (cursor > last) cursor = last;
    return cursor;
}

// The members of the statistics families and of the limit rows: which
// panels show the curves of each curve family; the same at every point of a call.
struct Member {
    bool show;
    // The point at which the readout appears; for windowed tests it is already clamped into
    // first..last.
    int cursor;
    // When false, first and last are left at 0 and must not be read as a window.
    bool windowed;
    int first, last;
};

// Everything one plotter call shares between its blocks.
struct Plot {
    LoadedType& loaded;
    Canvas& dc;
    const PlotRequest& r;
    PlotterPens pens;
    // Final only after plot_panel_curve has applied the single-panel overrides and the clamp; the
    // value cache and the Member fields depend on it.
    int group = 0;
    int curve_code = 0;
    int channel_c_view = 0;
    int s = 0;
    int step = 0;
    int points = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Pixels per point and pixels per unit of curve value.
    double x_step = 0, y_scale = 0;
    // Sample count of the pulse curve, 250 or 500, which has its own x scale apart from the point
    // count.
    int fixed_count = 0;
    double x_step_fixed = 0;
    int low_index = 0, high_index = 0;
    bool hi2_enabled = false;
    // The segment being drawn: the point index and the x pixels of point and point + 1. The
    // helpers read these implicitly, and erase_pass and the main loop both use point as their loop
    // variable.
    int point = 0, x1 = 0, x2 = 0;
    bool recording = false;  // this call has recorded the selected curve
    Member m_channel{}, m_c2{}, m_phase{}, m_thd{}, m_bl{}, m_r23{};
    bool noise_shown = false;

    Plot(LoadedType& l, Canvas& c, const PlotRequest& req) : loaded(l), dc(c), r(req) {}

    // Larger values lie higher on the canvas. With top 100 and bottom 612 y_scale is 0.125, so
    // value 2048 lands at 612 - 256 = 356.
    int y_of(int value) const { return static_cast<int>(bottom - y_scale * value); }
    // Values of `code` at point and point + 1; the last point repeats itself.
    // The point loop asks each curve once per point, so the value of
    // point + 1 is kept for the next point.
    void values(int code, std::int16_t out[2]) {
        // A code outside 0 to 80 borrows slot 0 merely to give the reference a target; it is
        // neither read from the cache nor written back to it.
        Next& next = next_value[code >= 0 && code <= 80 ? code : 0];
        // A hit needs the same code to have been asked at the previous point, so a skipped point
        // just causes a fresh fetch. The cache has no key for group or system: both must be final
        // before the first call.
        const bool cached = code >= 0 && code <= 80 && next.point == point;
        out[0] = cached ? next.value : get_curve_point_value(loaded, point, group, s, code);
        out[1] =
            point < points - 1 ? get_curve_point_value(loaded, point + 1, group, s, code) : out[0];
        if (code >= 0 && code <= 80) next = {point + 1, out[1]};
    }
    struct Next {
        // No point has index -1, so the first lookup of a code misses.
        int point = -1;
        std::int16_t value = 0;
    };
    Next next_value[81];
    void line(int xa, int ya, int xb, int yb) {
        dc.move_to(xa, ya);
        dc.line_to(xb, yb);
    }
    // For curves that get a readout but no recording. It acts for the selected code at the given
    // cursor point, and x1 must already belong to the current point.
    void hook(int code, int cursor, int kind, int y, int value) {
        if (curve_code != code || point != cursor || r.no_cursor_readout != 0) return;
        set_cursor_box(y, x1, left, right, top, bottom);
        draw_cursor_readout(loaded, dc, point, kind, value, step);
    }
    // The last point has no successor and so no segment, but the loop still visits it for
    // readouts, records and marks.
    bool last_point() const { return point >= points - 1; }
};

// ---- segment drawers

void record_segment(Plot& p, int y1, int y2, int code) {
    if (p.curve_code != code || p.r.no_cursor_readout != 0) return;
    RecordedCurve& rc = g_graph.recorded_curve;
    if (!p.recording) {
        // Points this drawing does not record must not be erased later.
        std::fill(std::begin(rc.drawn), std::end(rc.drawn), false);
        p.recording = true;
    }
    // The last point is stored as well, although no segment is drawn for it; erase_recorded_curve
    // stops one entry earlier.
    const int i = p.point;
    rc.x1[i] = static_cast<std::int16_t>(p.x1);
    rc.y1[i] = static_cast<std::int16_t>(y1);
    rc.x2[i] = static_cast<std::int16_t>(p.x2);
    rc.y2[i] = static_cast<std::int16_t>(y2);
    rc.drawn[i] = true;
    // The panel's group identifies the curve: a whole-curve redraw of that
    // group erases it, whatever the code.
    rc.key = static_cast<std::int16_t>(p.group);
    rc.code = static_cast<std::int16_t>(code);
}

// An extra test can be drawn on a channel's panel, so the panel's group does not tell the unit.
// Code 61 on the panel of group 0 gives GROUP_BL, while codes such as 1, 2 or 20 to 23 keep the
// panel's group.
int limit_readout_kind(int curve_code, int group) {
    if (curve_code == 35 || curve_code == 36) return GROUP_C2;
    if (curve_code >= 43 && curve_code <= 45) return GROUP_PHASE;
    if (curve_code >= 51 && curve_code <= 53) return GROUP_THD;
    if (curve_code == 59 || curve_code == 60) return GROUP_NOISE;
    if (curve_code >= 61 && curve_code <= 63) return GROUP_BL;
    if (curve_code >= 69 && curve_code <= 72) return GROUP_HI2;
    if (curve_code >= 73 && curve_code <= 75) return GROUP_R23;
    return group;
}

// Settles the colour by code first, then the dotted style for the part mark; the line-start mark
// comes last and replaces the whole pen.
GraphPen limit_pen(const Plot& p, int code, int cursor, int part_mark_mode, int part_mark_point) {
    const bool white = white_scheme();
    Rgb colour = white ? colour_dark_yellow : colour_yellow;
    bool always_solid = false;
    switch (code) {
        case 20:
        case 21:
        case 35:
        case 36:
        case 60:
            colour = colour_cyan;
            break;
        case 22:
        case 23:
        case 61:
        case 62:
            colour = colour_magenta;
            break;
        case 43:
        case 44:
        case 51:
        case 52:
            // The reverse of the choice in erase_recorded_curve, which paints with paper on the
            // white scheme. Using the same colour here would make these limits vanish into the
            // plot background.
            colour = white ? g_background_colour : colour_paper;
            break;
        case 70:
            colour = colour_cyan;
            always_solid = true;
            break;
        case 71:
        case 72:
            colour = colour_magenta;
            always_solid = true;
            break;
        default:
            break;
    }
    const int i = p.point;
    // With the part mark at 30 and the cursor at 50, points 30 to 50 of the selected curve stay
    // solid and the rest is dotted. While mark and cursor coincide, nothing is dotted.
    const bool part = part_mark_mode == 1 && part_mark_point >= 0 && part_mark_point != cursor &&
                      p.curve_code == code;
    const bool inside =
        i >= std::min(cursor, part_mark_point) && i <= std::max(cursor, part_mark_point);
    GraphPen pen{part && !inside && !always_solid ? LineStyle::Dot : LineStyle::Solid,
                 graph_line_width(), colour};
    // The far end is excluded because point i stands for the segment from i to i + 1: mark 10 and
    // cursor 14 colour segments 10 to 13, which reach exactly to point 14. The order of mark and
    // cursor does not matter.
    const int mark = p.r.line_start_mark;
    if (mark >= 0 && p.curve_code == code && i >= std::min(mark, cursor) &&
        i < std::max(mark, cursor))
        pen = GraphPen{LineStyle::Solid, graph_line_width(), colour_magenta};
    return pen;
}

// Tells whether a redraw of the given kind repaints the limit segment at point i. Kinds 3 and 5
// follow the cursor; 4, 6 and 7 follow the moved point. For those last three the window is one
// segment wider than what erase_pass removes, so a change to one switch needs a look at the other.
bool redraw_window_holds(int redraw_kind, int i, int cursor) {
    const int m = g_curves.point_edit.moved_point;
    switch (redraw_kind) {
        case 0:
        case 1:
            return true;
        case 3:
        case 5:
            return cursor >= i - 1 && cursor <= i + 1;
        case 4:
            // With moved point 20 this repaints segments 19 to 22.
            return i >= m - 1 && i <= m + 2;
        case 6:
            return i >= m - 1 && i <= m + 10;
        case 7:
            return i >= m - 11 && i <= m;
        default:
            return false;
    }
}

void draw_limit_segment(const LoadedType& loaded, Plot& p, const std::int16_t v[2], int code,
                        int cursor, int part_mark_mode, int part_mark_point) {
    const int y1 = p.y_of(v[0]), y2 = p.y_of(v[1]);
    const int vk = p.r.view_kind;
    // From view kind 2 upwards, 6 excepted, just the selected limit is drawn, and then only if
    // readouts are allowed.
    bool draw = !p.last_point();
    if (vk >= 2 && vk != 6 && !(p.curve_code == code && p.r.no_cursor_readout == 0)) draw = false;
    if (draw && redraw_window_holds(p.r.redraw_kind, p.point, cursor)) {
        const GraphPen old =
            p.dc.select_pen(limit_pen(p, code, cursor, part_mark_mode, part_mark_point));
        p.line(p.x1, y1, p.x2, y2);
        p.dc.select_pen(old);
    }
    // Runs even where the segment was not drawn. The first recorded point of a call clears the
    // store, so leaving out the points a partial redraw skips would drop them from the record and
    // a later erase would miss them.
    record_segment(p, y1, y2, code);
    if (p.curve_code == code && cursor == p.point && p.r.no_cursor_readout == 0) {
        set_cursor_box(y1, p.x1, p.left, p.right, p.top, p.bottom);
        draw_cursor_readout(loaded, p.dc, p.point, limit_readout_kind(p.curve_code, p.group), v[0],
                            p.step);
        // Outside delta mode the reference follows the value under the cursor; in delta mode it
        // stays as it was.
        if (g_graph.delta_mode == 0) g_graph.delta_reference = v[0];
    }
}

// A limit curve other than the selected one is only drawn, never recorded
// or put under the cursor; its values are not needed where it is not drawn.
bool limit_segment_matters(const Plot& p, int code, int cursor) {
    if (code == p.curve_code) return true;
    // These tests mirror the drawing conditions of draw_limit_segment. If the two drift apart,
    // segments that should appear are skipped before their values are fetched.
    const int vk = p.r.view_kind;
    if (p.last_point() || (vk >= 2 && vk != 6)) return false;
    return redraw_window_holds(p.r.redraw_kind, p.point, cursor);
}

// The caller selects the pen. Overlays are not recorded, so erase_recorded_curve cannot remove
// them; erase_pass does that under redraw kind 8.
void draw_overlay_segment(Plot& p, const std::int16_t v[2], int code) {
    const int y1 = p.y_of(v[0]), y2 = p.y_of(v[1]);
    if (!p.last_point() && (p.r.view_kind < 2 || p.curve_code == code)) p.line(p.x1, y1, p.x2, y2);
    p.hook(code, p.r.cursor_point, p.group, y1, v[0]);
}

// Two runs of codes, 24 to 28 and 29 to 33, stand for the same five curves: 25 and 30 both select
// code 10.
bool alias_selects(int curve_code, int code) {
    static constexpr int targets[5] = {9, 10, 11, 14, 15};
    for (int k = 0; k < 5; ++k)
        if ((curve_code == 24 + k || curve_code == 29 + k) && code == targets[k]) return true;
    return false;
}

void draw_statistics_segment(const LoadedType& loaded, Plot& p, const std::int16_t v[2], int code,
                             int cursor) {
    const int y1 = p.y_of(v[0]), y2 = p.y_of(v[1]);
    if (!p.last_point()) p.line(p.x1, y1, p.x2, y2);
    // Compares the code itself, so a curve selected through an alias gets its readout below but is
    // not recorded.
    record_segment(p, y1, y2, code);
    if (cursor != p.point || p.r.no_cursor_readout != 0) return;
    const bool own = p.curve_code == code;
    // Codes below 43 and aliases are read out in the unit of the panel's group. From 43 up the
    // curve may belong to a test shown on another group's panel, so code_unit_kind derives the
    // unit from the code.
    if ((own && code < 43) || alias_selects(p.curve_code, code)) {
        set_cursor_box(y1, p.x1, p.left, p.right, p.top, p.bottom);
        draw_cursor_readout(loaded, p.dc, p.point, p.group, v[0], p.step);
    } else if (own) {
        set_cursor_box(y1, p.x1, p.left, p.right, p.top, p.bottom);
        draw_cursor_readout(loaded, p.dc, p.point, code_unit_kind(code, p.group), v[0], p.step);
    }
}

// ---- the data-curve drawing step, with the statistics segment store

void draw_data_segment(Plot& p, int slot, int close, int y1, int y2) {
    // Without the store for this slot the segment is simply drawn. With it, the end points of
    // successive drawings are kept as runs, and a segment that an earlier run already holds at the
    // same place is not drawn again.
    const StatisticsSources& src = window_graph_sources().statistics;
    if (!src.ux10_on || *src.ux10_on != 1 || !src.ux10_from || !src.ux10_to || !src.ux10_count ||
        !src.ux10_from[slot] || !src.ux10_to[slot]) {
        p.line(p.x1, y1, p.x2, y2);
        return;
    }
    ScreenPoint* from = src.ux10_from[slot];
    ScreenPoint* to = src.ux10_to[slot];
    // n is the run now being written. Each run takes 500 entries, so run 3, point 12 lies at index
    // 1512, and twenty runs need room for 10000 entries in both arrays.
    const int n = std::clamp(src.ux10_count[slot], 0, 19);
    const int base = n * 500;
    const ScreenPoint a{p.x1, y1}, b{p.x2, y2};
    from[base + p.point] = a;
    to[base + p.point] = b;
    if (n == 0) p.line(p.x1, y1, p.x2, y2);
    // The curve's closing segment is copied to the next index and the run counter moves on, so the
    // next drawing fills a new run. The counter stops at 19; after that each drawing overwrites
    // run 19. n was read earlier, so this step does not change how the current segment is treated.
    if (p.point == close) {
        from[base + p.point + 1] = a;
        to[base + p.point + 1] = b;
        if (src.ux10_count[slot] < 19) ++src.ux10_count[slot];
    }
    if (n > 0) {
        // Earlier runs are compared at the same point and by exact pixels; a difference in one
        // coordinate is enough to draw the segment.
        for (int k = 0; k < n; ++k) {
            const ScreenPoint& f = from[k * 500 + p.point];
            const ScreenPoint& t = to[k * 500 + p.point];
            if (f.x == a.x && f.y == a.y && t.x == b.x && t.y == b.y) return;
        }
        p.line(p.x1, y1, p.x2, y2);
    }
}

// The slot is a group number. Both ends of the segment are stored, one row for x1 and one for x2.
void record_x_span(int slot, const Plot& p) {
    if (g_graph.view.record_x_span != 1) return;
    g_graph.point_x_span[slot][0][p.point] = static_cast<std::int16_t>(p.x1);
    g_graph.point_x_span[slot][1][p.point] = static_cast<std::int16_t>(p.x2);
}

// Channel C's panel can also carry C2: channel_c_view 0 shows both, 1 the channel alone and 2 C2
// alone. c2_over_channel_c is the counterpart and further requires a filter type above 0.
bool channel_panel_shows_channel(const Plot& p) {
    if (p.group < 0 || p.group > 3 || !shown(g_graph.display_select.channel(p.group))) return false;
    return p.group != 2 || p.channel_c_view == 0 || p.channel_c_view == 1;
}

bool c2_over_channel_c(LoadedType& loaded, const Plot& p) {
    return p.group == 2 && (p.channel_c_view == 0 || p.channel_c_view == 2) &&
           loaded.setup.filter_type[p.s][2] > 0;
}

// A value on the limit is still inside: with upper limit 3000, 3000 passes and 3001 does not.
// Without lower_test the lower limit is ignored.
bool outside(int data, int upper, int lower, bool lower_test) {
    return data > upper || (lower_test && data < lower);
}

int limit_at(const std::int16_t* buffer, int index) {
    return buffer ? buffer[index] : 0;
}

// ---- window marks

struct Mark {
    // Point index at which the mark belongs; a negative value means there is no mark.
    int edge;
    // Points into g_graph, as last_x does, so the place of the drawn mark outlives the call. The
    // erase uses the stored pixel rather than computing it again.
    std::int16_t* last_point;
    std::int16_t* last_x;
    std::int16_t* panel_record;  // the resonance and R marks: single_panel drawn under
    // Chooses the erasing pen: start marks are dashed and end marks dash-dotted, and each is
    // painted over in its own style.
    bool start;
    const GraphPen* pen;
};

int edge_of(const std::int16_t* values, int i) {
    return values ? values[i] : -1;
}

// The marks of the panel; with_flags adds the display-flag conditions.
int panel_marks(const LoadedType& loaded, const Plot& p, bool with_flags, Mark* out) {
    // Erasing passes with_flags as false, so a moved mark is removed even if its channel has been
    // hidden since. Group 2 adds four marks, group 0 up to two, and view kinds 1 and 2 exclude
    // each other with two each, so at most six entries are written into the callers' arrays of
    // ten.
    const auto& su = loaded.setup;
    const int s = p.s, k = p.step;
    int n = 0;
    if (p.group == 2 && (p.channel_c_view == 0 || p.channel_c_view == 1) &&
        (!with_flags || shown(g_graph.display_select.ch_c))) {
        out[n++] = {su.RES_START[k][s],
                    &g_graph.window_mark_points[0],
                    &g_graph.window_mark_x[0],
                    &g_graph.cursor_marks[0],
                    true,
                    &p.pens.brown_dash};
        out[n++] = {su.RES_END[k][s],
                    &g_graph.window_mark_points[1],
                    &g_graph.window_mark_x[1],
                    &g_graph.cursor_marks[1],
                    false,
                    &p.pens.brown_dashdot};
        out[n++] = {su.R_START[k][s],
                    &g_graph.window_mark_points[2],
                    &g_graph.window_mark_x[2],
                    &g_graph.cursor_marks[2],
                    true,
                    &p.pens.teal_dash};
        out[n++] = {su.R_END[k][s],
                    &g_graph.window_mark_points[3],
                    &g_graph.window_mark_x[3],
                    &g_graph.cursor_marks[3],
                    false,
                    &p.pens.teal_dashdot};
    }
    if (p.group == 0 && pulse_on(loaded, k, s) > 0 &&
        (p.r.view_kind == 0 || p.r.view_kind == 2 || p.r.view_kind == 7 || p.curve_code == 16) &&
        (!with_flags || shown(g_graph.display_select.ch_a))) {
        out[n++] = {
            su.PULS_START[k][s], &g_graph.line_marks[0], &g_graph.line_mark_x[0], nullptr, true,
            &p.pens.brown_dash};
        out[n++] = {
            su.PULS_END[k][s],    &g_graph.line_marks[1], &g_graph.line_mark_x[1], nullptr, false,
            &p.pens.brown_dashdot};
    }
    if (p.r.view_kind == 1 && p.group >= 0 && p.group <= 3) {
        const int g = p.group;
        out[n++] = {edge_of(window_graph_sources().statistics.select_start, g),
                    &g_graph.include_marks[0][g],
                    &g_graph.include_mark_x[0][g],
                    nullptr,
                    true,
                    &p.pens.brown_dash};
        out[n++] = {edge_of(window_graph_sources().statistics.select_end, g),
                    &g_graph.include_marks[1][g],
                    &g_graph.include_mark_x[1][g],
                    nullptr,
                    false,
                    &p.pens.brown_dashdot};
    }
    if (p.r.view_kind == 2) {
        out[n++] = {
            su.FAVE_START[k][s], &g_graph.marker_lines[0], &g_graph.marker_line_x[0], nullptr, true,
            &p.pens.teal_dash};
        out[n++] = {su.FAVE_END[k][s],
                    &g_graph.marker_lines[1],
                    &g_graph.marker_line_x[1],
                    nullptr,
                    false,
                    &p.pens.teal_dashdot};
    }
    return n;
}

void erase_moved_marks(const LoadedType& loaded, Plot& p) {
    Mark marks[10];
    const int n = panel_marks(loaded, p, false, marks);
    const bool white = white_scheme();
    for (int i = 0; i < n; ++i) {
        Mark& m = marks[i];
        // This record was made under another single_panel setting, so its pixel belongs to a
        // different layout. draw_new_marks draws the mark afresh in that case.
        if (m.panel_record && *m.panel_record != p.r.single_panel) continue;
        // An unmoved mark is left alone. After an erase the old index stays in the record, and
        // that difference is what makes draw_new_marks draw the mark at its new edge.
        if (*m.last_point >= 0 && *m.last_point != m.edge) {
            const GraphPen& pen = m.start
                                      ? (white ? p.pens.paper_dash : p.pens.background_dash)
                                      : (white ? p.pens.paper_dashdot : p.pens.background_dashdot);
            p.dc.select_pen(pen);
            p.line(*m.last_x, p.top, *m.last_x, p.bottom);
            // A negative edge is skipped by draw_new_marks, so the record has to be reset here or
            // the same line would be erased again on each call.
            if (m.edge < 0) *m.last_point = -1;
        }
    }
}

// Converts a curve point to the pulse curve's sample scale. With 200 points and a fixed count of
// 250, point 100 becomes 100 * 250 / 200 = 125; a point count at or above the fixed count is left
// unscaled.
int pulse_index(const Plot& p) {
    if (p.points < p.fixed_count) return static_cast<int>(1.0 * p.point * p.fixed_count / p.points);
    return p.point;
}

void draw_new_marks(const LoadedType& loaded, Plot& p) {
    Mark marks[10];
    const int n = panel_marks(loaded, p, true, marks);
    const int q = pulse_index(p);
    for (int i = 0; i < n; ++i) {
        Mark& m = marks[i];
        // The two pulse marks are recognised by the address of their record. Their edges count
        // pulse samples, so they are compared with q instead of the point.
        const bool pulse =
            m.last_point == &g_graph.line_marks[0] || m.last_point == &g_graph.line_marks[1];
        const int at = pulse ? q : p.point;
        if (m.edge != at || m.edge < 0) continue;
        // The record must be updated with each drawn mark: the next call erases from it and uses
        // it to tell whether anything changed.
        const bool moved = m.edge != *m.last_point;
        const bool relaid = m.panel_record && *m.panel_record != p.r.single_panel;
        if (!moved && !relaid) continue;
        p.dc.select_pen(*m.pen);
        p.line(p.x1, p.top, p.x1, p.bottom);
        *m.last_point = static_cast<std::int16_t>(m.edge);
        *m.last_x = static_cast<std::int16_t>(p.x1);
        if (m.panel_record) *m.panel_record = static_cast<std::int16_t>(p.r.single_panel);
    }
}

// ---- blocks before the point loop

void draw_pulse_curve(LoadedType& loaded, Plot& p) {
    if (pulse_on(loaded, p.step, p.s) != 1 || !loaded.curves.puls_data) return;
    const int vk = p.r.view_kind;
    if (!(vk == 0 || vk == 2 || vk == 6 || vk == 7) || p.group != 0 ||
        !shown(g_graph.display_select.ch_a))
        return;
    // If both conditions hold, the failure colour wins. If neither holds, no line is drawn and the
    // loop merely serves the cursor box for code 16.
    const bool failed = unit_polarity_failed();
    const bool reference =
        g_graph_sources.reference_mode_on && *g_graph_sources.reference_mode_on == 1;
    // Has its own loop because the samples do not match the measuring points: 250 samples span the
    // panel in 249 steps, 500 in 499. puls_data must hold fixed_count values.
    for (int i = 0; i < p.fixed_count - 1; ++i) {
        const int xa = p.left + static_cast<int>(i * p.x_step_fixed);
        const int xb = p.left + static_cast<int>((i + 1) * p.x_step_fixed);
        const int ya = p.y_of(loaded.curves.puls_data[i]),
                  yb = p.y_of(loaded.curves.puls_data[i + 1]);
        if (failed || reference) {
            p.dc.select_pen(failed ? p.pens.red : p.pens.blue);
            p.line(xa, ya, xb, yb);
        }
        if (p.curve_code == 16 && i == p.r.cursor_point)
            set_cursor_box(ya, xa, p.left, p.right, p.top, p.bottom);
    }
}

void draw_spectrum_curve(Plot& p) {
    const std::int16_t* spectrum = window_graph_sources().spectrum_curve;
    if (p.r.spectrum_view != 1 || !spectrum) return;
    if (!(p.group == 0 || p.group == 1 || p.group == 3) ||
        !shown(g_graph.display_select.channel(p.group)))
        return;
    // 999 segments join 1000 samples; the last pass reads spectrum[999], so the source needs that
    // many values.
    const double step = (p.right - p.left) / 999.0;
    p.dc.select_pen(p.pens.white_curve());
    for (int i = 0; i < 999; ++i) {
        p.line(static_cast<int>(p.left + i * step), p.y_of(spectrum[i]),
               static_cast<int>(p.left + (i + 1.0) * step), p.y_of(spectrum[i + 1]));
    }
}

// ---- point-loop blocks

void channel_block(LoadedType& loaded, Plot& p) {
    if (p.group < 0 || p.group > 3) return;
    const bool enabled = channel_panel_shows_channel(p);
    std::int16_t v[2] = {0, 0};
    int y1 = 0;
    if (enabled) {
        p.values(0, v);
        // The spectrum view lifts the drawn curve only; the readout keeps the value.
        std::int16_t drawn[2] = {v[0], v[1]};
        // Each value moves 33 percent of the way to 4095: 2000 becomes 2691 and 4095 stays where
        // it is.
        if (p.r.spectrum_view == 1)
            for (auto& x : drawn) x = static_cast<std::int16_t>(x + (4095 - x) * 0.33);
        y1 = p.y_of(drawn[0]);
        const int y2 = p.y_of(drawn[1]);
        if (p.curve_code >= 0 && p.curve_code <= 19) record_x_span(p.group, p);
        const int vk = p.r.view_kind;
        if (!p.last_point() && (vk == 0 || vk == 2 || vk == 6)) {
            const int i = p.point, g = p.group;
            // The colour is decided by the input data against the limit arrays, not by the plotted
            // value v, so the two must describe the same point.
            const int d =
                loaded.curves.input_data ? loaded.curves.input_data[g * INPUT_BLOCK + i] : 0;
            const int at = limit_channel_offset(p.s, g) + i;
            if (outside(d, limit_at(loaded.curves.upper_limit_x, at),
                        limit_at(loaded.curves.lower_limit_x, at), true)) {
                p.dc.select_pen(p.pens.red);
                draw_data_segment(p, g, p.points - 2, y1, y2);
            } else {
                const auto& su = loaded.setup;
                const int k = p.step, s = p.s;
                const int res = g_graph_sources.res_point ? *g_graph_sources.res_point : 0;
                const int r2 = g_graph_sources.r2_point ? *g_graph_sources.r2_point : 0;
                // A result outside its window turns the channel red across that window only. With
                // a window of 40 to 60 and a result of 35, segments 40 to 60 are red; a result
                // exactly on an edge fails as well. r_fail applies the same rule to the second
                // window.
                const bool res_fail = g == 2 && su.RES_START[k][s] <= i && i <= su.RES_END[k][s] &&
                                      (res <= su.RES_START[k][s] || res >= su.RES_END[k][s]);
                const bool r_fail = g == 2 && su.R_START[k][s] <= i && i <= su.R_END[k][s] &&
                                    (r2 <= su.R_START[k][s] || r2 >= su.R_END[k][s]);
                if (res_fail || r_fail) {
                    p.dc.select_pen(p.pens.red);
                    p.line(p.x1, y1, p.x2, y2);
                } else {
                    p.dc.select_pen(p.pens.light_green);
                    draw_data_segment(p, g, p.points - 2, y1, y2);
                }
            }
        }
    }
    // Called for a hidden channel too, since the marks carry their own display conditions.
    draw_new_marks(loaded, p);
    // A hidden channel has no curve to put the cursor on.
    if (enabled) p.hook(3, p.r.cursor_point, p.group, y1, v[0]);
}

// One measured test curve coloured by its limits (C2, phase, THD, noise
// check, Bl, Hi-2, R-23).
struct TestCurve {
    int code;
    int kind;         // readout kind and x-span slot
    int input_group;  // block of input_data
    int limit_block;  // of the limit arrays
    bool lower_test;
    int first, last;  // segment window
    int cursor;       // cursor index
    const GraphPen* out;
    const GraphPen* in;
    int store_slot;  // -1: drawn directly
    // Point whose segment ends a run in draw_data_segment; without a store slot it has no effect.
    int close;
    bool x_record;
};

void test_curve_block(LoadedType& loaded, Plot& p, const TestCurve& t) {
    std::int16_t v[2];
    p.values(t.code, v);
    const int y1 = p.y_of(v[0]), y2 = p.y_of(v[1]);
    // The window restricts the drawn segments, not the fetch, the readout or the x spans, which
    // are handled at each point the block is called for.
    const int vk = p.r.view_kind;
    if (!p.last_point() && (vk == 0 || vk == 2 || vk == 6) && p.point >= t.first &&
        p.point <= t.last) {
        const int i = p.point;
        const int d = loaded.curves.input_data
                          ? loaded.curves.input_data[t.input_group * INPUT_BLOCK + i]
                          : 0;
        const int at = limit_block_offset(t.limit_block, p.s) + i;
        // Noise and Hi-2 pass lower_test as false and are judged by the upper limit alone.
        p.dc.select_pen(outside(d, limit_at(loaded.curves.upper_limit_x, at),
                                limit_at(loaded.curves.lower_limit_x, at), t.lower_test)
                            ? *t.out
                            : *t.in);
        if (t.store_slot >= 0)
            draw_data_segment(p, t.store_slot, t.close, y1, y2);
        else
            p.line(p.x1, y1, p.x2, y2);
    }
    p.hook(t.code, t.cursor, t.kind, y1, v[0]);
    if (t.x_record) record_x_span(t.kind, p);
}

bool test_panel(const LoadedType& loaded, const Plot& p, const ExtraTest& t, int flag) {
    // A test appears on the panel of its own group, or on the panel of the channel assigned to it
    // while its own_panel value is 0. t.channel is a pointer to member that picks the test's
    // channel table in the setup.
    const bool panel = p.group == t.group ||
                       (p.group == (loaded.setup.*t.channel)[p.step][p.s] && *t.own_panel == 0);
    return panel && extra_test_on(loaded, t, p.s, p.step) && flag == 0;
}

void compensation_block(const LoadedType& loaded, Plot& p) {
    if (p.group != 0 || !shown(g_graph.display_select.ch_a) || p.r.show_overlays != 1 ||
        loaded.has_comp_curve[p.step][p.s] != 1 || p.r.view_kind == 7)
        return;
    std::int16_t v[2];
    p.values(5, v);
    p.dc.select_pen(p.pens.teal);
    draw_overlay_segment(p, v, 5);
}

void c2_phase_thd_blocks(LoadedType& loaded, Plot& p) {
    const auto& su = loaded.setup;
    const int s = p.s, k = p.step, last = p.points - 1;
    compensation_block(loaded, p);
    // C2 is drawn on the panel of group 4 or over channel C; the block is the same for both
    // places.
    if ((p.group == 4 || c2_over_channel_c(loaded, p)) && shown(g_graph.display_select.c2))
        test_curve_block(loaded, p,
                         {37, GROUP_C2, GROUP_C2, LIMIT_C2, true, 0, last, p.r.cursor_point,
                          &p.pens.red, &p.pens.light_green, 4, p.points - 2, true});
    if (p.m_phase.show) {
        // The cursor is clamped so that one outside the test's window still gets a readout at the
        // nearest edge: with a window of 30 to 80, cursor 10 reads out point 30.
        const int first = su.P_STARTPT[k][s], end = su.P_ENDPT[k][s];
        test_curve_block(loaded, p,
                         {45, GROUP_PHASE, GROUP_PHASE, LIMIT_PHASE, true, first, end,
                          clamp_to_window(p.r.cursor_point, first, end), &p.pens.dark_red,
                          &p.pens.green, 5, end - 1, true});
    }
    if (p.m_thd.show)
        test_curve_block(loaded, p,
                         {53, GROUP_THD, GROUP_THD, LIMIT_THD, true, 0, last, p.r.cursor_point,
                          &p.pens.dark_red, &p.pens.green, 6, p.points - 2, true});
}

void hi2_limit_curves(const LoadedType& loaded, Plot& p, int cursor) {
    const int sv = p.r.stat_view;
    // Below stat view 2 the limits are drawn unconditionally, from 2 to 9 only with option 22 on,
    // and from 10 up not at all.
    if (!(sv < 2 || (sv >= 2 && sv <= 9 && option_on(22)))) return;
    // Code 70 is drawn last and so lies on top where the curves meet.
    for (int code : {71, 72, 70}) {
        if (!limit_segment_matters(p, code, cursor)) continue;
        std::int16_t v[2];
        p.values(code, v);
        // Part mark mode 0 means these limits are not dotted outside a marked part.
        draw_limit_segment(loaded, p, v, code, cursor, 0, -1);
    }
}

void noise_bl_hi2_r23_blocks(LoadedType& loaded, Plot& p) {
    const auto& su = loaded.setup;
    const int s = p.s, k = p.step, last = p.points - 1;
    const auto& ds = g_graph.display_select;
    if (p.noise_shown)
        test_curve_block(loaded, p,
                         {59, GROUP_NOISE, GROUP_NOISE, LIMIT_NOISE, false, 0, last,
                          p.r.cursor_point, &p.pens.magenta, &p.pens.blue, -1, 0, false});
    record_x_span(GROUP_NOISE, p);

    if (p.m_bl.show) {
        const int first = su.B_STARTPT[k][s], end = su.B_ENDPT[k][s];
        test_curve_block(loaded, p,
                         {63, GROUP_BL, GROUP_BL, LIMIT_BL, true, first, end,
                          clamp_to_window(p.r.cursor_point, first, end), &p.pens.dark_red,
                          &p.pens.green, 7, end - 1, true});
    }

    if (p.hi2_enabled) {
        // Without installed frequencies f is 0, which fails the range test below, so neither the
        // Hi-2 curve nor its limits are drawn.
        const float f = g_graph_sources.point_frequencies
                            ? g_graph_sources.point_frequencies[s][p.point]
                            : 0.0f;
        if (f >= 20.0f && f <= 1000.0f) {
            const int cursor = clamp_to_window(p.r.cursor_point, p.low_index, p.high_index);
            // Hi-2 keeps its x spans like the other tests, so the point under
            // the mouse is found on its panel too.
            test_curve_block(loaded, p,
                             {69, GROUP_HI2, GROUP_HI2, LIMIT_HI2, false, 0, last, cursor,
                              &p.pens.red, &p.pens.light_green, -1, 0, true});
            hi2_limit_curves(loaded, p, cursor);
        }
    }

    if (p.m_r23.show) {
        const int first = su.R23_START[k][s], end = su.R23_END[k][s];
        test_curve_block(loaded, p,
                         {75, GROUP_R23, GROUP_R23, LIMIT_R23, true, first, end,
                          clamp_to_window(p.r.cursor_point, first, end), &p.pens.dark_red,
                          &p.pens.green, 8, end - 1, true});
    }

    if (p.group == 0 && shown(ds.ch_a) && p.r.show_overlays == 1 && p.r.view_kind != 7) {
        std::int16_t v[2];
        if (loaded.has_master_comp[k][s] == 1) {
            p.values(13, v);
            p.dc.select_pen(p.pens.teal);
            draw_overlay_segment(p, v, 13);
        }
        // Read from step 0 whatever the chain step, unlike the compensation flag above; erase_pass
        // tests the same entries.
        if (loaded.has_master_curve[0][s] == 1) {
            p.values(12, v);
            p.dc.select_pen(p.pens.white_curve());
            draw_overlay_segment(p, v, 12);
        }
    }
}

Member channel_member(const Plot& p) {
    return {channel_panel_shows_channel(p), p.r.cursor_point, false, 0, 0};
}
// Covers C2 over channel C only; limit_blocks adds the panel of group 4 itself.
Member c2_member(LoadedType& loaded, const Plot& p) {
    return {c2_over_channel_c(loaded, p) && shown(g_graph.display_select.c2), p.r.cursor_point,
            false, 0, 0};
}
Member windowed_member(const LoadedType& loaded, const Plot& p, int group, int flag,
                       const StepInt& first, const StepInt& last) {
    // One pair of values serves both as the window and as the bounds of the cursor, so the readout
    // point lies in the part that is drawn.
    const int a = first[p.step][p.s], b = last[p.step][p.s];
    return {test_panel(loaded, p, extra_test_of_group(group), flag),
            clamp_to_window(p.r.cursor_point, a, b), true, a, b};
}
Member thd_member(const LoadedType& loaded, const Plot& p) {
    return {test_panel(loaded, p, extra_test_of_group(GROUP_THD), g_graph.display_select.thd),
            p.r.cursor_point, false, 0, 0};
}

bool stat_curves_exist() {
    // Both levels must be set: the source itself and what it points to.
    const StatisticsSources& st = window_graph_sources().statistics;
    return st.curves && *st.curves;
}

void statistics_blocks(LoadedType& loaded, Plot& p) {
    struct Family {
        bool ave;
        int key;
        const GraphPen* pen;
        int codes[6];  // channel, C2, phase, THD, Bl, R-23
    };
    // Each row is one statistic and each column one member, in the order of the members array
    // below. Key 26 with the fourth member, THD, gives code 55. The key is also the index of the
    // option that switches the row on.
    const Family families[5] = {
        {false, 24, &p.pens.blue, {11, 40, 48, 56, 66, 78}},
        {false, 25, &p.pens.blue, {9, 38, 46, 54, 64, 76}},
        {true, 26, &p.pens.purple, {10, 39, 47, 55, 65, 77}},
        {false, 27, &p.pens.teal, {14, 41, 49, 57, 67, 79}},
        {false, 28, &p.pens.teal, {15, 42, 50, 58, 68, 80}},
    };
    const int sv = p.r.stat_view;
    if (stat_curves_exist()) {
        const Member members[6] = {p.m_channel, p.m_c2, p.m_phase, p.m_thd, p.m_bl, p.m_r23};
        for (const Family& f : families) {
            // Stat view 6 admits each row whose option is on; stat view 5 admits just the row
            // flagged ave.
            if (!(sv == 6 || (f.ave && sv == 5)) || !option_on(f.key)) continue;
            for (int m = 0; m < 6; ++m) {
                const Member& mem = members[m];
                if (!mem.show) continue;
                if (mem.windowed && (p.point < mem.first || p.point > mem.last || p.last_point()))
                    continue;
                std::int16_t v[2];
                p.values(f.codes[m], v);
                p.dc.select_pen(*f.pen);
                draw_statistics_segment(loaded, p, v, f.codes[m], mem.cursor);
            }
        }
    }
    // The best-fit curve stands outside the families: it does not need stat_curves_exist but
    // depends on its own loaded flag, a setting and group 0.
    if ((sv == 5 || sv == 6 || (p.r.show_overlays == 1 && p.r.view_kind != 7)) &&
        g_settings.global_settings[39][0] == 'U' && loaded.has_best_fit == 1 && p.group == 0) {
        std::int16_t v[2];
        p.values(19, v);
        p.dc.select_pen(p.pens.white_curve());
        draw_statistics_segment(loaded, p, v, 19, p.r.cursor_point);
    }
}

void limit_blocks(LoadedType& loaded, Plot& p) {
    const auto& ds = g_graph.display_select;
    const int s = p.s, k = p.step, sv = p.r.stat_view;
    const bool options = sv == 5 || sv == 6;
    // Draws an upper and a lower limit for one member. Code 0 as the lower one means there is
    // none, as for the noise limit 60.
    auto draw_pair = [&](const Member& m, int upper, int lower) {
        if (!m.show) return;
        if (m.windowed && (p.point < m.first || p.point > m.last)) return;
        for (int code : {upper, lower}) {
            if (code == 0) continue;
            // In stat views 5 and 6 the upper limit follows option 22 and the lower one option 23;
            // in other views both are drawn.
            if (options && !option_on(code == upper ? 22 : 23)) continue;
            if (!limit_segment_matters(p, code, m.cursor)) continue;
            std::int16_t v[2];
            p.values(code, v);
            draw_limit_segment(loaded, p, v, code, m.cursor, p.r.part_mark_mode,
                               p.r.part_mark_point);
        }
    };
    const bool not_stats_kind = p.r.view_kind != 2;
    // Changes a copy, because statistics_blocks uses m_channel again at the next point without
    // these extra conditions.
    Member row1 = p.m_channel;
    row1.show = row1.show && not_stats_kind && !(p.group == 0 && p.r.spectrum_view != 0);
    draw_pair(row1, 1, 2);
    const bool bands = p.group == 0 && shown(ds.ch_a) && loaded.extra_limits_on[k][s] == 1 &&
                       p.r.spectrum_view == 0 && not_stats_kind;
    draw_pair({bands, p.r.cursor_point, false, 0, 0}, 20, 21);
    draw_pair({bands, p.r.cursor_point, false, 0, 0}, 22, 23);
    // Here m_c2 alone would miss the panel of group 4, so that case is added.
    const bool c2 = ((p.group == 4 && shown(ds.c2)) || p.m_c2.show) && not_stats_kind;
    draw_pair({c2, p.r.cursor_point, false, 0, 0}, 35, 36);
    // These rows do not test not_stats_kind themselves; under view kind 2 draw_limit_segment still
    // restricts them to the selected curve.
    draw_pair(p.m_phase, 43, 44);
    draw_pair(p.m_thd, 51, 52);
    draw_pair({p.noise_shown, p.r.cursor_point, false, 0, 0}, 60, 0);
    draw_pair(p.m_bl, 61, 62);
    draw_pair(p.m_r23, 73, 74);

    // This curve and the pair below go straight to the canvas: they are neither recorded nor given
    // a readout.
    if (p.group == 0 && shown(ds.ch_a) && sv == 1 && loaded.has_out_comp_curve[k][s] == 1) {
        std::int16_t v[2];
        p.values(16, v);
        if (!p.last_point() && (p.r.view_kind < 2 || p.curve_code == 1)) {
            p.dc.select_pen(p.pens.brown);
            p.line(p.x1, p.y_of(v[0]), p.x2, p.y_of(v[1]));
        }
    }
    if (p.r.view_kind == 6) {
        for (int code : {17, 18}) {
            std::int16_t v[2];
            p.values(code, v);
            if (!p.last_point()) {
                p.dc.select_pen(p.pens.magenta);
                p.line(p.x1, p.y_of(v[0]), p.x2, p.y_of(v[1]));
            }
        }
    }
}

// ---- erase pass of the partial redraws

void erase_pass(LoadedType& loaded, Plot& p) {
    // Paints the old curve out in the background pen before anything new is drawn; run later, it
    // would damage the fresh curves. Kinds 2 to 7 take the previous curve from gfx_old_x, kind 8
    // removes the overlays.
    const int rk = p.r.redraw_kind;
    if (rk < 2 || rk > 8) return;
    const int vk = p.r.view_kind, cc = p.curve_code;
    if (!((vk < 3 || vk == 6) && (cc == 1 || cc == 2 || cc > 4))) return;
    const int m = g_curves.point_edit.moved_point, cursor = p.r.cursor_point;
    p.dc.select_pen(p.pens.erase());
    auto erase_values = [&](const std::int16_t* v) {
        // Uses p.point, p.x1 and p.x2 as working variables; the main loop sets them again. v[i +
        // 1] is read, so the old curve needs a value for each of p.points points.
        for (p.point = 0; p.point < p.points - 1; ++p.point) {
            const int i = p.point;
            bool erase = false;
            switch (rk) {
                case 2:
                case 8:
                    erase = true;
                    break;
                case 3:
                    erase = i >= cursor - 1 && i <= cursor + 1;
                    break;
                case 4:
                    // With moved point 20 segments 20 to 22 go, and the limit redraw then covers
                    // 19 to 22.
                    erase = i >= m && i <= m + 2;
                    break;
                case 5:
                    erase = i >= m - 2 && i <= m - 1;
                    break;
                case 6:
                    erase = i >= m && i <= m + 10;
                    break;
                case 7:
                    erase = i >= m - 11 && i <= m - 1;
                    break;
                default:
                    break;
            }
            if (!erase) continue;
            p.x1 = static_cast<int>(p.left + i * p.x_step);
            p.x2 = static_cast<int>(p.left + (i + 1.0) * p.x_step);
            p.line(p.x1, p.y_of(v[i]), p.x2, p.y_of(v[i + 1]));
        }
    };
    if (rk != 8) {
        if (loaded.curves.gfx_old_x) erase_values(loaded.curves.gfx_old_x);
        return;
    }
    const int s = p.s, k = p.step;
    // The overlays are fetched again rather than remembered, so the erase covers the visible lines
    // only while their values and flags are still those they were drawn with.
    for (int code : {5, 13, 12}) {
        const bool present = (code == 5 && loaded.has_comp_curve[k][s] == 1) ||
                             (code == 13 && loaded.has_master_comp[k][s] == 1) ||
                             (code == 12 && loaded.has_master_curve[0][s] == 1);
        if (!present) continue;
        for (p.point = 0; p.point < p.points - 1; ++p.point) {
            std::int16_t v[2];
            p.values(code, v);
            p.x1 = static_cast<int>(p.left + p.point * p.x_step);
            p.x2 = static_cast<int>(p.left + (p.point + 1.0) * p.x_step);
            p.line(p.x1, p.y_of(v[0]), p.x2, p.y_of(v[1]));
        }
    }
}

}  // namespace

void plot_panel_curve(LoadedType& loaded, Canvas& dc, const PanelPlot& panel,
                      const PlotRequest& r) {
    Plot p(loaded, dc, r);
    // The caller's pen and background colour are held until the last two lines; an early return
    // added in between would have to restore them too.
    const GraphPen entry_pen = dc.select_pen(p.pens.white);
    const Rgb entry_bk = dc.set_bk_colour(plot_background());
    const auto& gv = g_graph.view;
    const auto& su = loaded.setup;
    const bool white = white_scheme();
    p.s = get_active_system_slot();
    p.step = std::clamp(r.chain_step, 0, CHAIN_STEPS - 1);
    // At least two points, since x_step below divides by points - 1.
    p.points = std::clamp<int>(su.POINT[p.s], 2, MAX_POINTS);
    p.group = panel.group;
    p.curve_code = panel.curve_code;
    p.channel_c_view = r.channel_c_view;
    // 0 takes the cell of one panel from the layout, a positive value the whole plotting area. A
    // negative value matches neither branch and leaves a zero-sized rectangle.
    if (r.single_panel == 0) {
        const GraphPanel& e = gv.panels[std::clamp(panel.panel_index, 0, 3)];
        p.left = e.left;
        p.top = e.top + 1;
        p.right = e.right - (white ? 2 : 0);
        p.bottom = e.bottom - (white ? 3 : 1);
    } else if (r.single_panel > 0) {
        p.left = gv.area_left1;
        p.top = gv.area_top1 + 1;
        p.right = gv.area_right2 + (white ? 2 : 0);
        p.bottom = gv.area_bottom2 - (white ? 2 : 1);
    }
    // single_panel 5 shows channel C's group with view 2, so C2 without the channel; 6 to 11
    // become groups 5 to 10. These override the group passed in.
    if (r.single_panel == 5) {
        p.group = GROUP_C;
        p.channel_c_view = 2;
    } else if (r.single_panel >= 6 && r.single_panel <= 11) {
        p.group = r.single_panel - 1;
    }
    p.group = std::clamp(p.group, 0, GROUP_COUNT - 1);

    const ExtraTest& hi2 = extra_test_of_group(GROUP_HI2);
    // Differs from test_panel: the assigned channel's panel qualifies here whatever the test's
    // own_panel value is.
    p.hi2_enabled = (p.group == GROUP_HI2 || p.group == su.H_CH[p.step][p.s]) &&
                    extra_test_on(loaded, hi2, p.s, p.step) && g_graph.display_select.hi2 == 0;
    if (p.hi2_enabled) {
        p.low_index = 0;
        p.high_index = p.points - 1;
        if (const auto* freqs = g_graph_sources.point_frequencies) {
            // The last point at or below each bound wins. Frequencies 10, 20, 500, 1000 and 2000
            // give a low index of 1 and a high index of 3.
            for (int i = 0; i < p.points; ++i) {
                if (freqs[p.s][i] <= 20.0f) p.low_index = i;
                if (freqs[p.s][i] <= 1000.0f) p.high_index = i;
            }
        }
    }

    // If another group is selected, the whole drawing is skipped, but the cursor step and the
    // restoring of pen and colour below still run.
    if (r.selected_only == 0 || (r.selected_only == 1 && r.selected_group == p.group)) {
        p.x_step = static_cast<double>(p.right - p.left) / (p.points - 1);
        p.y_scale = (p.bottom - p.top) / 4096.0;
        p.fixed_count = p.points < 251 ? 250 : 500;
        p.x_step_fixed = (p.right - p.left) / (p.fixed_count == 250 ? 249.0 : 499.0);

        const auto& ds = g_graph.display_select;
        // Visibility is settled once here, so group, step, system and channel_c_view must be final
        // by now.
        p.m_channel = channel_member(p);
        p.m_c2 = c2_member(loaded, p);
        p.m_phase = windowed_member(loaded, p, GROUP_PHASE, ds.phase, su.P_STARTPT, su.P_ENDPT);
        p.m_thd = thd_member(loaded, p);
        p.m_bl = windowed_member(loaded, p, GROUP_BL, ds.bl, su.B_STARTPT, su.B_ENDPT);
        p.m_r23 = windowed_member(loaded, p, GROUP_R23, ds.r23, su.R23_START, su.R23_END);
        p.noise_shown = test_panel(loaded, p, extra_test_of_group(GROUP_NOISE), ds.noise) &&
                        g_graph.noise_panel_hidden == 0;

        // Both erasing steps precede all drawing, as they paint over whatever lies under the old
        // lines.
        erase_pass(loaded, p);
        erase_moved_marks(loaded, p);
        draw_pulse_curve(loaded, p);
        draw_spectrum_curve(p);

        // The order of the blocks is the stacking order: limits lie over statistics, and those
        // over the measured curves. At the last point x2 is one step past the right edge, so a
        // block must test last_point() before it draws a line there.
        for (p.point = 0; p.point < p.points; ++p.point) {
            p.x1 = static_cast<int>(p.left + p.point * p.x_step);
            p.x2 = static_cast<int>(p.left + (p.point + 1.0) * p.x_step);
            channel_block(loaded, p);
            c2_phase_thd_blocks(loaded, p);
            noise_bl_hi2_r23_blocks(loaded, p);
            statistics_blocks(loaded, p);
            limit_blocks(loaded, p);
        }
    }

    // Placed after the loop so that the curves are already on the canvas when the cursor's
    // background is saved. The cursor_saved test keeps a later panel from saving a second time.
    if (is_cursor_saving_code(p.curve_code) && g_graph.cursor_saved == 0 &&
        r.no_cursor_readout == 0)
        save_cursor_and_draw_cross(dc, p.pens.cross(r.part_mark_mode));
    dc.select_pen(entry_pen);
    dc.set_bk_colour(entry_bk);
}

void draw_panel_curve(LoadedType& loaded, Canvas& dc, int group, const PlotRequest& r,
                      double grid_scale, int panel_index) {
    const bool selected = group == r.selected_group;
    // Grid mode 2 draws the grid on each plotted panel, mode 1 on the selected group's panel. It
    // comes before the curves, which then lie on top.
    if (r.single_panel >= 0 && (r.grid_mode == 2 || (selected && r.grid_mode == 1)))
        draw_grid_lines(loaded, dc, grid_scale, panel_index, r.single_panel, group,
                        r.selected_curve);
    // Other panels get code 0, which no recorded curve or readout uses, so they cannot disturb the
    // selected curve's record or cursor.
    plot_panel_curve(loaded, dc, {group, selected ? r.selected_curve : 0, panel_index}, r);
}

void draw_graph_curves(LoadedType& loaded, Canvas& dc, const PlotRequest& request) {
    PlotRequest r = request;
    r.chain_step = std::clamp(r.chain_step, 0, CHAIN_STEPS - 1);
    const int s = get_active_system_slot();
    const auto& gv = g_graph.view;
    const int code = r.selected_curve;
    // The cursor is taken off only while the layout is the one last drawn; after a change of
    // single_panel the saved background belongs elsewhere. This has to come before
    // last_single_panel is updated below.
    if (code > 0 && !(code >= 6 && code <= 8) && r.single_panel == g_graph.last_single_panel &&
        r.selected_only == 1)
        erase_cursor(dc, r.no_cursor_readout);
    // The key holds the group, so the recorded curve is erased when its group is redrawn, even if
    // another code is selected now.
    if (r.redraw_kind == 1 && g_graph.recorded_curve.key == r.selected_group)
        erase_recorded_curve(loaded, dc);
    g_graph.last_single_panel = static_cast<std::int16_t>(r.single_panel);
    if (r.single_panel == 0) {
        for (int p = 0; p < gv.panel_count; ++p) {
            const double scale =
                get_panel_grid_scale(loaded, p, s, code, r.window_kind, r.chain_step);
            // A selected group above 3 takes the place of the panel's own group; for channels 0 to
            // 3 each panel keeps its group.
            const int group = r.selected_group > 3 ? r.selected_group : gv.panels[p].group;
            draw_panel_curve(loaded, dc, group, r, scale, p);
        }
    } else if (r.single_panel > 0) {
        // Panel numbers start at 1 and groups at 0. plot_panel_curve maps numbers 5 to 11 itself.
        const int group = r.single_panel - 1;
        draw_panel_curve(loaded, dc, group, r,
                         get_group_grid_scale(loaded, group, s, code, r.window_kind, r.chain_step),
                         0);
    }
}

void erase_recorded_curve(const LoadedType& loaded, Canvas& dc) {
    const int s = get_active_system_slot();
    // The same line width as limit_pen uses, in the background colour, so the old segments are
    // fully covered.
    const GraphPen pen{LineStyle::Solid, graph_line_width(),
                       white_scheme() ? colour_paper : g_background_colour};
    const GraphPen old = dc.select_pen(pen);
    const RecordedCurve& rc = g_graph.recorded_curve;
    const int points = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    for (int i = 0; i < points - 1; ++i) {
        // Entries without the flag may hold coordinates of an earlier curve. The flags are not
        // cleared here but by the next recording.
        if (!rc.drawn[i]) continue;
        dc.move_to(rc.x1[i], rc.y1[i]);
        dc.line_to(rc.x2[i], rc.y2[i]);
    }
    dc.select_pen(old);
}

PlotRequest plot_request_from_view_state(int selected_only, int no_cursor_readout,
                                         int spectrum_view, int window_kind, int chain_step) {
    // Copies the view into a request; the arguments supply what the view does not decide. Panel
    // rectangles are not part of the copy and are still read from g_graph.view while plotting.
    const auto& gv = g_graph.view;
    PlotRequest r;
    r.view_kind = gv.view_kind;
    r.grid_mode = gv.grid_mode;
    r.cursor_point = gv.cursor_point;
    r.selected_group = gv.selected_group;
    r.selected_curve = gv.selected_curve;
    r.single_panel = gv.single_panel;
    r.selected_only = selected_only;
    r.redraw_kind = gv.redraw_kind;
    r.show_overlays = gv.show_overlays;
    r.stat_view = gv.stat_view;
    r.line_start_mark = gv.line_start_mark;
    r.channel_c_view = gv.channel_c_view;
    r.no_cursor_readout = no_cursor_readout;
    r.spectrum_view = spectrum_view;
    r.part_mark_mode = gv.part_mark_mode;
    r.part_mark_point = gv.part_mark_point;
    r.window_kind = window_kind;
    r.chain_step = chain_step;
    return r;
}
