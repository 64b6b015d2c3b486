#pragma once
// Toolbar ids of the windows in run_cursor.rc, a namespace a toolbar.

// The Run - Cursor window's toolbar.
namespace ids::run_cursor_toolbar {
inline constexpr int kToolbar[3] = {235, 594, 595};
}  // namespace ids::run_cursor_toolbar
