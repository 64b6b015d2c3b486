#pragma once
// Control ids of the dialogs in dbf_manager.rc, a namespace a dialog.

// "Dbase Manager"
namespace ids::dbf_manager {
inline constexpr int kDialog[3] = {2519, 2520, 2521};
inline constexpr int kReindex = 1061;
// "Save Data as Demo Data in Setup-Mode".
inline constexpr int kDemoA = 1064;
inline constexpr int kDemoB = 1070;
inline constexpr int kDemoC = 1075;
inline constexpr int kDemoD = 1097;
inline constexpr int kDemoC2 = 1078;
inline constexpr int kDemoPhase = 1119;
inline constexpr int kDemoThd = 2177;
inline constexpr int kDemoNoise = 1125;
inline constexpr int kDemoBl = 1145;
inline constexpr int kDemoPolarity = 1171;
inline constexpr int kDemoHi2 = 33392;
inline constexpr int kDemoR23 = 33393;
inline constexpr int kSaveUpper = 33626;
inline constexpr int kOk = 1157;
inline constexpr int kCancel = 1159;
}  // namespace ids::dbf_manager
