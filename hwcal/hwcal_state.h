#pragma once
// Program-wide state of the two calibration readouts: each has a stop event
// (auto-reset: the worker's test consumes it), a lock around its text output,
// a run flag, its target and the last texts it showed. The texts outlive the
// calibration dialog, which empties them when it opens.

#include <atomic>
#include <mutex>

inline constexpr int kReadoutTextSize = 10;

extern std::atomic<int> g_re_readout_stop;
extern std::atomic<int> g_impedance_readout_stop;
extern std::mutex g_re_readout_lock;
extern std::mutex g_impedance_readout_lock;
extern std::atomic<int> g_re_readout_run;
extern std::atomic<int> g_impedance_readout_run;
// 0 Load = 20 ohm, 1 Load = 2 ohm.
extern std::atomic<int> g_re_readout_field;
// 0 channel A, 1 channel B.
extern std::atomic<short> g_impedance_readout_channel;
// Written under the readout's lock.
extern char g_re_readout_text[2][kReadoutTextSize];
extern char g_impedance_readout_text[2][kReadoutTextSize];
