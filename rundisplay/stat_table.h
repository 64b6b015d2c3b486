#pragma once
// The Run Statistics table: reject shares with their binomial deviation per
// active test, and a regression over the unit number for the resonance and
// loudness values. Cells are placed in character columns and text rows; the
// view turns them into its logical units.

#include <string>
#include <vector>

#include "graph/canvas.h"
#include "typedb/type_setup.h"

struct LoadedType;

namespace rundisplay {

// The running statistics of one chain step and system.
struct StepStatistics {
    int tested[2] = {};     // units tested; units with a Q value
    int index_sum[2] = {};  // sums of their unit numbers
    int rejects[33] = {};
    double sum[9] = {}, sum_sq[9] = {}, sum_xy[9] = {}, sum_xx[9] = {};
    int value_count[9] = {};      // "PASS" counting only
    int value_index_sum[9] = {};  // "PASS" counting only
    double last_value[9] = {};
    int ohm_units = 0;
};

struct StatCell {
    int column = 0, row = 0;
    std::string text;
    graph::Rgb text_colour{0, 0, 0};
    graph::Rgb back_colour{255, 255, 255};
};

// "%-3.1f" and the like behind 2 - d blanks, d the digits of the whole part
// above the first (at most 2).
std::string stat_number(const char* format, double value);

// Whether the type loaded for system s at chain step t runs the test whose
// failures reject counter `counter` counts (test flag counter + 1).
bool reject_test_active(const LoadedType& loaded, int s, int t, int counter);

// The table of system s at chain step t; q_x100 is the last unit's Q x 100.
std::vector<StatCell> build_stat_table(const LoadedType& loaded, const StepStatistics& st,
                                       int system, int step, int q_x100);

}  // namespace rundisplay
