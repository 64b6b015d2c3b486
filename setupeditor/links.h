#pragma once
// The setup editor's link table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/link_table.h"
#include "typedb/record.h"

struct LoadedType;

namespace ui {
class Window;
}

// What the editor calls on the instrument link and on the subsystems built
// above it; the shell installs every entry.
struct SetupEditorLinks {
    // --- instrument link and measurement engine ----------------------------
    void (*plan_sweep)(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                       std::int16_t points, std::int16_t system) = missing_link;
    // Why no sweep can be planned of the values, naming the type; empty when
    // one can.
    std::string (*unplanned_sweep)(std::string_view type_name, std::int16_t start, std::int32_t end,
                                   std::int16_t points) = missing_link;
    int (*max_frequency)() = missing_link;
    void (*send_i2c_enable_begin)() = missing_link;
    // -1 when no status word came back.
    int (*read_instrument_inputs)() = missing_link;
    int (*instrument_status)() = missing_link;
    void (*setup_main_filters)(const LoadedType& loaded, int system, int t) = missing_link;
    void (*setup_band_filters)(int system) = missing_link;
    void (*set_input_range)(const LoadedType& loaded, int channel, int system) = missing_link;
    void (*choose_channel_c_range)(LoadedType& loaded, int system) = missing_link;
    void (*send_data_block)() = missing_link;
    void (*clear_sync_offset)() = missing_link;
    void (*set_sync_shift)(int samples) = missing_link;

    // --- adaptive limits ---------------------------------------------------
    void (*clear_ai_include_flags)() = missing_link;
    void (*take_over_ai_averages)(LoadedType& loaded) = missing_link;
    // Writers of the type of system 0: 0, or 1 on a failure.
    std::int16_t (*write_ai_run_flags)(LoadedType& loaded, const char* type_name) = missing_link;
    std::int16_t (*write_ai_setup_record)(LoadedType& loaded, const char* type_name) = missing_link;
    std::int16_t (*write_ai_curves)(const LoadedType& loaded, const char* type_name) = missing_link;
    std::int16_t (*delete_ai_type)(const char* type_name) = missing_link;
    // The adaptive setup record's layout, the save judges what it holds.
    std::span<const FieldDef> (*ai_setup_fields)() = missing_link;

    // --- change log ---------------------------------------------------------
    // The entry (and the backup of the type) before a stored type changes;
    // false when either failed and was reported: the change must not go on.
    bool (*write_change_log)(LoadedType& loaded, const char* type_name, int reason,
                             const char* new_name, int tables_open, int curve_kind) = missing_link;
    // The adaptive kinds (bit k) whose limits an entry would find changed;
    // nothing is written.
    std::uint16_t (*changed_ai_limit_kinds)(LoadedType& loaded,
                                            const char* type_name) = missing_link;

    // --- the Reference mode ------------------------------------------------------
    // The Reference mode over the setup just written; returns when its
    // window has closed.
    void (*enter_reference_mode)(ui::Window* main_frame) = missing_link;
};
extern SetupEditorLinks g_setup_editor_links;
// The start-up installs the whole table at once.
void install_setup_editor_links(const SetupEditorLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_setup_editor_links();
