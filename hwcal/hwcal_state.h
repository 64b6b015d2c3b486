#pragma once
// Program-wide state of the two calibration readouts: each has a stop event
// (auto-reset: the worker's test consumes it), a lock around its text output,
// a run flag, its target and the last texts it showed. The texts outlive the
// calibration dialog, which empties them when it opens.

#include <atomic>
#include <mutex>

inline constexpr int kReadoutTextSize = 10;

struct HwcalState {
    std::atomic<int> re_readout_stop{0};
    std::atomic<int> impedance_readout_stop{0};
    std::mutex re_readout_lock;
    std::mutex impedance_readout_lock;
    std::atomic<int> re_readout_run{0};
    std::atomic<int> impedance_readout_run{0};
    // 0 Load = 20 ohm, 1 Load = 2 ohm.
    std::atomic<int> re_readout_field{0};
    // 0 channel A, 1 channel B.
    std::atomic<short> impedance_readout_channel{0};
    // Written under the readout's lock.
    char re_readout_text[2][kReadoutTextSize] = {};
    char impedance_readout_text[2][kReadoutTextSize] = {};

    // Atomics and locks do not assign: rebuilt in place, with no readout running.
    void reset();
};
extern HwcalState g_hwcal;
