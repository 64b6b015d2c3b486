/*
 * Names the numeric ids of the password, graph display, hardware and global menu dialogs, so that
 * code and operator scripts need no bare numbers. Each namespace pairs the three ids of a dialog
 * with those of its controls, and an array holds a row of like controls picked by index.
 * read_ids_header also reads these lines as text and reports any that leave its strict form.
 */
#pragma once
// Control ids of the dialogs in settings.rc, a namespace a dialog.

// The code prompt: the caller sets its caption and label.
namespace ids::key_id {
inline constexpr int kDialog[3] = {143, 654, 655};
inline constexpr int kLabel = 1055;
inline constexpr int kCode = 1054;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
// create_path uses 1765 as well: an id picks out a control within its dialog, not across the
// program, so look it up together with the dialog.
inline constexpr int kDefault = 1765;
}  // namespace ids::key_id

// "Create Pass Word Code"
namespace ids::psw_create {
inline constexpr int kDialog[3] = {523, 652, 653};
inline constexpr int kCode = 2064;
inline constexpr int kConfirm = 2065;
inline constexpr int kMessage = 2066;
inline constexpr int kOk = 2067;
inline constexpr int kCancel = 2068;
inline constexpr int kDefault = 1750;
}  // namespace ids::psw_create

// "Enter Pass Word Code"
namespace ids::psw_enter {
inline constexpr int kDialog[3] = {524, 27, 30};
inline constexpr int kCode = 1730;
inline constexpr int kOk = 1731;
inline constexpr int kCancel = 1732;
inline constexpr int kDefault = 1748;
}  // namespace ids::psw_enter

// "Pass Word Manager": the label and the field-and-list of each code list,
// and the Disable box of every list but User ID.
namespace ids::psw_mgr {
inline constexpr int kDialog[3] = {526, 662, 663};
// Index i means the same code list here and in kLists: list 3 has label 1753 and field 1743. The
// labels do not rise with the index, so sorting them would caption the wrong lists.
inline constexpr int kLabels[8] = {1752, 1751, 1754, 1753, 1755, 1756, 2075, 2078};
inline constexpr int kLists[8] = {1740, 1741, 1742, 1743, 2069, 1749, 2070, 2077};
// Seven boxes serve eight lists, so a list index does not carry over to a box. The ids do not
// follow the order of the names either: kDisableCompAdjust is 1759, kDisableMaster 1758.
inline constexpr int kDisableSetup = 1757;
inline constexpr int kDisableCompAdjust = 1759;
inline constexpr int kDisableMaster = 1758;
inline constexpr int kDisableCalibration = 1760;
inline constexpr int kDisableGlobal = 1761;
inline constexpr int kDisableHwConfig = 2076;
inline constexpr int kDisableHwCalibration = 2079;
inline constexpr int kNewMaster = 1744;
inline constexpr int kOk = 1745;
inline constexpr int kCancel = 1746;
inline constexpr int kDefault = 1747;
}  // namespace ids::psw_mgr

// "Graph Display": the font-size boxes for the settings 0..4 (100 % .. 150 %).
namespace ids::graph_style {
inline constexpr int kDialog[3] = {913, 47, 50};
// The index is the setting, so 4 is box 1315 for 150 %. The gaps between ids are uneven: search
// the array for a clicked id instead of subtracting 1266.
inline constexpr int kFontSizes[5] = {1266, 1268, 1277, 1311, 1315};
inline constexpr int kFine = 1214;
inline constexpr int kBold = 1256;
inline constexpr int kCancel = 2;
inline constexpr int kOk = 1322;
inline constexpr int kDefault = 1407;
}  // namespace ids::graph_style

