#include "utility/utility_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

UtilityState g_utility;
UtilityLinks g_utility_links;

void UtilityState::reset() {
    std::strcpy(select_date[0], "0000000000");
    std::strcpy(select_date[1], "1999999999");
    std::strcpy(select_number[0], "0000000000000000");
    std::strcpy(select_number[1], "9999999999999999");
    select_all_records = 1;
    select_verdict = 0;
    no_smoothing = 0;
    select_number_count = 512000;
    select_date_count = 512000;
    stored_setup = nullptr;

    stat_record_kind = stat_record_length = 0;
    std::memset(stat_record_text, 0, sizeof stat_record_text);
    stat_block_count = stat_section_length = stat_number_length = 0;
    std::memset(stat_serial_text, 0, sizeof stat_serial_text);
    stat_result_length = 0;
    std::memset(stat_result_text, 0, sizeof stat_result_text);
    stat_result_kind = stat_verdict_wide = 0;
    stat_sens_length = 0;
    std::memset(stat_sens_flags, 0, sizeof stat_sens_flags);
    std::memset(stat_freq_header, 0, sizeof stat_freq_header);
    std::memset(stat_curve_headers, 0, sizeof stat_curve_headers);
    std::memset(stat_block_ids, 0, sizeof stat_block_ids);
    std::memset(spl_correction, 0, sizeof spl_correction);
    std::memset(stat_phase_ref, 0, sizeof stat_phase_ref);
    std::memset(stat_thd_ref, 0, sizeof stat_thd_ref);
    std::memset(stat_bl_ref, 0, sizeof stat_bl_ref);
    std::memset(stat_r23_ref, 0, sizeof stat_r23_ref);
    stat_two_variant_count = 0;
    stat_miss_count = 0;
    stat_damaged_count = 0;
    stat_first_damaged = -1;
    stat_first_damaged_size = 0;
    stat_damage_told = false;

    stat_type_list.clear();

    stat_path.clear();
    stat_file.close();
    selection_file.close();
    find_list.close();
    stat_mode = 0;
    collect_mode = 'A';
    reject_graph = 0;
    stat_end = 0;
    stat_continue = 0;
    stat_file_end = -1;
    stat_next_offset = stat_record_offset = stat_section_offset = stat_record_size = 0;
    stat_included = stat_total = stat_sel_used = stat_sel_written = 0;
    std::memset(suppress_code, 0, sizeof suppress_code);
    util_puls_on = 0;
    stat_taken.clear();
    extract_path.clear();

    stat_ring_pos = -1;
    stat_ring_count = 0;
    stat_back_steps = 0;
    stat_page = -1;
    std::memset(stat_page_next, 0, sizeof stat_page_next);
    std::memset(stat_page_included, 0, sizeof stat_page_included);
    std::memset(stat_page_seq, 0, sizeof stat_page_seq);
    std::memset(stat_page_text, 0, sizeof stat_page_text);
    std::memset(stat_page_serial, 0, sizeof stat_page_serial);
    stat_same_seq = -1;
    stat_date_line.clear();
    stat_sn_line.clear();

    std::memset(stat_groups, 0, sizeof stat_groups);
    util_group = 0;
    util_c_mode = 0;
    util_show_limits = 0;
    std::fill(std::begin(limit_part_start), std::end(limit_part_start), std::int16_t{-1});
    std::fill(std::begin(limit_part_end), std::end(limit_part_end), std::int16_t{-1});

    stat_curves.assign(kStatCurveCount, 0);
    std::memset(stat_sums, 0, sizeof stat_sums);
    std::memset(stat_sigma, 0, sizeof stat_sigma);
    stat_best_total = stat_best_seq = 0;
    std::memset(stat_best_serial, 0, sizeof stat_best_serial);
    std::memset(stat_prev_text, 0, sizeof stat_prev_text);
}

std::vector<std::string> missing_entries(const UtilityLinks& links) {
    std::vector<std::string> missing;
    if (!link_installed(links.delete_ai_type)) missing.push_back("delete_ai_type");
    if (!link_installed(links.plan_point_frequencies)) missing.push_back("plan_point_frequencies");
    if (!link_installed(links.run_reference_utility)) missing.push_back("run_reference_utility");
    if (!link_installed(links.export_types_to_text)) missing.push_back("export_types_to_text");
    if (!link_installed(links.import_setup_text)) missing.push_back("import_setup_text");
    return missing;
}
