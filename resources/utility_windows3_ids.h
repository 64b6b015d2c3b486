/*
 * Ties the resource script's numbers to compile-time names, so that the templates and the code
 * handling their controls meet on the same ids. The second dialog pairs a save id with a reset id
 * for the same nine suffixes. Ids are grouped by purpose, not by value.
 */
#pragma once
// Control ids of the dialogs in utility_windows3.rc, a namespace a dialog.

// "Select Curve "
namespace ids::select_curve {
// One set of control ids serves the three templates, so a control renumbered in one needs the same
// id in the others.
inline constexpr int kDialog[3] = {2506, 2507, 2508};
// "Display Channels".
inline constexpr int kShowA = 2142;
// B, C and D run from 2134 to 2136 but A is 2142, so no index added to kShowA finds them.
inline constexpr int kShowB = 2134;
inline constexpr int kShowC = 2135;
inline constexpr int kShowD = 2136;
inline constexpr int kShowCurrent = 2140;
inline constexpr int kShowPhase = 2138;
inline constexpr int kShowThd = 2141;
inline constexpr int kShowBl = 2137;
inline constexpr int kShowR23 = 2510;
// "Display Curve".
inline constexpr int kUpper = 1285;
inline constexpr int kLower = 1286;
inline constexpr int kMax = 1287;
inline constexpr int kMin = 1288;
inline constexpr int kAverage = 1279;
inline constexpr int kPlusStd = 1281;
inline constexpr int kMinusStd = 1282;
inline constexpr int kSigmaList = 1278;
// "Select Best Fit".
inline constexpr int kFitA = 1283;
inline constexpr int kFitB = 1284;
inline constexpr int kFitC = 1289;
inline constexpr int kFitD = 1290;
inline constexpr int kFitC2 = 1023;
inline constexpr int kFitPhase = 2029;
inline constexpr int kFitThd = 2030;
inline constexpr int kFitBl = 1031;
inline constexpr int kFitR23 = 2509;
inline constexpr int kRefList = 1291;
inline constexpr int kOk = 1292;
inline constexpr int kCancel = 1293;
}  // namespace ids::select_curve

// "Save Type"
namespace ids::save_type {
inline constexpr int kDialog[3] = {2511, 2512, 2513};
inline constexpr int kOk = 1294;
// Equals the Windows IDCANCEL, which the dialog manager also sends for the Esc key.
inline constexpr int kCancel = 2;
inline constexpr int kName = 1295;
inline constexpr int kDefault = 1774;
// "Save  Limits".
inline constexpr int kSaveA = 33524;
inline constexpr int kSaveB = 33525;
inline constexpr int kSaveC = 33526;
inline constexpr int kSaveD = 33527;
inline constexpr int kSaveBl = 33528;
inline constexpr int kSavePhase = 33529;
inline constexpr int kSaveCurrent = 33530;
inline constexpr int kSaveThd = 33531;
inline constexpr int kSaveR23 = 37681;
// "Reset Ai Channels".
inline constexpr int kResetA = 33532;
// Up to kResetThd a reset id is its save id plus 8, as 33525 + 8 = 33533; kResetR23 is kSaveR23
// plus 1.
inline constexpr int kResetB = 33533;
inline constexpr int kResetC = 33534;
inline constexpr int kResetD = 33535;
inline constexpr int kResetBl = 33536;
inline constexpr int kResetPhase = 33537;
inline constexpr int kResetCurrent = 33538;
inline constexpr int kResetThd = 33539;
inline constexpr int kResetR23 = 37682;
}  // namespace ids::save_type