// "Hw Config Menu ": the digital output grid in columns Bit 3 .. Bit 6
// (result output lines 0..3), one row a key.
namespace ids::hw_config {
inline constexpr int kDialog[3] = {2624, 2623, 2617};
inline constexpr int kLatency = 33581;
inline constexpr int kLatencySpin = 33582;
inline constexpr int kPhaseDelay = 33583;
inline constexpr int kPhaseDelaySpin = 33584;
// This spin is one below its field, 33586 against 33587, while the spins of kLatency and
// kPhaseDelay are one above theirs.
inline constexpr int kTestDelay = 33587;
inline constexpr int kTestDelaySpin = 33586;
inline constexpr int kSumResults = 33580;
inline constexpr int kRate48K = 872;
inline constexpr int kRate96K = 871;
inline constexpr int kRate192K = 2194;
inline constexpr int kSwapInputs = 33624;
inline constexpr int kDisableMonitor = 33627;
inline constexpr int kPcSound = 35625;
inline constexpr int kPulsePos = 35622;
inline constexpr int kPulseNeg = 35623;
inline constexpr int kApproveOn = 33588;
inline constexpr int kApproveText = 33589;
inline constexpr int kRejectOn = 33590;
inline constexpr int kRejectText = 33591;
inline constexpr int kFlagRed = 33592;
inline constexpr int kFlagYellow = 33593;
inline constexpr int kNoiseOn = 33578;
inline constexpr int kNoiseText = 33577;
inline constexpr int kAveFile = 33594;
inline constexpr int kCrest = 35621;
inline constexpr int kRunInit = 35624;
inline constexpr int kRightInvert = 37705;
inline constexpr int kExtAmp = 41011;
inline constexpr int kBit3[22] = {2198, 2199, 2200, 2201, 2205, 2204, 2224, 2228, 2232, 2241, 2254,
                                  2236, 1205, 1267, 1337, 1456, 2259, 2264, 2418, 2271, 2275, 2540};
inline constexpr int kBit4[22] = {2206, 2209, 2212, 2215, 2221, 2218, 2225, 2229, 2233, 2242, 2525,
                                  1196, 1253, 1303, 1408, 1462, 2260, 2265, 2420, 2426, 2430, 2541};
inline constexpr int kBit5[22] = {2207, 2210, 2213, 2216, 2222, 2219, 2226, 2230, 2234, 2243, 2526,
                                  1200, 1264, 1314, 1410, 2255, 2261, 2267, 2422, 2273, 2277, 2278};
// The reader joins a wrapped row up to its semicolon before matching it, so a comment between the
// braces would make the row an error.
inline constexpr int kBit6[22] = {2208, 2211, 2214, 2217, 2223, 2220, 2227, 2231, 2235, 2244, 2527,
                                  1202, 1276, 1321, 1454, 2256, 2262, 2269, 2424, 2428, 2434, 2544};
inline constexpr int kCancel = 2;
// Cancel keeps the usual 2 but OK is not 1, so a handler that tests for 1 would miss it.
inline constexpr int kOk = 33579;
inline constexpr int kDefault = 33595;
}  // namespace ids::hw_config

// "Global Menu ": the storing, folder and browse rows are Reference, Data
// and Results.
namespace ids::global_menu {
inline constexpr int kDialog[3] = {2599, 2600, 2601};
inline constexpr int kKeyboard = 877;
inline constexpr int kExternal = 1010;
inline constexpr int kCancelRecord = 1052;
inline constexpr int kMultiplex = 1139;
inline constexpr int kSystem3 = 1141;
inline constexpr int kRepeat = 1143;
inline constexpr int kC2Stop = 1782;
inline constexpr int kChainOn = 1025;
inline constexpr int kChainOff = 1026;
inline constexpr int kDelay = 1030;
inline constexpr int kBreakOn = 1028;
inline constexpr int kBreakOff = 1029;
inline constexpr int kNoiseCount = 2609;
inline constexpr int kSupply48V[3] = {33574, 33575, 33576};
inline constexpr int kByApprove = 1032;
inline constexpr int kByReject = 1033;
// The index is shared with kFolders and kBrowse: Data, index 1, is 1035 here, folder 1046 and
// browse 1560.
inline constexpr int kStoring[3] = {1034, 1035, 1036};
inline constexpr int kDataFormat = 1037;
inline constexpr int kStatistics = 1040;
inline constexpr int kReload = 1043;
inline constexpr int kAll = 1041;
inline constexpr int kApproved = 1042;
inline constexpr int kAutoScale = 1044;
inline constexpr int kGraphDelay = 1140;
inline constexpr int kUserId = 1038;
inline constexpr int kPassword = 1039;
inline constexpr int kLock = 1538;
inline constexpr int kGains[7] = {1411, 1412, 1413, 1414, 1415, 1416, 1417};
inline constexpr int kRs = 1419;
inline constexpr int kVoltage = 33544;
inline constexpr int kTestSignal = 33543;
inline constexpr int kFolders[3] = {1045, 1046, 1047};
inline constexpr int kBrowse[3] = {1559, 1560, 1561};
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1160;
}  // namespace ids::global_menu

// "Create Path": asks before a typed folder is created.
namespace ids::create_path {
inline constexpr int kDialog[3] = {141, 44, 45};
inline constexpr int kList = 1051;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::create_path
