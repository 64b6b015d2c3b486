/*
 * Takes one unit from its first measurement to its verdict, records, counts and display flags, for
 * a single type or a chain of up to four. run_test puts a chain back on its first type and calls
 * run_production_loop, which measures through the callbacks of a UnitLoopStation, judges and
 * stores each pass, then repeats it, loads the chain's next type or ends. instrument_station binds
 * those callbacks to the output and measurement calls. The steps share run_state, engine_state and
 * the display flags, so one unit has to finish before the next starts.
 */
#include "run/unit_loop.h"

#include <algorithm>
#include <cstring>

#include "app/boxes.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/sync_batch.h"
#include "platform/sys/timing.h"
#include "run/curve_preparation.h"
#include "run/evaluate.h"
#include "run/generators.h"
#include "run/links.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/stat_data_file.h"
#include "run/unit_stores.h"
#include "run/unit_verdict.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/run_screen.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kP00DisplayApproved = 0, kP01DisplayRejected = 1, kP05Beep = 5, kP07StoreApproved = 7,
              kP14StoreRejected = 14, kP16ScreenStats = 16, kP67RepeatOnReject = 67,
              kP68C2Stop = 68;
constexpr int kHwChainOnIo = 19;

constexpr const char* kNotJudgedMessage =
    "-meas 2, ERROR the audio driver lost a buffer in the measurement, the unit is not judged !!!";

bool measurement_disturbed() {
    return engine_state.measurement_failed == kMeasurementDisturbed;
}

// An option that is on stores whatever the type says; on auto the type's SAVE bits decide, 1 for
// approved units and 2 for rejected ones. With SAVE 2 on auto only rejected units are stored, with
// 3 both kinds.
bool store_data(const LoadedType& loaded, int option, int save_bit, int s) {
    return global_option_on(option) ||
           (global_option_auto(option) && (loaded.setup.SAVE[s] & save_bit));
}

// Needs channel A enabled on the dB scale and a real span between the limits; equal limits, such
// as 0 and 0, leave the slope hidden.
bool slope_shown(const LoadedType& loaded, int s, int k) {
    return loaded.setup.group_enabled[s][0] == 1 && loaded.setup.lin_log[s][0] == 0 &&
           loaded.setup.SLP_UPPER[k][s] > loaded.setup.SLP_LOWER[k][s];
}

// The failures of every rejected step, for result lines set once per chain.
void merge_failures(UnitRecord& into, const UnitRecord& r) {
    into.fail_mask |= r.fail_mask;
    into.resonance_verdict = std::max(into.resonance_verdict, r.resonance_verdict);
    // A failure only ever gets added: a later step's passed or untested character cannot clear a
    // '1' set by an earlier one.
    auto merge = [](char& a, char b) {
        if (b == '1') a = '1';
    };
    merge(into.r_char, r.r_char);
    merge(into.qr_char, r.qr_char);
    merge(into.f_char, r.f_char);
    merge(into.q_char, r.q_char);
    merge(into.ebp_char, r.ebp_char);
    merge(into.fave_char, r.fave_char);
    for (int i = 0; i < 2; ++i) merge(into.ave_char[i], r.ave_char[i]);
    for (int i = 0; i < 5; ++i) merge(into.sen_char[i], r.sen_char[i]);
}

// A link broken during the test ends the program once the test is back on
// the GUI thread: the unit goes no further, so nothing unmeasured is judged
// or stored.
bool link_lost() {
    return engine_state.link_failure.kept.load(std::memory_order_acquire) != 0;
}

// The step just tested is included in the search, so a type that chains to itself ends too. For A,
// B, A the chain stops after B.
bool chain_type_tested(const char* name, int up_to) {
    for (int k = 0; k <= up_to; ++k)
        if (std::strncmp(run_state.chain_type_names[k], name, NAME_SIZE - 1) == 0) return true;
    return false;
}

