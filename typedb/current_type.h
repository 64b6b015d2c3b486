#pragma once
// The type the Setup mode works on, and Z950-DEF.CFG in the program folder,
// which remembers the last type of each test system between runs.

#include <cstdint>
#include <string>

struct LoadedType;

namespace ui {
class Window;
}

// What the Setup mode lends the type load.
struct TypeLoadSteps {
    // The type choice over V7SETUP for the active system ("Available
    // Setup's" and the per-system captions): 'C' when g_typedb.loaded.type_name of that
    // system now holds the chosen name, 'X' when nothing was chosen.
    char (*choose_setup_type)(int caption_kind);
    // The adaptive tables' records of a type.
    std::int16_t (*read_ai_setup_record)(const char* type_name, int system);
    std::int16_t (*read_ai_curves)(const char* type_name, int system);
    // For the groups 0..last_group of system 0: g_graphcmd.edit_smoothing[g] =
    // smooth_d[0][0][g], and g_curves.group_smoothing[g], g_curves.limits_smoothed[0][g],
    // g_graphcmd.limits_edited_smoothed[g] to 0.
    void (*reset_edit_state_for_loaded_type)(int last_group);
    // The "Setup Of Parameters" dialog loop for the type loaded in system 0.
    void (*run_setup_editor)(ui::Window* parent);
    // Why Run would refuse the sweep of the type loaded in system 0 (one it
    // cannot plan, or play at the station's rate), naming it; empty when it
    // would not. Null: not judged.
    std::string (*sweep_refusal)(const LoadedType& loaded) = nullptr;
};

// Lets the engineer choose the type of system 0, loads it from every table
// (or, for a new name, offers to create it from the defaults) and runs the
// setup editor over it. A value Run refuses is mended (typedb/as_read.h):
// read as its design reads it, or left for the engineer to choose, all named
// in one box. A type that cannot be read ends the command after the reader's
// box, with nothing of it loaded.
void load_current_type(ui::Window* parent, const TypeLoadSteps& steps);
inline constexpr const char* kDefaultTypesFile = "Z950-DEF.CFG";
// g_typedb.default_type_name from Z950-DEF.CFG; a missing file leaves all
// empty, an empty or damaged one is named in the error box.
void read_default_types();
// Z950-DEF.CFG from g_typedb.loaded.type_name, written whole beside it and
// renamed into place.
void write_default_types();
