#pragma once
// The curve operations' link table.

#include <string>
#include <vector>

#include "app/link_table.h"
#include "typedb/type_setup.h"

// Until the start-up points it at the engine's table, the curves read zeros.
inline constexpr float kNoFrequencies[SYSTEM_COUNT][MAX_POINTS] = {};

// Services of the production run that the conversions call. The run builds
// on the curve operations, so the shell installs the entries at start-up
// (see app/link_table.h).
struct CurveLinks {
    // A displayed C2 point of the active system as current in dB re 1 A.
    double (*c2_point_to_current_db)(short value, int step) = missing_link;
    // The test frequencies of each system (see curves/frequencies.h).
    const float (*point_frequency_table)[MAX_POINTS] = kNoFrequencies;
};
extern CurveLinks g_curve_links;

// The start-up installs the whole table at once.
void install_curve_links(const CurveLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_curve_links();