void start_unit(const LoadedType& loaded, UnitRecord& rec, int s, bool chain) {
    std::fill(std::begin(rec.step_deleted), std::end(rec.step_deleted), std::int16_t{0});
    run_state.unit_stored.clear();
    run_state.unit_store_failed = false;
    run_state.repeat_state = 0;
    // Later steps are filled as their types load; step 0 is the type under
    // test now, which no load refills.
    std::memset(&run_state.step_channel_layout, 0, sizeof run_state.step_channel_layout);
    keep_step_channel_layout(loaded, s, 0);
    run_state.serial_step_flags[3] = 0;
    run_state.serial_step_flags[0] = 0;
    clear_level_results(s);
    // Stat. B counts every unit, statistics on or off; Delete takes it back.
    keep_statistics_copy(0);
    clear_unit_serial_marks();
    std::fill(std::begin(run_state.slope_measured), std::end(run_state.slope_measured), 0);
    std::fill(std::begin(run_state.slope_value), std::end(run_state.slope_value), 0.0);
    clear_step_test_arrays();
    clear_step_res_points();
    clear_step_r_points();
    for (auto& r : run_state.row_done) r[0] = r[1] = 0;
    std::memset(run_state.chain_type_names, 0, sizeof run_state.chain_type_names);
    // The mark is dropped only now because run_test has already read it to decide on reloading the
    // first type. Step 0's statistics copy was taken above, so the loop begins at 1.
    if (chain) {
        rec.first_step_stored[s] = 0;
        for (int k = 1; k < CHAIN_STEPS; ++k) keep_statistics_copy(k);
    }
    rundisplay::clear_run_table_flags(g_rundisplay.flags);
    g_rundisplay.flags.result_area = 0;
    rec.pass_loop = 1;
    rec.chain_counter = 0;
    run_state.chain_step = 0;
}

}  // namespace

// The callbacks hold loaded by reference: they see each type a chain loads into it, and it must
// outlive the station.
UnitLoopStation instrument_station(LoadedType& loaded) {
    UnitLoopStation st;
    st.prepare = [&loaded](int s, int k) {
        const bool reset = g_settings.hw_config[kHwRunInit] == 1;
        if (reset) {
            send_reset_word();
            sys::sleep_ms(25);
            send_data_block_paced();
            sys::sleep_ms(25);
        }
        switch_output_on();
        if (reset) sys::sleep_ms(25);
        choose_channel_c_range(loaded, s);
        set_channel_state(loaded, s, k);
        // Values outside 1..9999 mean no wait. The lower bound also keeps a negative setting from
        // turning into a huge unsigned delay.
        const int delay = g_settings.hw_config[kHwTestDelayMs];
        if (delay >= 1 && delay <= 9999) sys::sleep_ms(static_cast<unsigned>(delay));
    };
    st.measure_and_evaluate = [&loaded](UnitRecord& rec, int s, int k) {
        run_measurement(loaded, loaded.setup.POINT[s], s, k);
        // Leaves before the evaluation, so damaged curves never reach the verdict. The loop tests
        // the same condition after the call and measures again.
        if (measurement_disturbed()) return;
        apply_input_offsets(loaded, s);
        sys::make_date_stamp();
        evaluate_unit(loaded, rec, k);
    };
    st.result_outputs = [&loaded](const UnitRecord& failures, int s, int k) {
        set_result_outputs(failures);
        set_channel_state(loaded, s, k);
    };
    st.measuring_line_off = [&loaded](int s, int k) {
        switch_output_off();
        set_channel_state(loaded, s, k);
    };
    // The loop calls beep without testing for one, so this station supplies a callback that does
    // nothing.
    st.beep = [](int, int) {};
    return st;
}

