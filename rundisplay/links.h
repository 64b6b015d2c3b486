#pragma once
// The level tests' link table.

#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;

// The production run's average log, built on the level tests, and the rule
// by which the run judges the band average: the shell installs the entries at
// start-up (see app/link_table.h).
struct LevelTestLinks {
    void (*write_ave_log_line)(const LoadedType& loaded, float level, int group,
                               int system) = missing_link;
    // The band of step k holds a point, so that its average is judged.
    bool (*band_average_defined)(const LoadedType& loaded, int system, int step) = missing_link;
};
extern LevelTestLinks g_level_test_links;

// The start-up installs the whole table at once.
void install_level_test_links(const LevelTestLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_level_test_links();
