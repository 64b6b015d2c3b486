#pragma once
// The Utility mode's link table.

#include <cstdint>
#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;

namespace ui {
class Window;
}

// Services of subsystems built on the Utility mode or beside it that it calls;
// the shell installs every entry (see app/link_table.h).
struct UtilityLinks {
    // Deletes the type's adaptive-limit records; 1 when there were none.
    std::int16_t (*delete_ai_type)(const char* type_name) = missing_link;
    // Plans the test frequencies of a system for a sweep set-up; 0 when
    // planned, 1 when the set-up was rejected (nothing changes then).
    int (*plan_point_frequencies)(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                                  std::int16_t points, std::int16_t system) = missing_link;
    // The Utility Select entries of the type transfer, each with the main
    // window: copying types to and from a media set, the type text export
    // and the type text import.
    void (*run_reference_utility)(ui::Window* main) = missing_link;
    void (*export_types_to_text)(ui::Window* main) = missing_link;
    void (*import_setup_text)(ui::Window* main) = missing_link;
};
extern UtilityLinks g_utility_links;

// The start-up installs the whole table at once.
void install_utility_links(const UtilityLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_utility_links();
