#pragma once
// Toolbar ids of the windows in run_views.rc, a namespace a toolbar.

// The Run Statistics window's toolbar.
namespace ids::run_statistics_toolbar {
inline constexpr int kToolbar[3] = {2589, 2583, 2584};
}  // namespace ids::run_statistics_toolbar
