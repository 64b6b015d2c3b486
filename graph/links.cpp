/*
 * Keeps one global table of plain pointers and answers two questions about it: which entries are
 * null, and whether the polarity flag is set.
 */
#include "graph/links.h"

GraphSources g_graph_sources;

void install_graph_sources(const GraphSources& sources) {
    g_graph_sources = sources;
}

std::vector<std::string> missing_graph_sources() {
    const GraphSources& sources = g_graph_sources;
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

bool unit_polarity_failed() {
    // The null test precedes the read, so a call before installation gives false; otherwise any
    // nonzero value is a failure.
    return g_graph_sources.polarity_failed != nullptr && *g_graph_sources.polarity_failed != 0;
}
