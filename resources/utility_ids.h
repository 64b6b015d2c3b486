#pragma once
// Control ids of the dialogs in utility.rc, a namespace a dialog.

// "Utility Select"
namespace ids::utility_select {
inline constexpr int kDialog[3] = {2453, 2454, 2455};
inline constexpr int kProcessStat = 2045;
inline constexpr int kConvertStat = 2046;
inline constexpr int kCopyReference = 2047;
inline constexpr int kExportReference = 2048;
inline constexpr int kImportReference = 2049;
inline constexpr int kLogManager = 2052;
inline constexpr int kExit = 2051;
}  // namespace ids::utility_select

// "List Data File": one type.
namespace ids::util_list {
inline constexpr int kDialog[3] = {102, 796, 797};
inline constexpr int kList = 1219;
inline constexpr int kOk = 1217;
inline constexpr int kCancel = 1218;
}  // namespace ids::util_list

// "List Data File": one type or all of them.
namespace ids::util_list1 {
inline constexpr int kDialog[3] = {249, 802, 803};
inline constexpr int kList = 1222;
inline constexpr int kUseAll = 1221;
inline constexpr int kUseSelected = 1220;
inline constexpr int kCancel = 1223;
}  // namespace ids::util_list1

// "Statistical Data - Select Menu"
namespace ids::how_to_process {
inline constexpr int kDialog[3] = {250, 794, 795};
inline constexpr int kProcess = 1224;
inline constexpr int kProcessExtract = 1225;
inline constexpr int kProcessExtractDelete = 1226;
inline constexpr int kCopyDelete = 1227;
inline constexpr int kDelete = 1228;
inline constexpr int kCancel = 1229;
}  // namespace ids::how_to_process

// "Statistical Data - Number Field Select"
namespace ids::ask_number {
inline constexpr int kDialog[3] = {279, 800, 801};
inline constexpr int kType = 1439;
inline constexpr int kStartLabel = 1437;
inline constexpr int kStart = 1440;
inline constexpr int kEndLabel = 1438;
inline constexpr int kEnd = 1441;
inline constexpr int kMaxCount = 1442;
inline constexpr int kOk = 1443;
inline constexpr int kAll = 1444;
inline constexpr int kCancel = 1445;
inline constexpr int kDefault = 1781;
}  // namespace ids::ask_number

// "Select - Number Fiels"
namespace ids::ask_number_field {
inline constexpr int kDialog[3] = {278, 808, 809};
inline constexpr int kNumberOnly = 1435;
inline constexpr int kAllFields = 1436;
}  // namespace ids::ask_number_field

// "Statistical Data - Date Field Select"
namespace ids::list_date {
inline constexpr int kDialog[3] = {251, 798, 799};
inline constexpr int kType = 1230;
inline constexpr int kStartLabel = 1420;
inline constexpr int kStart = 1233;
inline constexpr int kEndLabel = 1421;
inline constexpr int kEnd = 1234;
inline constexpr int kMaxCount = 1237;
inline constexpr int kOk = 1235;
inline constexpr int kAll = 1422;
inline constexpr int kCancel = 1236;
inline constexpr int kDefault = 1780;
}  // namespace ids::list_date

// "Statistical Data - Select Menu": overwrite or append the extraction target.
namespace ids::overwrite {
inline constexpr int kDialog[3] = {253, 782, 783};
inline constexpr int kFile = 1238;
inline constexpr int kOverwrite = 1239;
inline constexpr int kAppend = 1240;
inline constexpr int kCancel = 1241;
}  // namespace ids::overwrite

// "Statistical Data - Delete Type"
namespace ids::del_stat {
inline constexpr int kDialog[3] = {259, 792, 793};
inline constexpr int kFile = 1273;
inline constexpr int kType = 1274;
inline constexpr int kSize = 1270;
inline constexpr int kStatus = 1275;
inline constexpr int kProgress = 1269;
inline constexpr int kDelete = 1271;
inline constexpr int kCancel = 1272;
}  // namespace ids::del_stat

// "Convert Data - Text line Format"
namespace ids::line_row {
inline constexpr int kDialog[3] = {265, 780, 781};
inline constexpr int kLine = 1308;
inline constexpr int kRow = 1307;
inline constexpr int kExit = 1306;
}  // namespace ids::line_row

// "Convert Data - Text string Format"
namespace ids::line_delim {
inline constexpr int kDialog[3] = {266, 774, 775};
inline constexpr int kComma = 1312;
inline constexpr int kSemicolon = 1313;
inline constexpr int kStandard = 1316;
inline constexpr int kLimited = 1317;
inline constexpr int kAccept = 1310;
inline constexpr int kExit = 1309;
}  // namespace ids::line_delim

// "Process Data"
namespace ids::smooth {
inline constexpr int kDialog[3] = {255, 786, 787};
inline constexpr int kWith = 1247;
inline constexpr int kWithout = 1248;
}  // namespace ids::smooth
