/*
 * Keeps one shared record of the pointers that windows lend to the graphs, with a held flag for
 * each of its two parts. It stores addresses only and frees nothing, and callers get a reference
 * to the live record.
 */
#include "graph/sources.h"

#include <cassert>

namespace {

WindowGraphSources g_window_sources;
// Kept apart from the pointer, so a null curve still counts as held.
bool g_spectrum_held = false;
bool g_statistics_held = false;

}  // namespace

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
