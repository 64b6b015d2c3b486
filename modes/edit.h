#pragma once
// The Edit mode's rules on the graph view state: its opening state, the
// enables of its sub-mode commands, and where the mouse is on the panels
// (panel, point column and the limit value under the pointer).

#include <cstdint>

#include "graphcmd/display_mode.h"

struct LoadedType;

// The frame's menu enables besides g_edit_mode's.
struct EditFrameEnables {
    int f_average_on = 0;
    int sen_ave_on = 0;
    int convert_on = 0;
    int resonance_on = 0;
    int slope_on = 0;
};

// The graph state and enables the Edit window opens with.
EditFrameEnables open_edit_state(const LoadedType& loaded);

// "&Gain Adjust": a level channel in dB (not C, not SPL) of data not yet
// compensated.
int gain_adjust_rule(const LoadedType& loaded, int group);
// The curve families the selected group edits and scales by its curve code.
bool curve_editable(int group, int code);
bool curve_scalable(int group, int code);
// The curves "Curve Editor" opens.
bool curve_editor_accepts(int code);

// --- The mouse on the panels of g_graph.view.

// 1 when the client point lies in panel i's hit rectangle.
bool panel_hit(int i, int x, int y);
// The TestGroup whose point columns a curve code uses: its family's group,
// else the panel's.
int x_extent_group(int code, int panel_group);
// Point index of the column under client x in the panel of clicked_panel
// (mouse_panel); -1 when x is in no column.
int point_at_x(const LoadedType& loaded, int x);
// The stored 12-bit value of the selected curve that client y stands for
// in panel i, through the panel's display scale; 0 outside the panel.
int value_at_y(const LoadedType& loaded, int x, int y, int i);
