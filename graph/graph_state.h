#pragma once
// Program-wide state of the graph drawing: the graph view state shared by
// every graph view and the graph commands, and the marks the curve plotter
// remembers between plots. Accessed only from the thread of the window that
// has input; nothing here is locked.

#include <cstdint>
#include <memory>

#include "graph/canvas.h"
#include "graph/sources.h"

struct GraphPanel {
    std::int16_t group;  // TestGroup of the panel's channel
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

struct GraphViewState {
    std::int16_t panel_count;    // 0..4
    std::int16_t record_x_span;  // 1: the plotter records g_point_x_span
    GraphPanel panels[4];
    std::int16_t area_left1, area_top1, area_right1, area_bottom1;
    std::int16_t area_left2, area_right2, area_top2, area_bottom2;
    std::int16_t system;  // test system shown, 0..2
    std::int16_t view_kind;
    std::int16_t grid_mode;
    std::int16_t redraw_kind;
    std::int16_t selected_curve;  // CurveCode, 0 none
    std::int16_t selected_group;  // TestGroup of the selected curve
    std::int16_t cursor_point;
    std::int16_t single_panel;  // 0 all panels, else enlarged group + 1
    std::int16_t redraw_flag;
    std::int16_t fast_cursor;
    std::int16_t submode_opened;
    std::int16_t show_overlays;
    std::int16_t stat_view;
    std::int16_t line_start_mark;  // -1 none
    std::int16_t line_start_value;
    std::int16_t active_panel;
    std::int16_t tone_on;
    std::int16_t channel_c_view;
    std::int16_t replace_mode;
    std::int16_t mouse_panel;
    std::int16_t mouse_selected;
    std::int16_t part_mark_mode;
    std::int16_t part_mark_point;  // -1 none
    double panel_divisions[4];
    std::int32_t result_step;
};

extern GraphViewState g_graph_view_state;

// 1 while the plotter holds the background under the cursor cross.
extern std::int16_t g_cursor_saved;
// Positions under which the plotter last drew its marks; -1 draws them anew.
extern std::int16_t g_cursor_marks[4];      // resonance and R window edges
extern std::int16_t g_line_marks[2];        // pulse window start and end
extern std::int16_t g_marker_lines[2];      // band-average start and end
extern std::int16_t g_include_marks[2][4];  // select start and end per channel

// Make the plotter draw its marks anew (-1 everywhere) and forget the
// background saved under the cursor.
void reset_cursor_marks();
void reset_line_marks();
void reset_marker_lines();
void reset_include_marks();
void discard_cursor_background();

// --- Display switches the graphs read; the dialogs, the run, the modes and
// the statistics utility write them.

// Select Display flags: 0 shown, 1 hidden; the channel and Current flags may
// hold 2, the kind the statistics utility processes, which shows as 0.
struct DisplaySelect {
    int ch_a, ch_b, ch_c, ch_d, c2, phase, thd, noise, bl, hi2, r23;
    // The flag of channel group 0..3 (A..D); no other group is a channel's.
    int channel(int group) const {
        switch (group) {
            case 0:
                return ch_a;
            case 1:
                return ch_b;
            case 2:
                return ch_c;
            case 3:
                return ch_d;
            default:
                return 1;
        }
    }
};
extern DisplaySelect g_display_select;
// 0: the test's curve is also drawn over its channel's panel; 1: not; 2: the
// test is the kind the statistics utility shows alone.
extern int g_phase_own_panel, g_thd_own_panel, g_bl_own_panel, g_r23_own_panel, g_hi2_own_panel;
// The noise-check curve and verdict are shown only while this is 0: each
// production test sets it to 1 and its evaluation to 0 when it heard noise.
extern int g_noise_panel_hidden;

// --- Layout

struct GraphClientRect {
    int left, top, right, bottom;
};
// Filled by each view before it draws.
extern GraphClientRect g_graph_client_rect;
// 1 while a graph view's panels are laid out and a paint may replot the
// curves alone; 0 asks its next paint to draw everything.
extern std::int16_t g_graph_partial_redraw;
// Client width + 4 and height + 52 of the graph view painted last.
extern std::int16_t g_graph_view_width, g_graph_view_height;
// Start and end frequency of the system shown, copied by the layout.
extern std::int32_t g_axis_start_freq, g_axis_end_freq;
// Character cell of the graph font (Courier New): width 8..12, height 14..21.
extern int g_graph_char_width, g_graph_char_height;

// Screen x of point i ([g][0][i]) and of point i + 1 ([g][1][i]) of the curve
// last plotted in a panel of group g, while record_x_span is 1.
extern std::int16_t g_point_x_span[11][2][500];

// --- Cursor

struct CursorBox {
    std::int16_t x, y, left, right, top, bottom;
};
extern CursorBox g_cursor_box;
// The box the next restore puts the background back into.
extern CursorBox g_cursor_restore_box;
// The pixels under the cross while g_cursor_saved is 1.
extern std::unique_ptr<graph::PixelBlock> g_cursor_background;
// 1 after a cursor restore: the next paint replots the curves only.
extern std::int16_t g_quick_redraw;
// Right end of the readout line, set by each view when it paints.
extern std::int16_t g_readout_right;
// 1 after a whole-curve or marked-part move: the readout shows the change.
extern std::int16_t g_delta_mode;
extern std::int16_t g_delta_reference;
// single_panel of the previous plot; a change skips the cursor restore.
extern std::int16_t g_last_single_panel;

// Segments of the selected curve as last drawn, for erasing it.
struct RecordedCurve {
    std::int16_t x1[500], y1[500], x2[500], y2[500];
    bool drawn[500];    // recorded by the plot that drew the curve last
    std::int16_t key;   // group of the panel the curve was drawn in
    std::int16_t code;  // its CurveCode
};
extern RecordedCurve g_recorded_curve;

// --- Window marks: last drawn point (-1 none) and x of each mark.
extern std::int16_t g_window_mark_points[4];  // resonance start, end; R start, end
extern std::int16_t g_window_mark_x[4];
extern std::int16_t g_line_mark_x[2];        // pulse window
extern std::int16_t g_marker_line_x[2];      // band average (F-average) window
extern std::int16_t g_include_mark_x[2][4];  // select part per channel

// Every value above and of the record back to its program-start state.
void reset_graph_state();

// What a window may change of the values above for its own display: the
// view record, the display selection, the marks and the redraw and readout
// switches. A mode takes it as it is entered and puts it back when it is
// left, so that nothing it changed shows in another window.
struct GraphDisplay {
    GraphViewState view{};
    DisplaySelect select{};
    int own_panels[5] = {};  // phase, THD, Bl, R-23, Hi-2
    std::int16_t partial_redraw = 0;
    std::int16_t quick_redraw = 0;
    std::int16_t delta_mode = 0, delta_reference = 0;
    std::int16_t last_single_panel = 0;
    std::int16_t cursor_marks[4] = {-1, -1, -1, -1};
    std::int16_t line_marks[2] = {-1, -1};
    std::int16_t marker_lines[2] = {-1, -1};
    std::int16_t include_marks[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
    std::int16_t window_mark_points[4] = {-1, -1, -1, -1};
};
GraphDisplay take_graph_display();
// Puts it back; no background is held under a cursor afterwards, so the
// next paint draws the view whole.
void put_back_graph_display(const GraphDisplay& d);
