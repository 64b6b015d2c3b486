#pragma once
// Toolbar ids of the windows in run_results.rc, a namespace a toolbar.

// The Run Statistics Results window's toolbar.
namespace ids::run_results_toolbar {
inline constexpr int kToolbar[3] = {2590, 2591, 2592};
}  // namespace ids::run_results_toolbar
