/*
 * Holds the one link table through which the setup editor calls other subsystems, and names
 * entries that have not been installed. Installation has to come before the first call through the
 * table.
 */
#include "setupeditor/links.h"

SetupEditorLinks g_setup_editor_links;

// Expects links and missing in the scope where it is used; #entry turns the member's name into the
// text reported.
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)

// Replaces the whole table, so an entry left unset in the new one does not keep its earlier
// function.
void install_setup_editor_links(const SetupEditorLinks& links) {
    g_setup_editor_links = links;
}

std::vector<std::string> missing_setup_editor_links() {
    const SetupEditorLinks& links = g_setup_editor_links;
    std::vector<std::string> missing;
    Z950_CHECK(plan_sweep);
    Z950_CHECK(unplanned_sweep);
    Z950_CHECK(max_frequency);
    Z950_CHECK(send_i2c_enable_begin);
    Z950_CHECK(read_instrument_inputs);
    Z950_CHECK(instrument_status);
    Z950_CHECK(setup_main_filters);
    Z950_CHECK(setup_band_filters);
    Z950_CHECK(set_input_range);
    Z950_CHECK(choose_channel_c_range);
    Z950_CHECK(send_data_block);
    Z950_CHECK(clear_sync_offset);
    Z950_CHECK(set_sync_shift);
    Z950_CHECK(clear_ai_include_flags);
    Z950_CHECK(take_over_ai_averages);
    Z950_CHECK(write_ai_run_flags);
    Z950_CHECK(write_ai_setup_record);
    Z950_CHECK(write_ai_curves);
    Z950_CHECK(delete_ai_type);
    Z950_CHECK(write_change_log);
    Z950_CHECK(changed_ai_limit_kinds);
    Z950_CHECK(enter_reference_mode);
    return missing;
}
