#pragma once
// The family choosers of the Reference mode's Include and Reset: one button
// per limit family, offered where the type of system 0 uses the family.

// Chooser codes (curves/limits.h): 1..4 channels, 5 all, 6 cancel, 7 and 8
// the second and third limit, 9 C2, 10 phase, 11 THD, 12 noise check,
// 13 Bl, 14 R-23.
struct ChooserButton {
    int id;
    int code;
};
inline constexpr int kChooserButtons = 14;
// Button ids of "Include Measurement to Limits" and of "Reset Limits".
extern const ChooserButton kIncludeButtons[kChooserButtons];
extern const ChooserButton kResetButtons[kChooserButtons];

// Whether the family of `code` is offered for the type of system 0.
bool chooser_code_offered(int code);
