#pragma once
// The type's own folders in their stored form (with a trailing backslash),
// created on request before the setup editor accepts them or the result
// writers build file names on them.

inline constexpr int kConfigDatPath = 4;   // DAT_PATH
inline constexpr int kConfigStatPath = 5;  // STAT_PATH

// `which` is kConfigDatPath or kConfigStatPath; any other value does nothing
// and gives 0. Result: that of create_missing_path, or 0 for an empty path.
int ensure_config_path(int which, int system);
