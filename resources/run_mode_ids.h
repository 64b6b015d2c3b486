#pragma once
// Control ids of the dialogs in run_mode.rc and its toolbars, a namespace each.

// "Warning": statistics stored for another type.
namespace ids::run_ask_stat {
inline constexpr int kDialog[3] = {273, 668, 669};
inline constexpr int kText = 1342;
inline constexpr int kReset = 1340;
inline constexpr int kDisable = 1341;
}  // namespace ids::run_ask_stat

// "Number": the caller sets its caption and prompt.
namespace ids::number {
inline constexpr int kDialog[3] = {505, 929, 66};
inline constexpr int kPrompt = 1862;
inline constexpr int kEdit = 1860;
inline constexpr int kIncrease = 1863;
inline constexpr int kOk = 1858;
inline constexpr int kCancel = 1859;
inline constexpr int kDefault = 1861;
}  // namespace ids::number

// The Run Mode window's toolbar.
namespace ids::run_mode_toolbar {
inline constexpr int kToolbar[3] = {2587, 2580, 2586};
}  // namespace ids::run_mode_toolbar
