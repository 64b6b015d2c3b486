#pragma once
// Control ids of the dialogs in modes2.rc and its toolbars, a namespace each.

// "Reference Curve Editor"
namespace ids::curve_list {
inline constexpr int kDialog[3] = {540, 923, 924};
inline constexpr int kTitle = 2153;
inline constexpr int kUnit = 2143;
inline constexpr int kList = 2145;
inline constexpr int kFrequency = 873;
inline constexpr int kValue = 875;
inline constexpr int kSlope = 2152;
inline constexpr int kEnter = 2146;
inline constexpr int kDelete = 2147;
inline constexpr int kResetAll = 2151;
inline constexpr int kLoad = 2148;
inline constexpr int kReplace = 2150;
inline constexpr int kReadFile = 1050;
inline constexpr int kWriteFile = 1057;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 2149;
}  // namespace ids::curve_list

// The Convert window's toolbar.
namespace ids::convert_toolbar {
inline constexpr int kToolbar[3] = {162, 55, 163};
}  // namespace ids::convert_toolbar

// The Scale Window window's toolbar.
namespace ids::scale_window_toolbar {
inline constexpr int kToolbar[3] = {169, 842, 932};
}  // namespace ids::scale_window_toolbar

// The Tolerance window's toolbar.
namespace ids::tolerance_toolbar {
inline constexpr int kToolbar[3] = {180, 933, 934};
}  // namespace ids::tolerance_toolbar
