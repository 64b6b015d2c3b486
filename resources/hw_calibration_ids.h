#pragma once
// Control ids of the dialogs in hw_calibration.rc, a namespace a dialog.

// "Hw Soft Calibration & Test Menu "
namespace ids::hw_calibration {
inline constexpr int kDialog[3] = {2405, 2467, 2468};
inline constexpr int kRatio = 33599;
inline constexpr int kGain = 33598;
inline constexpr int kGainSpin = 33597;
inline constexpr int kTarget = 33596;
inline constexpr int kMinus20A = 33607;
inline constexpr int kOutputAFactor = 33609;
inline constexpr int kOutputASpin = 33623;
inline constexpr int kImpedanceA = 33608;
inline constexpr int kMinus20B = 33610;
inline constexpr int kOutputBFactor = 33613;
inline constexpr int kOutputBSpin = 33612;
inline constexpr int kImpedanceB = 33611;
inline constexpr int kOutputA = 33617;
inline constexpr int kOutputB = 33618;
inline constexpr int kLoad20 = 33600;
inline constexpr int kImpedanceFactor = 33628;
inline constexpr int kImpedanceSpin = 33619;
inline constexpr int kRe20 = 33601;
inline constexpr int kLoad2 = 33603;
inline constexpr int kLoadFactor = 33606;
inline constexpr int kLoadSpin = 33621;
inline constexpr int kRe2 = 33604;
// The output lines' Bit 0 .. Bit 7.
inline constexpr int kOutBits[8] = {33556, 33557, 33558, 33559, 33560, 33561, 33562, 33563};
// The input lines shown: Bit 0, 1, 2, 3 and 7.
inline constexpr int kInputBoxes[5] = {33564, 33565, 33566, 33567, 33568};
inline constexpr int kReadInput = 33620;
inline constexpr int kDefault = 33615;
inline constexpr int kOk = 33616;
inline constexpr int kCancel = 33614;
}  // namespace ids::hw_calibration
