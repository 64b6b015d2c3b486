#pragma once
// The graph commands: one dispatcher of numbered commands for every graph
// window and its workers. Everything works on g_graph.view and the setup
// and curve buffers of the type handed in; the windows only turn keys, mouse
// and menu commands into codes.

#include <cstdint>

#include "graphcmd/graphcmd_state.h"
#include "typedb/type_setup.h"

struct LoadedType;
namespace graph {
class Canvas;
}
namespace ui {
class Window;
}

// View kinds of the calling windows.
enum GraphViewKind : int {
    kEditView = 0,  // Edit Mode graph window and Spectrum window
    kRunCursorView = 1,
    kNewLimitsView = 2,
    kBestFitView = 3,
};

// Command codes the windows send.
enum GraphCode : int {
    kFastMode = 0,
    kCursorLeft = 1,
    kCursorRight = 2,
    kNextCurve = 3,
    kPreviousCurve = 4,
    kNextPanel = 5,
    kZoomIn = 6,
    kZoomOut = 7,
    kPointsUp = 8,
    kPointsDown = 9,
    kPointsLeft = 10,
    kPointsRight = 11,
    kLineMark = 12,
    kMoveUp = 13,
    kMoveDown = 14,
    kCenterLimits = 15,
    kLowLimitOff = 16,
    kResetChannelLimit = 17,
    kPartLeft = 18,
    kPartRight = 19,
    kCurveConvert = 20,
    kScaleWindow = 21,
    kToleranceCurve = 22,
    kResonanceTest = 23,
    kGainAdjust = 24,
    kPolarityWindow = 25,
    kStatisticsCurves = 26,
    kTestTone = 27,
    kCalibrate = 28,
    kFreqAverage = 29,
    kRepaint = 30,
    kMarkChanged = 31,
    kMarkSet = 32,
    kMarkedPartUp = 33,
    kMarkedPartDown = 34,
};

// What the calling window hands in with each command.
struct GraphCall {
    // The type whose setup and curves the command works on.
    LoadedType& loaded;
    graph::Canvas& dc;
    ui::Window* parent = nullptr;
    int view_kind = kEditView;
    int display_variant = 0;
    int legend = 0;
    int spectrum = 0;
    int rescale = 0;
    int chain_step = 0;
};

void run_graph_command(LoadedType& loaded, graph::Canvas& dc, ui::Window* parent, int view_kind,
                       int code, int display_variant, int legend, int spectrum, int rescale,
                       int chain_step);
void run_graph_command(const GraphCall& call, int code);

// The new-limits window's status line under the plot area.
void draw_replace_prompt(graph::Canvas& dc, int view_kind);
// Its text for a curve code; empty when the command replaces nothing.
const char* replace_prompt_text(int curve_code, char* buffer, int size);

// --- Cursor
void toggle_fast_cursor(graph::Canvas& dc);
// "Fast cursor" on the top line, lit while the fast cursor is on.
void draw_fast_cursor_label(graph::Canvas& dc);
void move_cursor_right(LoadedType& loaded, int chain_step);
void move_cursor_left(LoadedType& loaded, int chain_step);
void repaint_graph(const GraphCall& call);
// Retunes a playing test tone to the cursor point.
void retune_test_tone(LoadedType& loaded, int chain_step);

// --- Limit edits and the edit sub-mode openers (view kind 0)
void run_limit_edit(const GraphCall& call, int code);
// The TestGroup whose smoothing records an edit of `code` in `group` touches.
int edited_family(int code, int group);

// The grid scale the panel of `group` was laid out with and the one it
// would get now; false when no panel shows the group.
bool stored_grid_scale(const LoadedType& loaded, int group, int view_kind, int chain_step,
                       double& stored, double& now);

// --- Compensation calibration (Run - Cursor window)
void calibrate_compensation(const GraphCall& call);

// --- Panels and curves
void display_next_graph(const GraphCall& call);
void display_next_curve(const GraphCall& call);
void display_previous_curve(const GraphCall& call);
// Role mapping of a code into the family whose upper-limit code is given
// (1 channel, 35 C2, 43 phase, 51 THD, 61 Bl, 73 R-23, 60 noise, 70 Hi-2).
int map_curve_to_family(int code, int family_upper);
// The statistics sequences of the Utility windows (direction 0 next, 1
// previous; `code` already stepped).
std::int16_t find_next_display_curve(const LoadedType& loaded, int code, int direction, int group,
                                     int display_variant, int system, int step);
// The best-fit window's sequences, same conventions.
std::int16_t find_best_fit_curve(const LoadedType& loaded, int code, int direction, int group,
                                 int display_variant, int system, int step);
// The Edit Mode, Spectrum and Run - Cursor windows' sequences.
std::int16_t find_graph_curve(const LoadedType& loaded, int code, int direction, int group,
                              int display_variant, int view_kind, int system, int step);