UnitOutcome run_production_loop(LoadedType& loaded, UnitRecord& rec,
                                const UnitLoopStation& station) {
    const int s = std::clamp<int>(rec.system, 0, SYSTEM_COUNT - 1);
    const bool chain = g_settings.chain_on == 1;
    // In this mode the result outputs and the measuring line are handled once for the whole chain,
    // after the loop, instead of at each step.
    const bool chain_io = chain && g_settings.hw_config[kHwChainOnIo] == 1;
    const bool stats_on = screen_statistics_on();
    auto& flags = g_rundisplay.flags;
    UnitOutcome out;
    out.measured = true;
    bool c2_stop = false, chain_continue = true;
    // Counts rejections that stood, not passes that were repeated; in a chain it covers all steps,
    // while rec.rejected holds just the latest one.
    int rejected_passes = 0;
    UnitRecord chain_failures;
    short chain_polarity = 0;
    // The unit's records are synced side by side, before each step's mark
    // and at the end; a return on the way syncs them as it leaves.
    sys::SyncBatch unit_syncs;

    start_unit(loaded, rec, s, chain);
    int k = 0;
    while (rec.pass_loop == 1) {
        // A finished chain step has raised the counter, which moves the work to the next step
        // here. The limits of 3 keep the step inside the four-entry step arrays.
        if (rec.chain_counter > 0) run_state.chain_step = rec.chain_counter;
        rec.chain_counter = static_cast<std::int16_t>(std::min<int>(rec.chain_counter, 3));
        run_state.chain_step = std::min(run_state.chain_step, 3);
        k = run_state.chain_step;

        bool averages_due = false;
        // With one output per chain the line is not switched off between steps, so only step 0
        // prepares it.
        if (!(chain_io && k >= 1)) station.prepare(s, k);
        if (link_lost()) return out;
        rec.measured = 1;
        rec.stat_step = k;
        run_state.capture_step = k;
        rec.save_kind = 0;
        station.measure_and_evaluate(rec, s, k);
        if (link_lost()) return out;
        ++out.measurements;
        if (measurement_disturbed()) {
            // A lost buffer is the link's fault, not the unit's: once more.
            station.measure_and_evaluate(rec, s, k);
            // There is one retry at most per pass. If the second measurement is disturbed too, the
            // unit is given up below.
            ++out.measurements;
        }
        if (measurement_disturbed()) {
            // No verdict, no record and no count from damaged curves.
            show_error(kNotJudgedMessage);
            // This return skips the verdict branches and the chain's closing block, where the line
            // is otherwise switched off, so it has to happen here.
            station.measuring_line_off(s, k);
            rec.pass_loop = 0;
            out.measured = false;
            out.last_step = k;
            return out;
        }
        if (chain) {
            // start_unit cleared the mark and storing step 0 sets it, so this holds from the
            // second step on.
            if (rec.first_step_stored[s] == 1) run_state.serial_step_flags[3] = 1;
            count_step_tests(loaded, s, k);
            run_state.step_band2_accepted[k][s] = run_state.band2_accepted;
            run_state.step_band3_accepted[k][s] = run_state.band3_accepted;
        } else {
            flags.verdict_table = 1;
        }

        if (unit_approved(rec)) {
            // An empty record carries no failures, which is how the station is told of an approved
            // unit.
            if (!chain_io) station.result_outputs(UnitRecord{}, s, k);
            rec.rejected = 0;
            run_state.band_class_approved = band_class_approved();
            flags.approved_banner = 1;
            if (run_state.band_class_approved == 1) flags.approved_band_class = 1;
            // The line goes off before the records are written, so file work does not hold it on.
            if (!chain_io) station.measuring_line_off(s, k);
            if (link_lost()) return out;
            const bool data_due = store_data(loaded, kP07StoreApproved, 1, s);
            begin_unit_stores(loaded, rec, data_due);
            write_stat_dbf(loaded, rec, k);
            if (data_due) {
                // The kind goes into the record before the write: 1 for approved, 2 for rejected,
                // and 0 from the top of the pass when no data record is due.
                rec.save_kind = 1;
                write_stat_data_record(loaded, rec, k);
            }
            // Only noted here. The averages are taken after finish_step_stores has shown whether
            // the records were stored.
            averages_due = loaded.setup.AI_ON[s] == 1;
            update_stats_after_unit(loaded, rec, k);
            // Not limited to 3, unlike the rejected branch; after four approved steps it stands at
            // 4, and the top of the loop limits it if another pass follows.
            if (chain) ++rec.chain_counter;
            if (stats_on) {
                flags.fave_table = flags.ave_table = 1;
                if (chain)
                    flags.chain_verdict_table = flags.chain_value_tables = 1;
                else
                    flags.value_table = 1;
            }
            if (global_option_on(kP00DisplayApproved)) flags.result_area = 1;
            run_state.repeat_state = 2;
        } else {
            const RejectRules rules{loaded.setup.N_ON[k][s] == 1, run_state.test_fail_flags[27],
                                    global_option_on(kP67RepeatOnReject),
                                    global_option_on(kP68C2Stop), g_settings.noise_repeat_count};
            // A pass to be repeated skips this whole block: no outputs, records, counts or step
            // change. This is also the only call that is given c2_stop, which can end the chain
            // further down.
            if (!rejected_pass_repeats(rec, rules, c2_stop)) {
                if (!chain_io) station.result_outputs(rec, s, k);
                merge_failures(chain_failures, rec);
                // The polarity result lives in engine_state and not in the record, so
                // merge_failures does not carry it and it needs its own maximum.
                chain_polarity = std::max(chain_polarity, engine_state.polarity_failed);
                rec.rejected = 1;
                ++rejected_passes;
                flags.rejected_banner = 1;
                if (!chain_io) station.measuring_line_off(s, k);
                if (link_lost()) return out;
                if (global_option_on(kP05Beep)) station.beep(900, 500);
                const bool data_due = store_data(loaded, kP14StoreRejected, 2, s);
                begin_unit_stores(loaded, rec, data_due);
                write_stat_dbf(loaded, rec, k);
                update_reject_stats(s, k);
                if (data_due) {
                    rec.save_kind = 2;
                    write_stat_data_record(loaded, rec, k);
                }
                update_stats_after_unit(loaded, rec, k);
                if (chain)
                    rec.chain_counter =
                        static_cast<std::int16_t>(std::min(rec.chain_counter + 1, 3));
                if (stats_on) {
                    if (chain)
                        flags.chain_verdict_table = flags.chain_value_tables = 1;
                    else
                        flags.value_table = 1;
                }
                if (global_option_on(kP01DisplayRejected)) flags.result_area = 1;
                run_state.reject_repeat_done = run_state.noise_repeat_active = 0;
            }
        }
        // A repeat goes back before the serial number, the step totals and the chain's next type,
        // so those move once per step however many passes it took.
        if (end_of_pass_repeats()) continue;

        // The step is final.
        evaluate_band_average(loaded, s, k);
        compute_ave_results(loaded, s, k);
        if (run_state.serial_auto[s] == 1) advance_serial_number(loaded, s, k);
        // The pass's records are on the disk, or its one box says which
        // file failed, before the next pass or unit. The adaptive averages
        // take an approved unit only then: one not stored moves no limit.
        finish_step_stores(loaded, s);
        if (averages_due && !run_state.unit_store_failed) {
            // A text that is not empty tells what failed. It is shown and the loop goes on, since
            // the verdict and records are already final.
            const std::string failed =
                g_run_links.learn_adaptive_limits(loaded, loaded.type_name[s], s, k);
            if (!failed.empty()) show_unit_not_averaged(loaded, s, failed);
        }
        if (!chain) {
            // A single type is added to the unit totals after the loop; only chain steps are
            // counted inside it.
            rec.pass_loop = 0;
            if (stats_on && slope_shown(loaded, s, k)) flags.slope_values = 1;
            break;
        }
        add_step_fail_counts(k);
        keep_step_res_point(k);
        keep_step_r_point(k);
        // Every step the unit reaches goes into that step's totals, counted
        // from the verdict: add_step_fail_counts has just replaced the step's
        // reject flags with sums.
        count_unit_total(s, k, rec.rejected == 1);
        switch (k) {
            case 0:
                store_result_set_1(loaded, s);
                rec.first_step_stored[s] = 1;
                break;
            case 1:
                store_result_set_2(loaded, s);
                break;
            case 2:
                store_result_set_3(loaded, s);
                break;
            default:
                store_result_set_last(loaded, s);
                break;
        }
        // Has to be kept before the search below, which reads the entries 0 to k, and before the
        // next load replaces the type name.
        std::memcpy(run_state.chain_type_names[k], loaded.type_name[s], NAME_SIZE);
        rec.stat_step = k;
        run_state.last_step[s] = k;
        // Without chain_break a rejected step does not stop the chain: the remaining types are
        // still tested and the failure is kept in rejected_passes.
        if ((g_settings.chain_break == 1 && rec.rejected == 1) || c2_stop) {
            rec.pass_loop = 0;
        } else {
            if (stats_on && slope_shown(loaded, s, k)) flags.slope_values = 1;
            if (loaded.setup.SLP_LOWER[k][s] >= loaded.setup.SLP_UPPER[k][s])
                run_state.slope_measured[k] = 0;
            if (!chain_continue) rec.pass_loop = 0;
            char next[NAME_SIZE];
            // load_run_type fills loaded with the next type, so the name is copied out of it
            // first. The last byte is set so that the copy ends even if the field is full.
            std::memcpy(next, loaded.setup.CHAIN[s], NAME_SIZE);
            next[NAME_SIZE - 1] = '\0';
            // A chain ends after four steps or where it comes back to a type
            // it already tested: the rules alone would loop for ever.
            if (rec.pass_loop == 1 && (k == CHAIN_STEPS - 1 || chain_type_tested(next, k)))
                rec.pass_loop = 0;
            // The load's result becomes the loop condition, so a next type that does not load ends
            // the chain normally with the steps done so far. k + 1 is at most 3 here, as the last
            // step has already ended the loop.
            if (rec.pass_loop == 1) rec.pass_loop = load_run_type(loaded, next, s, 0, k + 1);
            if (rec.pass_loop == 1) {
                // Comes after the load, since it needs the new type's name, and before the next
                // pass measures against the limits.
                g_run_links.load_adaptive_limits(loaded, loaded.type_name[s], s, k + 1);
                wait_chain_delay();
            }
        }
        rec.last_system = static_cast<std::int16_t>(s);
    }

    if (chain_io) {
        const short polarity = engine_state.polarity_failed;
        // The chain's worst polarity result stands in for this call and is then put back. If step
        // 0 failed on polarity and step 1 passed, engine_state alone would show only the pass.
        engine_state.polarity_failed = chain_polarity;
        station.result_outputs(rejected_passes == 0 ? UnitRecord{} : chain_failures, s, k);
        engine_state.polarity_failed = polarity;
        station.measuring_line_off(s, k);
    }
    if (!chain) count_unit_total(s, k, rec.rejected == 1);
    if (stats_on) {
        flags.fave_table = flags.ave_table = flags.totals_first = 1;
        // Only steps that were reached get their totals: a chain ending at k = 2 shows the second
        // and third, but not the last.
        if (chain) {
            if (k > 0)
                flags.chain_verdict_table = flags.chain_value_tables = flags.totals_second = 1;
            if (k > 1) flags.totals_third = 1;
            if (k > 2) flags.totals_last = 1;
        }
    }
    // Above 1 means at least two chain steps were finished. One rejected step then marks the whole
    // chain, even if the last step was approved.
    if (rec.chain_counter > 1) {
        run_state.serial_step_flags[0] = 0;
        if (rejected_passes > 0) flags.rejected_banner = 1;
    } else {
        run_state.serial_step_flags[0] = 1;
    }
    end_unit_counts(loaded);
    out.rejected = rejected_passes > 0;
    out.last_step = k;
    return out;
}

