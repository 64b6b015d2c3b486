#pragma once
// Control ids of the dialogs in main_window.rc and its toolbars, a namespace each.

// "Version"
namespace ids::version {
inline constexpr int kDialog[3] = {100, 920, 921};
inline constexpr int kText = 1406;
inline constexpr int kOk = 1;
}  // namespace ids::version

// The main window's toolbar.
namespace ids::main_toolbar {
inline constexpr int kToolbar[3] = {128, 24, 593};
}  // namespace ids::main_toolbar
