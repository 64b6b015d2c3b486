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

struct GraphClientRect {
    int left, top, right, bottom;
};

struct CursorBox {
    std::int16_t x, y, left, right, top, bottom;
};

// Segments of the selected curve as last drawn, for erasing it.
struct RecordedCurve {
    std::int16_t x1[500], y1[500], x2[500], y2[500];
    bool drawn[500];    // recorded by the plot that drew the curve last
    std::int16_t key;   // group of the panel the curve was drawn in
    std::int16_t code;  // its CurveCode
};

struct GraphState {
    GraphViewState view{};

    // 1 while the plotter holds the background under the cursor cross.
    std::int16_t cursor_saved = 0;
    // Positions under which the plotter last drew its marks; -1 draws them anew.
    std::int16_t cursor_marks[4] = {-1, -1, -1, -1};  // resonance and R window edges
    std::int16_t line_marks[2] = {-1, -1};            // pulse window start and end
    std::int16_t marker_lines[2] = {-1, -1};          // band-average start and end
    // Select start and end per channel.
    std::int16_t include_marks[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};

    // --- Display switches the graphs read; the dialogs, the run, the modes
    // and the statistics utility write them.
    DisplaySelect display_select{};
    // 0: the test's curve is also drawn over its channel's panel; 1: not; 2:
    // the test is the kind the statistics utility shows alone.
    int phase_own_panel = 0, thd_own_panel = 0, bl_own_panel = 0, r23_own_panel = 0,
        hi2_own_panel = 0;
    // The noise-check curve and verdict are shown only while this is 0: each
    // production test sets it to 1 and its evaluation to 0 when it heard noise.
    int noise_panel_hidden = 0;

    // --- Layout
    // Filled by each view before it draws.
    GraphClientRect client_rect{};
    // Start and end frequency of the system shown, copied by the layout.
    std::int32_t axis_start_freq = 0, axis_end_freq = 0;
    // Character cell of the graph font (Courier New): width 8..12, height 14..21.
    int char_width = 8, char_height = 14;
    // Screen x of point i ([g][0][i]) and of point i + 1 ([g][1][i]) of the
    // curve last plotted in a panel of group g, while record_x_span is 1.
    std::int16_t point_x_span[11][2][500]{};

    // --- Cursor
    CursorBox cursor_box{};
    // The box the next restore puts the background back into.
    CursorBox cursor_restore_box{};
    // The pixels under the cross while cursor_saved is 1.
    std::unique_ptr<graph::PixelBlock> cursor_background;
    // 1 after a cursor restore: the next paint replots the curves only.
    std::int16_t quick_redraw = 0;
    // Right end of the readout line, set by each view when it paints.
    std::int16_t readout_right = 0;
    // 1 after a whole-curve or marked-part move: the readout shows the change.
    std::int16_t delta_mode = 0;
    std::int16_t delta_reference = 0;
    // single_panel of the previous plot; a change skips the cursor restore.
    std::int16_t last_single_panel = 0;
    RecordedCurve recorded_curve{};

    // --- Window marks: last drawn point (-1 none) and x of each mark.
    std::int16_t window_mark_points[4] = {-1, -1, -1, -1};  // resonance start, end; R start, end
    std::int16_t window_mark_x[4]{};
    std::int16_t line_mark_x[2]{};        // pulse window
    std::int16_t marker_line_x[2]{};      // band average (F-average) window
    std::int16_t include_mark_x[2][4]{};  // select part per channel

    void reset() { *this = GraphState{}; }
};
extern GraphState g_graph;

// Make the plotter draw its marks anew (-1 everywhere) and forget the
// background saved under the cursor.
void reset_cursor_marks();
void reset_line_marks();
void reset_marker_lines();
void reset_include_marks();
void discard_cursor_background();

// g_graph and the sources back to their program-start state.
void reset_graph_state();

// What a window may change of the graph state for its own display, under
// the same names: the view record, the display selection, the marks and the
// redraw and readout switches. A mode takes it as it is entered and puts it
// back when it is left, so that nothing it changed shows in another window.
struct GraphDisplay {
    GraphViewState view{};
    DisplaySelect display_select{};
    int phase_own_panel = 0, thd_own_panel = 0, bl_own_panel = 0, r23_own_panel = 0,
        hi2_own_panel = 0;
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
