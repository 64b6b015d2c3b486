#pragma once
// Control ids of the dialogs in modes5.rc and its toolbars, a namespace each.

// "New Scale - Gain"
namespace ids::new_value {
inline constexpr int kDialog[3] = {199, 718, 719};
inline constexpr int kNewValue = 32883;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1770;
}  // namespace ids::new_value

// The Gain Adjust sub-mode's toolbar.
namespace ids::gain_adjust_toolbar {
inline constexpr int kToolbar[3] = {195, 65, 938};
}  // namespace ids::gain_adjust_toolbar

// The F-Average sub-mode's toolbar.
namespace ids::f_average_toolbar {
inline constexpr int kToolbar[3] = {2379, 2380, 2374};
}  // namespace ids::f_average_toolbar
