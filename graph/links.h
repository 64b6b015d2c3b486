#pragma once
// Data of other subsystems that the plotter reads. The shell installs these
// program-wide sources once at start-up and checks them with the link tables.
// Not installed reads as absent: no frequencies, polarity good, Reference mode
// off, no resonance point.

#include <cstdint>
#include <string>
#include <vector>

struct GraphSources {
    const float (*point_frequencies)[500] = nullptr;  // [system][point], Hz
    const std::int16_t* polarity_failed = nullptr;
    const std::int16_t* reference_mode_on = nullptr;
    const std::int16_t* res_point = nullptr;
    const std::int16_t* r2_point = nullptr;
};
extern GraphSources g_graph_sources;

// The start-up installs the whole table at once.
void install_graph_sources(const GraphSources& sources);
// The names of the installed table's sources that are missing.
std::vector<std::string> missing_graph_sources();

// The unit's polarity verdict; false while its source is not installed.
bool unit_polarity_failed();