UnitOutcome run_test(LoadedType& loaded, int system, const UnitLoopStation& station) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    // A system whose type was not found keeps the setup of another type.
    if (run_state.run_system_loaded[s] != 1) return UnitOutcome{};
    // After a chain, loaded can still hold the type of its last step, so the first one is brought
    // back. If that fails, nothing is measured and an empty outcome is returned.
    if (g_settings.chain_on == 1 && engine_state.run_record.first_step_stored[s] == 1 &&
        load_type_if_multi(loaded, engine_state.run_record.first_step_stored[s], s, 0) != 1)
        return UnitOutcome{};
    engine_state.run_record.system = static_cast<std::int16_t>(s);
    // Repeat marks left by the previous unit would otherwise count against this one's first
    // rejection.
    run_state.reject_repeat_done = 0;
    run_state.noise_repeat_active = 0;
    auto& flags = g_rundisplay.flags;
    rundisplay::clear_run_table_flags(flags);
    flags.header_kind = g_settings.multi_system != 0 ? 4 : 3;
    const UnitOutcome out = run_production_loop(loaded, engine_state.run_record, station);
    // The copy must be taken before the banner and header are cleared below, or there would be
    // nothing to bring back.
    g_rundisplay.saved_flags = flags;
    // With the result area up only the area shows; Exit View brings the
    // tables back from the saved copy.
    if (flags.result_area == 1 || flags.view_mode == 1) {
        rundisplay::clear_run_banner_flags(flags);
        flags.header_kind = -1;
    }
    return out;
}
