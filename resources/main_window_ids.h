#pragma once
// Control ids of the dialogs in main_window.rc, a namespace a dialog.

// "Version"
namespace ids::version {
inline constexpr int kDialog[3] = {100, 920, 921};
inline constexpr int kText = 1406;
inline constexpr int kOk = 1;
}  // namespace ids::version
