#pragma once
// Data of other subsystems that a window shows in the graphs while it shows:
// installed and removed by that window. Not installed reads as absent: no
// spectrum, no statistics, no selected part, segment store off.

#include <cstdint>

struct ScreenPoint {
    std::int32_t x, y;
};

// The Utility's statistics windows.
struct StatisticsSources {
    // The statistics curves (27500 values).
    std::int16_t* const* curves = nullptr;
    const std::int16_t* select_start = nullptr;  // [4], -1 none
    const std::int16_t* select_end = nullptr;
    // The segment store: 11 slots of 10000 points.
    ScreenPoint* const* ux10_from = nullptr;
    ScreenPoint* const* ux10_to = nullptr;
    int* ux10_count = nullptr;  // [11]
    const int* ux10_on = nullptr;
};

struct WindowGraphSources {
    const std::int16_t* spectrum_curve = nullptr;  // 1000 display values
    StatisticsSources statistics;
};
const WindowGraphSources& window_graph_sources();

// One window holds each at a time: installing over sources still held, or
// removing sources not held, is a programming error that stops a debug build.
void install_spectrum_source(const std::int16_t* curve);
void uninstall_spectrum_source();
void install_statistics_sources(const StatisticsSources& sources);
void uninstall_statistics_sources();

// The statistics sources for the life of a scope.
class HeldStatisticsSources {
  public:
    explicit HeldStatisticsSources(const StatisticsSources& sources) {
        install_statistics_sources(sources);
    }
    ~HeldStatisticsSources() { uninstall_statistics_sources(); }
    HeldStatisticsSources(const HeldStatisticsSources&) = delete;
    HeldStatisticsSources& operator=(const HeldStatisticsSources&) = delete;
};
