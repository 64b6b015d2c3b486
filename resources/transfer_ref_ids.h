#pragma once
// Control ids of the dialogs in transfer_ref.rc, a namespace a dialog.

// "Reference Utility - Select "
namespace ids::util_copy {
inline constexpr int kDialog[3] = {454, 790, 791};
inline constexpr int kList = 1297;
inline constexpr int kListMedia = 1298;
inline constexpr int kToMedia = 1299;
inline constexpr int kFromMedia = 1300;
inline constexpr int kRename = 1301;
inline constexpr int kDelete = 1302;
inline constexpr int kExit = 1296;
}  // namespace ids::util_copy

// "Type list"
namespace ids::util_copy_type_list {
inline constexpr int kDialog[3] = {314, 744, 2427};
inline constexpr int kList = 1304;
inline constexpr int kExit = 2;
}  // namespace ids::util_copy_type_list

// "Type list ": the types a pattern matches.
namespace ids::util_type_list2 {
inline constexpr int kDialog[3] = {267, 746, 2274};
inline constexpr int kPattern = 1319;
inline constexpr int kList = 1320;
inline constexpr int kOk = 1504;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1773;
}  // namespace ids::util_type_list2

// "Type list - Rename Type"
namespace ids::util_type_rename {
inline constexpr int kDialog[3] = {269, 750, 2276};
inline constexpr int kList = 1328;
inline constexpr int kFrom = 1330;
inline constexpr int kTo = 1329;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::util_type_rename

// "Overwrite / Rename"
namespace ids::util_overwrite {
inline constexpr int kDialog[3] = {268, 784, 785};
inline constexpr int kName = 1326;
inline constexpr int kOverwrite = 1323;
inline constexpr int kOverwriteAll = 1605;
inline constexpr int kNo = 1325;
inline constexpr int kOk = 1327;
inline constexpr int kDefault = 1778;
}  // namespace ids::util_overwrite
