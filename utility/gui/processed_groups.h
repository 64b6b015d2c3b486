#pragma once
// The type the processing windows draw: the loaded type with system 0's
// enabled groups taken from the statistics utility's groups. The copy shares
// the type's curve buffers, so the plot reads the job's curves, while the
// type itself keeps its own groups.

#include <algorithm>
#include <iterator>

#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

inline LoadedType with_processed_groups(const LoadedType& loaded) {
    LoadedType shown = loaded;
    std::copy(std::begin(g_utility.stat_groups), std::end(g_utility.stat_groups),
              shown.setup.group_enabled[0]);
    return shown;
}
