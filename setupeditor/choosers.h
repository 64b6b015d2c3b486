#pragma once
// The Include and Reset choosers of the Reference mode: one button per curve
// family, enabled where the type of system 0 uses that family. A button
// leaves its code in `choice`; 6 means nothing is to be done.

#include <span>

#include "setupeditor/controls.h"

struct LoadedType;

enum ChooserCode : short {
    CHOOSE_A = 1,
    CHOOSE_B = 2,
    CHOOSE_C = 3,
    CHOOSE_D = 4,
    CHOOSE_ALL = 5,
    CHOOSE_CANCEL = 6,
    CHOOSE_SECOND = 7,
    CHOOSE_THIRD = 8,
    CHOOSE_C2 = 9,
    CHOOSE_PHASE = 10,
    CHOOSE_THD = 11,
    CHOOSE_NOISE = 12,
    CHOOSE_BL = 13,
    CHOOSE_R23 = 14,
};

struct ChooserButton {
    int id;
    ChooserCode code;
};

// The buttons of "Include Measurement to Limits" and of "Reset Limits".
std::span<const ChooserButton> include_chooser_buttons();
std::span<const ChooserButton> reset_chooser_buttons();

int include_chooser_resource();
int reset_chooser_resource();

// Whether the type of system 0, chain step 0, uses the family of a code.
bool chooser_code_enabled(const LoadedType& loaded, ChooserCode code);
// Enables the buttons of a chooser; the result is the starting choice.
short init_chooser(const LoadedType& loaded, DialogControls& c,
                   std::span<const ChooserButton> buttons);
