#pragma once
// Services of other subsystems that the type database calls. Those
// subsystems build on the type database (they read g_typedb.loaded.setup and the curve
// buffers), so they cannot be linked from here; the shell installs every
// entry into g_typedb_links at start-up (see app/link_table.h).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;
struct FieldDef;

namespace dbase {
class Table;
}

struct TypeDbLinks {
    // --- instrument link and measurement engine ----------------------------
    // The highest usable frequency of the current sample rate (50000 at
    // 192 kHz); 0 or a lower value: the readers take the rules of the lower
    // rates.
    int (*max_frequency)() = missing_link;
    // System-select control words from IO_8_15 of system 0, sent to the
    // instrument.
    void (*set_system_select_outputs)(const LoadedType& loaded) = missing_link;

    // --- curve and limit operations ----------------------------------------
    // The test system an operation works on.
    int (*active_system_slot)() = missing_link;
    // Automatic SPL range of channels A, B, D of a system (mode 1: limits
    // only).
    void (*auto_range_channels)(LoadedType& loaded, int system, int mode) = missing_link;

    // --- state of other subsystems that depends on the loaded type ---------
    // Called by the default setup of a new type: the resonance found last
    // (run_state.res_point, run_state.res_level) to 0, the plotter's line marks, marker lines
    // and drawn resonance marks to -1, and for every group the smoothing
    // records g_graphcmd.edit_smoothing, g_curves.group_smoothing,
    // g_graphcmd.limits_edited_smoothed and system 0's row of g_curves.limits_smoothed to 0.
    void (*reset_type_state_for_new_type)() = missing_link;

    // --- results table of the Run group (production run) --------------------
    std::int16_t (*prepare_stat_table)() = missing_link;  // open-or-create step
    std::int16_t (*open_stat_table)() = missing_link;     // open for use
    // Closes every file of the results table's context; on success releases
    // it. 1 when the close fails.
    std::int16_t (*close_stat_table)() = missing_link;
    // The answer to the last rename or create question of the results table
    // (0 Yes, 1 No); the group opener reads it and sets it back to 0.
    std::int16_t* stat_file_answer = nullptr;
    // Set when the open-or-create step left the results table of no use to
    // the Run mode (not there, held by another program, read-only, not to
    // be mended or made) and its box said why: the Run group then opens
    // nothing more, and that ends nothing.
    const bool* stat_table_refused = nullptr;

    // --- adaptive-limit tables ---------------------------------------------
    std::int16_t (*open_ai_setup_table)() = missing_link;      // open-or-create
    std::int16_t (*open_ai_curve_table)() = missing_link;      // open-or-create
    std::int16_t (*open_log_ai_setup_table)() = missing_link;  // creating open of the LOG copy
    std::int16_t (*open_log_ai_curve_table)() = missing_link;
    std::int16_t (*reindex_ai_setup_table)() = missing_link;  // open for use
    std::int16_t (*reindex_ai_curve_table)() = missing_link;
    std::int16_t (*open_existing_log_ai_setup_table)() = missing_link;
    std::int16_t (*open_existing_log_ai_curve_table)() = missing_link;
    std::int16_t (*close_log_ai_setup_table)() = missing_link;
    std::int16_t (*close_log_ai_curve_table)() = missing_link;
    // Closes every file of the AI_SETUP and AI_CURVE contexts and releases
    // them (the group closers).
    void (*close_ai_tables)() = missing_link;
    // Where the open AI_SETUP and AI_CURVE are held (null while closed): a
    // change of a type keeps and puts back their records too.
    dbase::Table** ai_setup_table = nullptr;
    dbase::Table** ai_curve_table = nullptr;
    // Their LOG copies, where open: a change undone takes its backups out.
    dbase::Table** log_ai_setup_table = nullptr;
    dbase::Table** log_ai_curve_table = nullptr;
    // The record layout of AI_SETUP: a type is read only when its numbers
    // there are taken as well.
    std::span<const FieldDef> (*ai_setup_fields)() = missing_link;
};
extern TypeDbLinks g_typedb_links;

// The start-up installs the whole table at once.
void install_typedb_links(const TypeDbLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_typedb_links();
