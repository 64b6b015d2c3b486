#pragma once
// The rules of the Select Curve choice of the statistics window that need no
// window: which "Display Channels" box may be cleared, how the boxes' states
// become the display flags, where the selected curve moves when its curves
// are hidden or shown, and how channel C and C2 share the graphs.

struct LoadedType;

// The groups of the "Display Channels" boxes, in the order their states are
// applied.
enum CurveChoiceGroup : int {
    CHOICE_A,
    CHOICE_B,
    CHOICE_C,
    CHOICE_D,
    CHOICE_CURRENT,
    CHOICE_PHASE,
    CHOICE_THD,
    CHOICE_BL,
    CHOICE_R23,
    CHOICE_GROUPS
};

// The display flag of a group in g_graph.display_select.
int& choice_display_flag(int group);
// 1 when the processing is restricted to the group (its flag, or for a test
// its own-panel flag, is 2).
bool choice_restricted(int group);
// The test of a row (phase, THD, Bl, R-23) is on for system 0.
bool choice_test_on(const LoadedType& loaded, int group);
// The channel 0..3 a test is measured on; -1 for the channels and Current.
int choice_test_channel(const LoadedType& loaded, int group);

// Whether a "Display Channels" box may be cleared while `checked` tells which
// boxes are set: only while another box shows a curve of the same channel.
bool choice_box_may_clear(const LoadedType& loaded, int group, const bool checked[CHOICE_GROUPS]);

// The boxes' states (1 shown, 0 hidden) made the display flags, in group
// order; a flag of 2 stays. Each change moves the selected curve of
// g_graph.view to a curve that is still displayed.
void apply_curve_choice(const LoadedType& loaded, const int states[CHOICE_GROUPS]);

// g_utility.util_c_mode from the display flags after a choice.
void set_c_mode_from_choice();
