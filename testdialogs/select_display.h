#pragma once
// The rules of the "Select Display" dialog: which curve boxes a type offers,
// that every panel keeps a curve, and how the ticks become the hide flags of
// g_graph.display_select.

struct LoadedType;

enum SelectDisplayBox : int {
    kBoxChA,
    kBoxChAHide,
    kBoxChB,
    kBoxChC,
    kBoxChD,
    kBoxCurrent,
    kBoxPhase,
    kBoxThd,
    kBoxNoise,
    kBoxBl,
    kBoxHi2,
    kBoxR23,
    kSelectBoxCount
};

struct SelectDisplayBoxes {
    bool ticked[kSelectBoxCount] = {};
    bool enabled[kSelectBoxCount] = {};
};

// The boxes as the dialog opens for a system and chain step. A curve the type
// cannot show gets its hide flag set here.
SelectDisplayBoxes open_select_display(const LoadedType& loaded, int system, int step);
// "Ch A Hide" can be enabled: channel A and a statistics curve to show.
bool ch_a_hide_available(const LoadedType& loaded, int system, int step);
// Unticking `box` leaves another ticked curve on its panel.
bool select_display_may_untick(const LoadedType& loaded, const bool ticked[kSelectBoxCount],
                               int box, int system, int step);
// The ticks into the hide flags (only 0 and 1 change); a selected curve that
// goes hidden gives way to one still shown on its panel.
void apply_select_display(const LoadedType& loaded, const bool ticked[kSelectBoxCount], int system,
                          int step);
