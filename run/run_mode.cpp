/*
 * Moves the shared run state through a Run session: opening, tests, the view of stored results,
 * and closing. open_run_mode sets counters, flags, filters and command enables; a command then
 * goes through begin_run_command, run_mode_test and end_run_command in this order, because the
 * last one reads the steps the test has stored. The view functions keep the last unit's chain step
 * before they load another and put it back on exit. The window's picture follows from run_record,
 * run_state and the display flags, so these have to agree after each call.
 */
#include "run/run_mode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "run/evaluate.h"
#include "run/generators.h"
#include "run/links.h"
#include "run/resonance.h"
#include "run/run_entry.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_memory.h"
#include "run/serial_numbers.h"
#include "run/slope_test.h"
#include "run/stat_commands.h"
#include "run/unit_stores.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/run_screen.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "testdialogs/hi2_limits.h"
#include "typedb/typedb_state.h"

namespace {

// Numbers of global settings. kP33Reload also serves as the index of the settings row that
// answer_disable_reload copies away and close_run_mode writes back.
constexpr int kP04ControlStart = 4, kP07StoreApproved = 7, kP14StoreRejected = 14,
              kP16ScreenStats = 16, kP18ResultFile = 18, kP30DeleteStat = 30, kP33Reload = 33;

// Limited because callers index per-system arrays with it: a recorded -1 gives 0.
int shown_system() {
    return std::clamp<int>(engine_state.run_record.system, 0, SYSTEM_COUNT - 1);
}

int shown_step() {
    return std::clamp<int>(engine_state.run_record.stat_step, 0, CHAIN_STEPS - 1);
}

// Both options must be on: with p16 off, the functions here neither load nor save the statistics
// file, whatever p33 says.
bool reload_on() {
    return global_option_on(kP33Reload) && global_option_on(kP16ScreenStats);
}

// third_system counts only while multi_system is on: multi_system 0 with third_system 1 still
// gives 1.
int active_systems() {
    if (g_settings.multi_system == 0) return 1;
    return g_settings.third_system != 0 ? 3 : 2;
}

std::int16_t header_kind() {
    return g_settings.multi_system != 0 ? 4 : 3;
}

// Steps 0 to 2 have a restore call of their own; step 3 ends in the default branch, as the last
// set.
void restore_result_set(const LoadedType& loaded, int k) {
    switch (k) {
        case 0:
            restore_result_set_1(loaded, 0);
            break;
        case 1:
            restore_result_set_2(loaded, 0);
            break;
        case 2:
            restore_result_set_3(loaded, 0);
            break;
        default:
            restore_result_set_last(loaded, 0);
            break;
    }
}

// The type and curves of step k of the last unit back in the system, its
// polarity switches left as they were.
void load_step_results(LoadedType& loaded, int s, int k) {
    // Takes the whole row of step k, for every system, and is written back as the last action, so
    // that neither the type nor the adaptive limits loaded in between can change the switches.
    std::int16_t kept[SYSTEM_COUNT];
    std::memcpy(kept, loaded.setup.PULS_ON[k], sizeof kept);
    // Step 0 takes its name from chain_first_types, which is kept per system. chain_type_names has
    // one name per step and no system index.
    const char* name = k == 0 ? run_state.chain_first_types[s] : run_state.chain_type_names[k];
    load_run_type(loaded, name, s, 1, k);
    restore_result_set(loaded, k);
    g_run_links.load_adaptive_limits(loaded, name, s, k);
    // res_point and r2_point hold one value for the step in use, so they have to follow the step
    // just loaded.
    run_state.res_point = run_state.step_res_point[k];
    run_state.r2_point = run_state.step_r_point[k];
    std::memcpy(loaded.setup.PULS_ON[k], kept, sizeof kept);
}

}  // namespace

// With last step 2, entries 0 and 1 become 1 and entries 2 and 3 become 0, so the last step itself
// is not offered. A last step outside 0 to 3 leaves the enables as they are.
void set_stat_step_enabling() {
    const int k = run_state.last_step[shown_system()];
    if (k < 0 || k > 3) return;
    for (int i = 0; i < 3; ++i) run_state.step_enabled[i] = i < k ? 1 : 0;
    run_state.step_enabled[3] = 0;
}

bool external_start_on() {
    return global_option_ext(kP04ControlStart);
}

