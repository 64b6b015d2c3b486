#pragma once
// Toolbar ids of the windows in modes.rc, a namespace a toolbar.

// The Reference Mode window's toolbar.
namespace ids::reference_toolbar {
inline constexpr int kToolbar[3] = {2479, 2474, 2475};
}  // namespace ids::reference_toolbar

// The Edit Mode window's toolbar.
namespace ids::edit_toolbar {
inline constexpr int kToolbar[3] = {2469, 2406, 2409};
}  // namespace ids::edit_toolbar
