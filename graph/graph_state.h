#pragma once
// Program-wide state of the graph drawing: the graph view state shared by
// every graph view and the graph commands, and the marks the curve plotter
// remembers between plots. Accessed only from the thread of the window that
// has input; nothing here is locked.

#include <cstdint>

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