// Any code other than '2' and '3' tests system 0.
int system_of_run_code(char code) {
    return code == '2' ? 1 : code == '3' ? 2 : 0;
}

// Drops a "Disable" left from an earlier opening first. The reload path needs no clearing of its
// own, as load_run_snapshot clears the statistics before it fills them; a missing or refused file
// therefore gives false with empty statistics.
bool reload_run_statistics(const LoadedType& loaded) {
    run_state.keep_run_snapshot = 0;
    if (reload_on()) return load_run_snapshot(loaded, g_app.home_path) == 1;
    clear_run_statistics();
    return false;
}

// keep_run_snapshot is 1 after "Disable": the file then still holds the other types' counts and
// must not be overwritten.
bool run_counts_kept() {
    return reload_on() && run_state.keep_run_snapshot != 1;
}

void keep_run_counts(const LoadedType& loaded) {
    if (run_counts_kept() && g_app.home_path[0] != '\0') save_run_snapshot(loaded, g_app.home_path);
}

void answer_reset_statistics() {
    clear_run_statistics();
}

void answer_disable_reload() {
    clear_run_statistics();
    // Kept so that close_run_mode can put the reload setting back as it was at this answer.
    std::memcpy(run_state.saved_reload_setting, g_settings.global_settings[kP33Reload],
                sizeof run_state.saved_reload_setting);
    run_state.keep_run_snapshot = 1;
}

void open_run_mode(LoadedType& loaded) {
    // system_number counts from 1 with several systems and is 0 with one. The record's system
    // below counts from 0, so both 0 and 1 lead to system 0.
    g_curves.system_number = g_settings.multi_system != 0 ? 1 : 0;
    std::fill(std::begin(engine_state.run_record.step_deleted),
              std::end(engine_state.run_record.step_deleted), std::int16_t{0});
    run_state.serial_step_flags[0] = 0;
    std::fill(std::begin(run_state.step_slope_done), std::end(run_state.step_slope_done), 0);
    for (int s = 0; s < SYSTEM_COUNT; ++s) clear_level_results(s);

    engine_state.run_record.system =
        static_cast<std::int16_t>(std::max(0, g_curves.system_number - 1));
    prepare_run_generators(loaded);
    // Each system's sweep is planned now: what its level tests can judge.
    for (int s = 0; s < SYSTEM_COUNT; ++s)
        if (run_state.run_system_loaded[s] == 1) name_level_tests_judging_nothing(loaded, s, 0);
    engine_state.run_record.measured = engine_state.run_record.rejected =
        engine_state.run_record.layout_done = 0;
    std::fill(std::begin(engine_state.run_record.first_step_stored),
              std::end(engine_state.run_record.first_step_stored), std::int16_t{0});
    engine_state.run_record.last_system = engine_state.run_record.system;

    auto& flags = g_rundisplay.flags;
    flags = rundisplay::RunDisplayFlags{};
    flags.header_kind = header_kind();
    // exit_result_view falls back to this copy, so it is taken after header_kind is set.
    g_rundisplay.saved_flags = flags;

    RunCommandEnables& c = run_state.run_commands;
    c = RunCommandEnables{};
    // With external start the three Run enables stay 0, since the start inputs begin the tests.
    // Run 3 needs both multi_system and third_system.
    if (!external_start_on()) {
        c.run1 = 1;
        c.run2 = g_settings.multi_system != 0 ? 1 : 0;
        c.run3 = g_settings.multi_system != 0 && g_settings.third_system != 0 ? 1 : 0;
    }
    std::fill(std::begin(run_state.step_enabled), std::end(run_state.step_enabled), 0);
    c.reset = 1;
    c.exit = 1;
    run_state.view_saved = 0;

    // Filters are prepared for step 0 and for active systems only.
    for (int s = 0; s < active_systems(); ++s) {
        setup_main_filters(loaded, s, 0);
        setup_band_filters(s);
        setup_subharmonic_filters(loaded, s, 0);
    }
    // Saved while type_name still holds the first step's types. load_step_results and
    // close_run_mode need these names to get back to step 0 after later steps have loaded other
    // types.
    if (g_settings.chain_on == 1)
        std::memcpy(run_state.chain_first_types, loaded.type_name,
                    sizeof run_state.chain_first_types);
}

