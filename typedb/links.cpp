/*
 * Keeps the table of calls into other subsystems and reports which entries nobody has filled in.
 * Start-up installs the table first; missing_typedb_links then checks the installed copy, not the
 * caller's.
 */
#include "typedb/links.h"

TypeDbLinks g_typedb_links;

void install_typedb_links(const TypeDbLinks& links) {
    // Replaces every entry, so one left at its default in links also undoes an earlier
    // installation of it.
    g_typedb_links = links;
}

std::vector<std::string> missing_typedb_links() {
    const TypeDbLinks& links = g_typedb_links;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(TypeDbLinks) == 26 * sizeof(void*));
    std::vector<std::string> missing;
// #entry turns the member's name into the reported text. Function entries default to missing_link
// rather than null, so they need link_installed; the data pointers default to null and are
// compared directly.
#define Z950_CHECK(entry) \
    if (!link_installed(links.entry)) missing.push_back(#entry)
    Z950_CHECK(max_frequency);
    Z950_CHECK(set_system_select_outputs);
    Z950_CHECK(active_system_slot);
    Z950_CHECK(auto_range_channels);
    Z950_CHECK(reset_type_state_for_new_type);
    Z950_CHECK(prepare_stat_table);
    Z950_CHECK(open_stat_table);
    Z950_CHECK(close_stat_table);
    if (links.stat_file_answer == nullptr) missing.push_back("stat_file_answer");
    if (links.stat_table_refused == nullptr) missing.push_back("stat_table_refused");
    Z950_CHECK(open_ai_setup_table);
    Z950_CHECK(open_ai_curve_table);
    Z950_CHECK(open_log_ai_setup_table);
    Z950_CHECK(open_log_ai_curve_table);
    Z950_CHECK(reindex_ai_setup_table);
    Z950_CHECK(reindex_ai_curve_table);
    Z950_CHECK(open_existing_log_ai_setup_table);
    Z950_CHECK(open_existing_log_ai_curve_table);
    Z950_CHECK(close_log_ai_setup_table);
    Z950_CHECK(close_log_ai_curve_table);
    Z950_CHECK(close_ai_tables);
    if (links.ai_setup_table == nullptr) missing.push_back("ai_setup_table");
    if (links.ai_curve_table == nullptr) missing.push_back("ai_curve_table");
    if (links.log_ai_setup_table == nullptr) missing.push_back("log_ai_setup_table");
    if (links.log_ai_curve_table == nullptr) missing.push_back("log_ai_curve_table");
    Z950_CHECK(ai_setup_fields);
#undef Z950_CHECK
    return missing;
}
