#pragma once
// Services of other subsystems that the type database calls. Those
// subsystems build on the type database (they read g_setup and the curve
// buffers), so they cannot be linked from here; each installs its entries
// into g_typedb_links at start-up. An entry that is not installed is not
// called, and the step that needs it says what happens then.

#include <cstdint>

namespace ui {
class Window;
}

struct TypeDbLinks {
    // --- application shell -------------------------------------------------
    // The type choice over V7SETUP for the active system ("Available
    // Setup's" and the per-system captions): 'C' when g_type_name of that
    // system now holds the chosen name, 'X' when nothing was chosen.
    char (*choose_setup_type)(int caption_kind) = nullptr;

    // --- type setup editor -------------------------------------------------
    // The "Setup Of Parameters" dialog loop for the type loaded in system 0.
    void (*run_setup_editor)(ui::Window* parent) = nullptr;

    // --- instrument link and measurement engine ----------------------------
    // The highest usable frequency of the current sample rate (50000 at
    // 192 kHz). Not installed: the readers take the rules of the lower rates.
    int (*max_frequency)() = nullptr;
    // System-select control words from IO_8_15 of system 0, sent to the
    // instrument.
    void (*set_system_select_outputs)() = nullptr;

    // --- curve and limit operations ----------------------------------------
    // The test system an operation works on; not installed: system 0, the
    // one every mode that writes curves works on.
    int (*active_system_slot)() = nullptr;
    // Automatic SPL range of channels A, B, D of a system (mode 1: limits
    // only).
    void (*auto_range_channels)(int system, int mode) = nullptr;

    // --- state of other subsystems that depends on the loaded type ---------
    // Called by the default setup of a new type: the resonance found last
    // (g_res_point, g_res_level) to 0, the plotter's line marks, marker lines
    // and drawn resonance marks to -1, and for every group the smoothing
    // records g_edit_smoothing, g_smoothing_done, g_limits_edited_smoothed and
    // system 0's row of g_limits_smoothed to 0.
    void (*reset_type_state_for_new_type)() = nullptr;
    // Called by the Setup mode's type load for the groups 0..last_group of
    // system 0: g_edit_smoothing[g] = smooth_d[0][0][g], and
    // g_smoothing_done[g], g_limits_smoothed[0][g], g_limits_edited_smoothed[g]
    // to 0.
    void (*reset_edit_state_for_loaded_type)(int last_group) = nullptr;

    // --- results table of the Run group (production run) --------------------
    std::int16_t (*prepare_stat_table)() = nullptr;  // open-or-create step
    std::int16_t (*open_stat_table)() = nullptr;     // open for use
    // Closes every file of the results table's context; on success releases
    // it. 1 when the close fails.
    std::int16_t (*close_stat_table)() = nullptr;
    // The answer to the last rename or create question of the results table
    // (0 Yes, 1 No); the group opener reads it and sets it back to 0.
    std::int16_t* stat_file_answer = nullptr;

    // --- adaptive-limit tables ---------------------------------------------
    std::int16_t (*open_ai_setup_table)() = nullptr;       // open-or-create
    std::int16_t (*open_ai_curve_table)() = nullptr;       // open-or-create
    std::int16_t (*open_log_ai_setup_table)() = nullptr;   // creating open of the LOG copy
    std::int16_t (*open_log_ai_curve_table)() = nullptr;
    std::int16_t (*reindex_ai_setup_table)() = nullptr;    // open for use
    std::int16_t (*reindex_ai_curve_table)() = nullptr;
    std::int16_t (*open_existing_log_ai_setup_table)() = nullptr;
    std::int16_t (*open_existing_log_ai_curve_table)() = nullptr;
    std::int16_t (*close_log_ai_setup_table)() = nullptr;
    std::int16_t (*close_log_ai_curve_table)() = nullptr;
    // Closes every file of the AI_SETUP and AI_CURVE contexts and releases
    // them (the group closers).
    void (*close_ai_tables)() = nullptr;
    std::int16_t (*read_ai_setup_record)(const char* type_name, int system) = nullptr;
    std::int16_t (*read_ai_curves)(const char* type_name, int system) = nullptr;
};