void close_run_mode(const LoadedType& loaded) {
    end_unit_pass();
    std::fill(std::begin(engine_state.run_record.step_deleted),
              std::end(engine_state.run_record.step_deleted), std::int16_t{0});
    // A system whose type the run entry did not read has no chain to go back to.
    if (g_settings.chain_on == 1)
        for (int s = 0; s < SYSTEM_COUNT; ++s)
            if (run_state.run_system_loaded[s] == 1)
                load_run_type(loaded, run_state.chain_first_types[s], s, 0, 0);
    if (!reload_on()) return;
    // After "Disable" the old setting goes back and the function returns before the save, so the
    // file keeps the other types' counts.
    if (run_state.keep_run_snapshot == 1) {
        std::memcpy(g_settings.global_settings[kP33Reload], run_state.saved_reload_setting,
                    sizeof run_state.saved_reload_setting);
        run_state.keep_run_snapshot = 0;
        return;
    }
    // The type names stored with the counts are taken from loaded at this moment, after the first
    // types were loaded again.
    save_run_snapshot(loaded, g_app.home_path);
}

void begin_run_command(char code) {
    if (code == '2')
        g_curves.system_number = 2;
    else if (code == '3')
        g_curves.system_number = 3;
    else
        g_curves.system_number = g_settings.multi_system != 0 ? 1 : 0;
    // Code '0' clears all four step enables, while '2' and '3' leave entries 1 and 2 as they
    // stand.
    run_state.step_enabled[0] = run_state.step_enabled[3] = 0;
    if (code == '0') run_state.step_enabled[1] = run_state.step_enabled[2] = 0;
    // Forgets the step kept for the previous unit; otherwise leaving the view would load that step
    // instead of the new unit's.
    run_state.view_saved = 0;
}

UnitOutcome run_mode_test(LoadedType& loaded, char code, const UnitLoopStation& station) {
    const int s = system_of_run_code(code);
    g_graph.noise_panel_hidden = 1;
    if (g_settings.multi_system != 0) prepare_system_generator(loaded, s);
    run_state.run_commands.view = 1;
    if (g_settings.hw_config[kHwIoSwitchMode] == 3) {
        set_system_select_outputs(loaded);
        set_channel_state(loaded, s, 0);
    }
    if (loaded.setup.P_ON[0][s] == 1) setup_subharmonic_filters(loaded, s, 0);
    // Tracking filters and HI2 limits are prepared only when the sweep covers 20 to 1000 and H_ON
    // is set: START_FREQ 20 with END_FREQ 1000 passes, START_FREQ 50 does not.
    if (loaded.setup.START_FREQ[s] <= 20 && loaded.setup.END_FREQ[s] >= 1000 &&
        loaded.setup.H_ON[0][s] == 1) {
        setup_tracking_filters(loaded, s, 0);
        set_hi2_band_edges(loaded, s);
        apply_hi2_limit_offset(loaded, s, 0);
    }
    const UnitOutcome out = run_test(loaded, s, station);
    // Looked at only after run_test, which may leave the result area open. View then gives way to
    // Exit View and the cursor.
    const auto& flags = g_rundisplay.flags;
    if (flags.result_area == 1 || flags.view_mode == 1) {
        run_state.run_commands.view = 0;
        run_state.run_commands.exit_view = 1;
        run_state.run_commands.cursor = 1;
    }
    return out;
}

void end_run_command() {
    const int s = shown_system();
    // Without a stored first step the enables stay as begin_run_command left them. With last step
    // 2, entries 0 to 2 become 1, the last step included; with last step 0 there is no chain to
    // choose from and all become 0.
    if (engine_state.run_record.first_step_stored[s] == 1) {
        const int last = std::clamp(run_state.last_step[s], 0, 3);
        for (int i = 0; i < 4; ++i) run_state.step_enabled[i] = last > 0 && i <= last ? 1 : 0;
    }
    RunCommandEnables& c = run_state.run_commands;
    // Deleting needs p30 and at least one of p07, p14 and p18.
    c.delete_stat = global_option_on(kP30DeleteStat) && (global_option_on(kP07StoreApproved) ||
                                                         global_option_on(kP14StoreRejected) ||
                                                         global_option_on(kP18ResultFile))
                        ? 1
                        : 0;
    c.reset = 0;
    c.stat_a = global_option_on(kP16ScreenStats) ? 1 : 0;
    c.stat_b = 1;
    c.user_number = 1;
}

