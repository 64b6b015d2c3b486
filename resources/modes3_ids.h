#pragma once
// Toolbar ids of the windows in modes3.rc, a namespace a toolbar.

// The Resonance sub-mode's toolbar.
namespace ids::resonance_toolbar {
inline constexpr int kToolbar[3] = {2567, 2568, 2569};
}  // namespace ids::resonance_toolbar

// The Pulse sub-mode's toolbar.
namespace ids::pulse_toolbar {
inline constexpr int kToolbar[3] = {200, 939, 67};
}  // namespace ids::pulse_toolbar
