#pragma once
// Control ids of the dialogs in utility_windows.rc and its toolbars, a namespace each.

// "Utility - Record Select"
namespace ids::ask_stat {
inline constexpr int kDialog[3] = {281, 788, 789};
inline constexpr int kNumberStart = 1451;
inline constexpr int kNumberEnd = 1452;
inline constexpr int kNumberCount = 1465;
inline constexpr int kDateStart = 1446;
inline constexpr int kDateEnd = 1616;
inline constexpr int kDateCount = 1617;
inline constexpr int kCodeStart = 1618;
inline constexpr int kCodeEnd = 1619;
inline constexpr int kCodeCount = 1453;
inline constexpr int kApproved = 1457;
inline constexpr int kRejected = 1458;
inline constexpr int kUserApproved = 1459;
inline constexpr int kUserRejected = 1460;
inline constexpr int kNumberOnly = 1466;
inline constexpr int kOk = 1463;
inline constexpr int kCancel = 1464;
inline constexpr int kDefault = 1779;
}  // namespace ids::ask_stat

// "Select Processing Ch"
namespace ids::ask_channel {
inline constexpr int kDialog[3] = {2496, 2497, 2498};
inline constexpr int kChannelA = 1242;
inline constexpr int kChannelB = 1244;
inline constexpr int kChannelC = 1243;
inline constexpr int kChannelD = 1245;
inline constexpr int kChannelC2 = 2024;
inline constexpr int kPhase = 2025;
inline constexpr int kThd = 2026;
inline constexpr int kBl = 1022;
inline constexpr int kR23 = 2503;
inline constexpr int kAll = 1246;
}  // namespace ids::ask_channel

// "Statistical Data - Collect": automatic or manual.
namespace ids::auto_step {
inline constexpr int kDialog[3] = {256, 752, 2280};
inline constexpr int kType = 1249;
inline constexpr int kChannels = 1254;
inline constexpr int kAutomatic = 1250;
inline constexpr int kManual = 1251;
inline constexpr int kCancel = 1252;
}  // namespace ids::auto_step

// "Statistical Data - Collect": the suppress values.
namespace ids::collect {
inline constexpr int kDialog[3] = {2499, 2501, 2502};
inline constexpr int kType = 1255;
inline constexpr int kChannels = 1261;
inline constexpr int kSuppressA = 1257;
inline constexpr int kSuppressB = 1258;
inline constexpr int kSuppressC = 1259;
inline constexpr int kSuppressC2 = 1719;
inline constexpr int kSuppressD = 1260;
inline constexpr int kSuppressPhase = 1013;
inline constexpr int kSuppressThd = 1021;
inline constexpr int kSuppressBl = 1024;
inline constexpr int kSuppressR23 = 2504;
inline constexpr int kAccept = 1262;
inline constexpr int kDisable = 1263;
inline constexpr int kDefault = 1777;
}  // namespace ids::collect

// "Statistical Data - Display Collect"
namespace ids::display_collect {
inline constexpr int kDialog[3] = {258, 776, 777};
inline constexpr int kDisplay = 879;
inline constexpr int kReject = 1265;
inline constexpr int kBlack = 1409;
inline constexpr int kWhite = 1434;
}  // namespace ids::display_collect

// "Utility - Select Limit & Background"
namespace ids::limit_gfx {
inline constexpr int kDialog[3] = {591, 778, 779};
inline constexpr int kLimitsOn = 1213;
inline constexpr int kLimitsOff = 1216;
inline constexpr int kBlack = 1455;
inline constexpr int kWhite = 1461;
inline constexpr int kContinue = 1468;
}  // namespace ids::limit_gfx

// "Message": a statistics job at work.
namespace ids::stat_work {
inline constexpr int kDialog[3] = {3950, 3951, 3952};
inline constexpr int kText = 1335;
inline constexpr int kStop = 2;
}  // namespace ids::stat_work

// "Utility functions": the test results window's toolbar.
namespace ids::utility_toolbar {
inline constexpr int kToolbar[3] = {452, 945, 946};
}  // namespace ids::utility_toolbar

// "Utility - Process Statistical Data": its toolbar.
namespace ids::process_stat_toolbar {
inline constexpr int kToolbar[3] = {2460, 2462, 2466};
}  // namespace ids::process_stat_toolbar
