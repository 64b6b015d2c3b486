#include "hwcal/hwcal_state.h"

std::atomic<int> g_re_readout_stop{0};
std::atomic<int> g_impedance_readout_stop{0};
std::mutex g_re_readout_lock;
std::mutex g_impedance_readout_lock;
std::atomic<int> g_re_readout_run{0};
std::atomic<int> g_impedance_readout_run{0};
std::atomic<int> g_re_readout_field{0};
std::atomic<short> g_impedance_readout_channel{0};
char g_re_readout_text[2][kReadoutTextSize] = {};
char g_impedance_readout_text[2][kReadoutTextSize] = {};
