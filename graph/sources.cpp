#include "graph/sources.h"

#include <cassert>

GraphSources g_graph_sources;

namespace {

WindowGraphSources g_window_sources;
bool g_spectrum_held = false;
bool g_statistics_held = false;

}  // namespace

std::vector<std::string> missing_entries(const GraphSources& sources) {
    // A new source must be listed below before this builds again.
    static_assert(sizeof(GraphSources) == 5 * sizeof(void*));
    std::vector<std::string> missing;
    if (!sources.point_frequencies) missing.push_back("point_frequencies");
    if (!sources.polarity_failed) missing.push_back("polarity_failed");
    if (!sources.reference_mode_on) missing.push_back("reference_mode_on");
    if (!sources.res_point) missing.push_back("res_point");
    if (!sources.r2_point) missing.push_back("r2_point");
    return missing;
}

const WindowGraphSources& window_graph_sources() {
    return g_window_sources;
}

void install_spectrum_source(const std::int16_t* curve) {
    assert(!g_spectrum_held && "spectrum source installed twice");
    g_spectrum_held = true;
    g_window_sources.spectrum_curve = curve;
}

void uninstall_spectrum_source() {
    assert(g_spectrum_held && "spectrum source not installed");
    g_spectrum_held = false;
    g_window_sources.spectrum_curve = nullptr;
}

void install_statistics_sources(const StatisticsSources& sources) {
    assert(!g_statistics_held && "statistics sources installed twice");
    g_statistics_held = true;
    g_window_sources.statistics = sources;
}

void uninstall_statistics_sources() {
    assert(g_statistics_held && "statistics sources not installed");
    g_statistics_held = false;
    g_window_sources.statistics = StatisticsSources{};
}
