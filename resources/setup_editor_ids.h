/*
 * Names the ids of the one large dialog that edits a setup, grouped as its sections are. Settings
 * repeated for several channels or filters are arrays, and the rest are single constants. The two
 * kinds of array count from different channels, so an index cannot be passed from one to the other
 * unchanged.
 */
#pragma once
// Control ids of the dialogs in setup_editor.rc, a namespace a dialog.

// "Setup Of Parameters"
namespace ids::setup {
inline constexpr int kDialog[3] = {2626, 2625, 2620};

// Buttons.
inline constexpr int kSaveExit = 1;
// 1 and 2 are also the numbers of IDOK and IDCANCEL on Windows; here they stand for save-and-exit
// and plain exit.
inline constexpr int kExit = 2;
inline constexpr int kReference = 1116;
inline constexpr int kDeleteExit = 1117;
inline constexpr int kDefault = 2071;

// "Type".
inline constexpr int kName = 1073;
inline constexpr int kChain = 1006;
inline constexpr int kStatus = 1076;
inline constexpr int kDescription = 1004;
inline constexpr int kHelpFile = 1393;
inline constexpr int kHelpButton = 1016;
inline constexpr int kThreeLimit = 1394;

// "Sweep", "Process Delay", "Sensitivity Test", "I/O ".
inline constexpr int kReverse = 1581;
inline constexpr int kSlow = 37685;
inline constexpr int kStart = 1080;
inline constexpr int kStop = 1081;
inline constexpr int kDelay = 1082;
inline constexpr int kPoints = 1083;
inline constexpr int kTime = 1084;
// 4, and likewise 5 for kSyncDelay and 7 for kWakeup, are numbers Windows also uses for standard
// dialog buttons, so do not take a low id for a button.
inline constexpr int kProcessDelay = 4;
inline constexpr int kProcessOut = 37686;
inline constexpr int kMove = 1085;
inline constexpr int kSenFreq = 1086;
inline constexpr int kIo = 1176;

// "Polarity Test".
inline constexpr int kPolarityOn = 1087;
inline constexpr int kNegative = 1089;
inline constexpr int kAfter = 1580;
inline constexpr int kPulseTime = 1088;
inline constexpr int kSyncDelayOn = 1199;
inline constexpr int kSyncDelay = 5;

// "Output".
inline constexpr int kOutput = 1090;
inline constexpr int kVolt = 1091;
inline constexpr int kDb = 1092;
inline constexpr int kZeroDbLabel = 1467;
inline constexpr int kMuteOut = 41012;
inline constexpr int kMuteMonitor = 41013;
inline constexpr int kWasOn = 41014;
inline constexpr int kWakeup = 7;
inline constexpr int kLeft = 41015;
inline constexpr int kRight = 41016;

// "Compress".
inline constexpr int kCompressRange = 1389;
inline constexpr int kRefCh = 1390;

// "Input": per channel A, B, C, D.
inline constexpr int kValid[4] = {1098, 1099, 1100, 1163};
inline constexpr int kMux[4] = {1093, 1105, 1109, 1164};
inline constexpr int kDetector[4] = {1094, 1106, 1110, 1165};
inline constexpr int kGain[4] = {1095, 1107, 1111, 1166};
inline constexpr int kSmoothing[4] = {1096, 1108, 1112, 1167};
inline constexpr int kSmoothingC2 = 1118;
inline constexpr int kGainNote = 1622;
inline constexpr int kPointsPerOctave = 2169;

// "Filter": per filter of channel B, C, D (index 0, 1, 2).
inline constexpr int kFilterOn[3] = {1168, 1667, 1169};
inline constexpr int kFilterType[3] = {1102, 1668, 1170};
inline constexpr int kFilterHar[3] = {1103, 1669, 1172};
inline constexpr int kFilterFreq[3] = {1115, 1670, 1173};
inline constexpr int kFilterBw[3] = {1502, 1671, 1503};
inline constexpr int kFilterGain[3] = {1113, 1672, 1174};
inline constexpr int kFilterDisplay[3] = {1114, 1673, 1175};
inline constexpr int kFilterLimit[3] = {1204, 1674, 1011};

// "Auto Save".
inline constexpr int kDataApp = 1395;
inline constexpr int kDataRej = 1396;
inline constexpr int kResults = 1397;
inline constexpr int kDataPath = 1614;
inline constexpr int kDataPathButton = 1551;
inline constexpr int kResultPath = 1615;
inline constexpr int kResultPathButton = 1552;
}  // namespace ids::setup
