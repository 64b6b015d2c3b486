#pragma once
// Control ids of the dialogs in setup_store.rc, a namespace a dialog.

// "Save File"
namespace ids::save_file {
inline constexpr int kDialog[3] = {214, 670, 671};
inline constexpr int kSaveReference = 1131;
inline constexpr int kSaveCompensation = 1129;
inline constexpr int kSaveMaster = 1130;
inline constexpr int kSaveBestFit = 1182;
inline constexpr int kQuitSave = 1132;
}  // namespace ids::save_file

// "Delete Parameters"
namespace ids::delete_parameters {
inline constexpr int kDialog[3] = {216, 922, 25};
inline constexpr int kDeleteType = 1133;
inline constexpr int kDeleteCompensation = 1134;
inline constexpr int kDeleteOutCompress = 1135;
inline constexpr int kDeleteMaster = 1136;
inline constexpr int kDeleteMasterComp = 1137;
inline constexpr int kDeleteBestFit = 1188;
inline constexpr int kQuitDelete = 1138;
}  // namespace ids::delete_parameters

// "Include Measurement to Limits": one button a curve family.
namespace ids::include_limits {
inline constexpr int kDialog[3] = {2476, 2477, 2478};
inline constexpr int kChannelA = 1424;
inline constexpr int kChannelB = 1425;
inline constexpr int kChannelC = 1426;
inline constexpr int kChannelD = 1427;
inline constexpr int kSecond = 1429;
inline constexpr int kThird = 1430;
inline constexpr int kC2 = 1432;
inline constexpr int kPhase = 1810;
inline constexpr int kNoise = 2081;
inline constexpr int kThd = 1811;
inline constexpr int kBl = 1433;
inline constexpr int kR23 = 2484;
inline constexpr int kAll = 1428;
inline constexpr int kCancel = 1431;
}  // namespace ids::include_limits

// "Reset Limits": one button a curve family.
namespace ids::reset_limits {
inline constexpr int kDialog[3] = {2516, 2518, 2483};
inline constexpr int kChannelA = 1815;
inline constexpr int kChannelB = 2083;
inline constexpr int kChannelC = 1816;
inline constexpr int kChannelD = 1817;
inline constexpr int kSecond = 1818;
inline constexpr int kThird = 1821;
inline constexpr int kC2 = 1819;
inline constexpr int kPhase = 1820;
inline constexpr int kNoise = 1824;
inline constexpr int kThd = 1823;
inline constexpr int kBl = 1049;
inline constexpr int kR23 = 37663;
inline constexpr int kAll = 2082;
inline constexpr int kCancel = 1822;
}  // namespace ids::reset_limits

// "Load / List Tolerance Curve"
namespace ids::tolerance_load {
inline constexpr int kDialog[3] = {184, 59, 705};
inline constexpr int kLoadList = 1121;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::tolerance_load

// "Save / List Tolerance Curve"
namespace ids::tolerance_save {
inline constexpr int kDialog[3] = {186, 706, 707};
inline constexpr int kSaveName = 1123;
inline constexpr int kSaveList = 1124;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::tolerance_save

// "Set F-Ave test limit"
namespace ids::ave_limit {
inline constexpr int kDialog[3] = {476, 720, 721};
inline constexpr int kAveUpper = 1573;
inline constexpr int kAveUpperUnit = 1577;
inline constexpr int kAveLower = 1574;
inline constexpr int kAveLowerUnit = 1576;
inline constexpr int kAveStatus = 1579;
inline constexpr int kAveOk = 1575;
inline constexpr int kCancel = 2;
inline constexpr int kAveReset = 1572;
}  // namespace ids::ave_limit

// "Set F test limit"
namespace ids::f_limit {
inline constexpr int kDialog[3] = {223, 62, 711};
inline constexpr int kFHigh = 1194;
inline constexpr int kFLow = 1195;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::f_limit

// "Set Q test parameters"
namespace ids::q_limit {
inline constexpr int kDialog[3] = {192, 712, 713};
inline constexpr int kQMethods = 1197;
inline constexpr int kQRe = 1198;
inline constexpr int kQHigh = 1126;
inline constexpr int kQLow = 1127;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::q_limit

// "Move Data "
namespace ids::move_data {
inline constexpr int kDialog[3] = {276, 716, 717};
inline constexpr int kMove = 1423;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::move_data

// "Frequency  Averange Select Group": the edit of each bound by index
// (TOL_1 .. TOL_30).
namespace ids::group_bounds {
inline constexpr int kDialog[3] = {285, 52, 53};
inline constexpr int kBoundEdits[30] = {1495, 1494, 1493, 1488, 1487, 1486, 1485, 1498, 1497, 1496,
                                        1492, 1491, 1490, 1489, 1280, 1606, 1607, 1608, 1609, 1610,
                                        1611, 1403, 1612, 1613, 1398, 1399, 1400, 1401, 1402, 1404};
inline constexpr int kOk = 1500;
inline constexpr int kCancel = 1501;
inline constexpr int kReset = 1499;
inline constexpr int kDefault = 2074;
}  // namespace ids::group_bounds
