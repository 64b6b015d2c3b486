#pragma once
// Program-wide state of the graph commands: the edit smoothing records of the
// limits, compared by the setup editor when it warns that data and reference
// are smoothed differently. One object, one reset.

#include <cstdint>

#include "typedb/type_setup.h"

struct GraphcmdState {
    std::int16_t edit_smoothing[GROUP_COUNT]{};
    std::int16_t limits_edited_smoothed[GROUP_COUNT]{};

    void reset() { *this = GraphcmdState{}; }
};
extern GraphcmdState g_graphcmd;