void enter_result_view() {
    auto& flags = g_rundisplay.flags;
    flags.view_mode = 1;
    RunCommandEnables& c = run_state.run_commands;
    c.cursor = 1;
    c.view = 0;
    c.exit_view = 1;
    rundisplay::clear_run_banner_flags(flags);
    flags.header_kind = -1;
    const int s = shown_system();
    if (engine_state.run_record.first_step_stored[s] == 1) {
        // Entry 0 goes on and the entry of the last step goes off: last step 2 clears entry 2 and
        // leaves 1 and 3 alone. show_chain_step replaces this choice afterwards.
        run_state.step_enabled[0] = 1;
        const int last = run_state.last_step[s];
        if (last == 1)
            run_state.step_enabled[1] = 0;
        else if (last == 2)
            run_state.step_enabled[2] = 0;
        else if (last >= 3)
            run_state.step_enabled[3] = 0;
    }
}

void exit_result_view(LoadedType& loaded) {
    RunCommandEnables& c = run_state.run_commands;
    c.cursor = 0;
    c.view = 1;
    c.exit_view = 0;
    auto& flags = g_rundisplay.flags;
    // Replaces all flags at once, so the single fields set at the end must come after it.
    flags = g_rundisplay.saved_flags;
    // Only a chain-step command kept a step, and it also loaded that step's
    // type and curves: the last unit's step comes back with its own.
    if (run_state.view_saved == 1) {
        // Must precede the load, because shown_step() reads stat_step. view_saved stays 1, so the
        // kept step still serves if the same unit is viewed again.
        engine_state.run_record.stat_step = run_state.saved_stat_step;
        if (g_settings.chain_on == 1) load_step_results(loaded, shown_system(), shown_step());
    }
    flags.header_kind = header_kind();
    flags.result_area = 0;
    flags.view_mode = 0;
}

void show_chain_step(LoadedType& loaded, int step) {
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    // Only the first step command of a unit keeps the step: from step 3, showing 0 and then 2
    // still leaves 3 to return to.
    if (run_state.view_saved == 0) {
        run_state.saved_stat_step = engine_state.run_record.stat_step;
        run_state.view_saved = 1;
    }
    load_step_results(loaded, shown_system(), k);
    // Steps 1 and 2 leave the flag unchanged.
    if (k == 0) run_state.serial_step_flags[0] = 1;
    if (k == 3) run_state.serial_step_flags[0] = 0;
    engine_state.run_record.stat_step = k;
    enter_result_view();
    // Comes last because enter_result_view also writes step_enabled.
    set_stat_step_enabling();
}

bool delete_last_unit(LoadedType& loaded, char command, bool step_back_serial) {
    const int s = shown_system();
    const bool deleted = run_stat_command(loaded, engine_state.run_record, command,
                                          engine_state.run_record.stat_step);
    // Switched off even when nothing was deleted; end_run_command decides about it again after the
    // next test.
    run_state.run_commands.delete_stat = 0;
    // A number is given back only for a unit that really left the records.
    if (deleted && step_back_serial && run_state.serial_auto[s] == 1)
        step_back_serial_number(loaded, s);
    // Saved at once, so that the file does not go on counting the deleted unit.
    if (deleted) keep_run_counts(loaded);
    return deleted;
}

void set_user_number(LoadedType& loaded, const std::string& text) {
    char number[kSerialText] = {};
    std::strncpy(number, text.c_str(), 17);
    zero_pad_serial_text(number, 16);
    pad_serial_text(number);
    const int s = shown_system();
    // Checks the number read from the raw text: "12a" gives 12 and a text without leading digits
    // gives 0. A refusal returns before any record is changed.
    if (!confirm_entered_serial(g_app.home_path, loaded.type_name[s], shown_step(),
                                std::strtoull(text.c_str(), nullptr, 10)))
        return;
    give_serial_number(loaded, number, s, shown_step());
}

std::string user_number_start_text(int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    std::string text;
    if (run_state.serial_auto[s] != 1) return text;
    // Later steps overwrite earlier ones: with steps 0 and 2 advanced, the text of step 2 is
    // returned. strnlen keeps the read inside the array when the text fills it without a
    // terminator.
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (run_state.serial_advanced[k] == 1)
            text.assign(run_state.last_serial_text[k],
                        strnlen(run_state.last_serial_text[k], kSerialText));
    return text;
}
