#pragma once
// Toolbar ids of the windows in utility_windows2.rc, a namespace a toolbar.

// "Utility - Best Fit": its toolbar.
namespace ids::best_fit_toolbar {
inline constexpr int kToolbar[3] = {263, 951, 952};
}  // namespace ids::best_fit_toolbar

// The new-limits window's toolbar.
namespace ids::new_limits_toolbar {
inline constexpr int kToolbar[3] = {2439, 2456, 2458};
}  // namespace ids::new_limits_toolbar
