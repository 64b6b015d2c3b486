/*
 * Holds the one table of calls into other subsystems and tells which entries are not installed.
 * Until install_settings_links replaces the table, each entry is missing_link, so the check
 * belongs after it.
 */
#include "settings/links.h"

SettingsLinks g_settings_links;

void install_settings_links(const SettingsLinks& links) {
    g_settings_links = links;
}

std::vector<std::string> missing_settings_links() {
    const SettingsLinks& links = g_settings_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(SettingsLinks) == 12 * sizeof(void*));
    std::vector<std::string> missing;
// #entry turns the member's name into text, so the result lists the names as the struct declares
// them.
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)
    Z950_CHECK(load_default_range_factors);
    Z950_CHECK(send_i2c_enable_begin);
    Z950_CHECK(read_instrument_inputs);
    Z950_CHECK(instrument_status);
    Z950_CHECK(write_instrument_outputs);
    Z950_CHECK(set_input_range);
    Z950_CHECK(send_data_block);
    Z950_CHECK(start_test_tone);
    Z950_CHECK(finish_run);
    Z950_CHECK(output_channel);
    Z950_CHECK(set_output_channel);
    Z950_CHECK(enable_channel_c);
#undef Z950_CHECK
    return missing;
}
