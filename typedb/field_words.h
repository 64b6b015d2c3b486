#pragma once
// The words a field's codes are written as, one list per field, the code
// its place in the list (counted from the list's first code where that is
// not 0), padded as written. The type text's export writes them, its
// import's word lines take them back, and the change log names a field by
// them where it names it so; a log that names a field otherwise keeps its own
// words.

namespace field_words {

// The on/off word of a 0/1 setting.
inline constexpr const char* kOnOff[] = {"OFF", "ON "};
// The same without the trailing blank (the average groups' frequency flags).
inline constexpr const char* kOnOffBare[] = {"OFF", "ON"};

// A channel setting 0..3: the channel a test shows or takes its input from.
inline constexpr const char* kChannel[] = {"Ch A", "Ch B", "Ch C", "Ch D"};

// A smoothing setting 0..7: its fraction of an octave, and the word after it.
inline constexpr int kSmoothingSettings = 8;
inline constexpr const char* kSmoothingFractions[kSmoothingSettings] = {
    "OFF", "1/48", "1/24", "1/12", "1/6", "1/3", "2/3", "3/3"};
// Blanks for no smoothing; empty outside the settings.
inline const char* smoothing_word(long setting) {
    return setting == 0 ? "   " : setting >= 1 && setting < kSmoothingSettings ? "Octave" : "";
}

// SWEEP_REV, and the slow flag of SWEEPSLOW.
inline constexpr const char* kSweepDirection[] = {"Forward", "Reverse"};
inline constexpr const char* kSweepSpeed[] = {"Normal", "Slow"};
// The process-output flag of SWEEPSLOW.
inline constexpr const char* kProcessOutput[] = {"Off ", "On  "};
// C_REF_CH, OUT_CH.
inline constexpr const char* kCompressorReference[] = {"OFF", "Ch. B", "Ch. D"};
inline constexpr const char* kOutputChannel[] = {"A", "B"};
// PULS_PP, and the position of PULS_POS.
inline constexpr const char* kPulsePolarity[] = {"POSITIVE", "NEGATIVE"};
inline constexpr const char* kPulsePosition[] = {"First", "After"};
// A bit of OUT_MUTE as its line writes it: "On" for a set bit, but "Off" for
// a set left or right bit, an output that plays.
inline constexpr const char* kMute[] = {"Off", "On"};
// Q_TYPE, EBP_TYPE.
inline constexpr const char* kQType[] = {
    "Qms: -3dB approx.", "Qms: Re",          "Qms: Zmin approx.", "Qts: Re",
    "Qts: Zmin approx.", "Qms: Measured Re", "Qts: Measured Re"};
inline constexpr const char* kEbpType[] = {"Use: Re", "Use: Zmin approx.", "Use: Measured Re"};
// SLP_HZPTS, SLP_SPAN.
inline constexpr const char* kSlopeUnits[] = {"dB/KHz", "dB/Points", "dB/Oct"};
inline constexpr const char* kSlopeSpan[] = {"Units", "Span"};
// LOUDNESS 0..6.
inline constexpr const char* kLoudness[] = {"OFF",
                                            "SLR 200 - 4000 Hz",
                                            "RLR 200 - 4000 Hz",
                                            "SLR 100 - 8000 Hz",
                                            "RLR 100 - 8000 Hz",
                                            "SLR dk 315 - 3150 Hz",
                                            "RLR dk 315 - 3150 Hz"};
// F1_TYPE..F4_TYPE, eight characters each.
inline constexpr const char* kFilterType[] = {"OFF     ", "TRK-BP  ", "TRK-HP  ",
                                              "FIX-HP  ", "TRK-HP++", "FIX-HP++",
                                              "FIX-HP~ ", "TRK-HP~ ", "MOD-HP  "};
// F2_DISP..F4_DISP and T_DISP, nine characters each.
inline constexpr const char* kDisplay[] = {"Absolute ", "Relative ", "Relative%"};
// T_HAR, T_DET.
inline constexpr const char* kThdHarmonic[] = {"  ", "2  ", "3  ", "2+3", ">=2"};
inline constexpr const char* kThdDetector[] = {"LOG", "SPL"};
// B_GAIN -2..4, four characters each.
inline constexpr long kBlGainFirst = -2;
inline constexpr const char* kBlGain[] = {" 0.2", " 0.5", " 1.0", " 2.0", " 5.0", "10.0", "20.0"};
// R_MODE: any code but 0 is MIN.
inline constexpr const char* kR2Mode[] = {"MAX", "MIN"};

}  // namespace field_words
