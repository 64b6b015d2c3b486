/*
 * Brings a stored chain step back into the working buffers and carries out the operator's reset
 * and delete requests. A delete passes its guards first, then marks the stored records, and last
 * takes the unit out of the statistics. The step_deleted flags in the unit record keep a repeated
 * request from being counted twice. The restore functions copy from per-step backups, so those
 * must be filled and the working buffers allocated beforehand.
 */
#include "run/stat_commands.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/stat_data_file.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

void restore_result_set(const LoadedType& loaded, int k) {
    std::memcpy(loaded.curves.input_data, loaded.curves.input_bak[k],
                sizeof(std::int16_t) * GROUP_COUNT * INPUT_BLOCK);
    std::memcpy(loaded.curves.puls_data, loaded.curves.puls_data_bak[k],
                sizeof(std::int16_t) * MAX_POINTS);
    engine_state.polarity_failed = run_state.step_polarity_failed[k];
}

}  // namespace

void restore_result_set_1(const LoadedType& loaded, int) {
    restore_result_set(loaded, 0);
}
void restore_result_set_2(const LoadedType& loaded, int) {
    restore_result_set(loaded, 1);
}
void restore_result_set_3(const LoadedType& loaded, int) {
    restore_result_set(loaded, 2);
}
void restore_result_set_last(const LoadedType& loaded, int) {
    restore_result_set(loaded, 3);
}

void load_chain_step(LoadedType& loaded, int s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return;
    // Loading the type can overwrite this row of polarity switches, so the row is set aside for
    // all systems and put back last.
    std::int16_t kept[SYSTEM_COUNT];
    std::memcpy(kept, loaded.setup.PULS_ON[k], sizeof kept);
    // Step 0 has its own first type per system; a later step has one name for all systems.
    const char* name = k == 0 ? run_state.chain_first_types[s] : run_state.chain_type_names[k];
    load_run_type(loaded, name, s, 1, k);
    g_run_links.load_adaptive_limits(loaded, name, s, k);
    restore_result_set(loaded, k);
    std::memcpy(loaded.setup.PULS_ON[k], kept, sizeof kept);
}

bool run_stat_command(LoadedType& loaded, UnitRecord& rec, char command, int step) {
    if (command == 'R') {
        // Reset is refused once this unit has been measured.
        if (rec.measured != 0 || !global_option_on(33) || !screen_statistics_on()) return false;
        clear_run_statistics();
        return true;
    }
    if (command != 'D' && command != 'W') return false;
    const int s = std::clamp<int>(rec.system, 0, SYSTEM_COUNT - 1);
    const int shown = std::clamp(step, 0, CHAIN_STEPS - 1);
    const int checked =
        run_state.serial_step_flags[3] == 1 && run_state.serial_step_flags[0] == 0 ? 3 : 0;
    // Also the step this request marks, so a second request for it does nothing.
    if (rec.step_deleted[checked] != 0 || rec.step_deleted[shown] != 0) return false;
    if (!global_option_on(30)) return false;

    const int save = loaded.setup.SAVE[s];
    bool done = false;
    // A SAVE bit counts only while its option is automatic. SAVE 5 (4 + 1) selects the data file
    // through option 7 and the result file through option 18, but not option 14, which needs bit
    // 2.
    if (global_option_on(7) || global_option_on(14) || (global_option_auto(7) && (save & 1)) ||
        (global_option_auto(14) && (save & 2))) {
        done = true;
        if (rec.save_kind > 0) mark_user_deleted_dat(loaded, s, shown);
    }
    if (global_option_on(18) || (global_option_auto(18) && (save & 4))) {
        done = true;
        if (g_settings.global_settings[19][0] == 'T')
            mark_user_deleted_txt(loaded, s, shown);
        else
            mark_user_deleted_dbf(loaded, s, shown);
    }
    // With no store in use the request is refused, and the statistics keep the unit.
    if (!done) return false;
    if (command == 'D') {
        rec.step_deleted[shown] = 1;
        undo_last_unit_statistics(shown);
    } else {
        for (int k = 0; k < CHAIN_STEPS; ++k) {
            rec.step_deleted[k] = 1;
            undo_last_unit_statistics(k);
        }
    }
    return true;
}
