#pragma once
// The simulated station as the "sim" backend of the driver list.

namespace audio {

inline constexpr const char* kSimBackend = "sim";

// Registers the backend; whoever composes the program calls it once.
void register_sim_backend();

}  // namespace audio
