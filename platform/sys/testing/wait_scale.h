#pragma once
// The test command's factor of the bounds of waits (sys::scaled_ms), so that
// they hold on a busy machine. Every test program and the scripted program
// link wait_scale.cpp, which takes the factor before main(); the shipped
// program does not.

namespace sys::testing {

inline constexpr const char* kWaitScaleVariable = "Z950_WAIT_SCALE";
inline constexpr int kMaxWaitScale = 1000;

// The factor `text` gives (a whole number 1..kMaxWaitScale); 0 when it gives
// none. Unset (null) is 1.
int wait_scale_from(const char* text);

}  // namespace sys::testing
