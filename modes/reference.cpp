/*
 * Runs one measurement of a reference unit on system 0 and the limit and compensation commands
 * that work on its result. Control goes from the planning check and the opening state to preparing
 * the instrument, measuring and evaluating, and then to the flags that enable the commands. The
 * commands change the curves and limits of the loaded type, and several switch their own enable
 * flag off when done. The flags in modes_state link the steps: nothing is included in the limits
 * until a measurement has been reported.
 */
#include "modes/reference.h"

#include <algorithm>

#include "adaptive/engine.h"
#include "curves/curves_state.h"
#include "curves/limits.h"
#include "engine/control_words.h"
#include "engine/distortion.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "graph/graph_state.h"
#include "graphcmd/commands.h"
#include "modes/modes_state.h"
#include "platform/sys/timing.h"
#include "run/curve_preparation.h"
#include "run/evaluate.h"
#include "run/generators.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "testdialogs/recompute.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// Keeps the count within the curve buffers and at least 1, as it is used as a fill length and
// passed on as the curve length.
int points(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 1, MAX_POINTS);
}

void clear_marks() {
    reset_cursor_marks();
    reset_line_marks();
}

// Emptied limits are crossed, the upper at 0 and the lower at CURVE_MAX, so they enclose no value
// until new ones are written.
void empty_limits(LoadedType& loaded, int offset, int n) {
    std::fill_n(loaded.curves.upper_limit_x + offset, n, std::int16_t{0});
    std::fill_n(loaded.curves.lower_limit_x + offset, n, std::int16_t{CURVE_MAX});
}

// Limit offset of a chooser family of system 0; -1 for the others.
int family_offset(int choice) {
    // Choices 1 to 4 are the channels, shifted to index 0 to 3. Choice 12 gets -1 here because
    // reset_limits handles it by itself.
    switch (choice) {
        case 1:
        case 2:
        case 3:
        case 4:
            return limit_channel_offset(0, choice - 1);
        case 7:
            return limit_band2_offset(0);
        case 8:
            return limit_band3_offset(0);
        case 9:
            return LIMIT_C2;
        case 10:
            return LIMIT_PHASE;
        case 11:
            return LIMIT_THD;
        case 13:
            return LIMIT_BL;
        case 14:
            return LIMIT_R23;
        default:
            return -1;
    }
}

}  // namespace

bool prepare_reference_mode(const LoadedType& loaded) {
    // Both checks come before the first assignment, so a refused sweep leaves the mode state and
    // the outputs as they were.
    if (refuse_unplanned_sweep(loaded, 0) || refuse_unplayable_sweep(loaded, 0)) return false;
    modes_state.show_passed_pulse = 1;
    modes_state.ref_data_compensated = 1;
    init_osc_setup_or_exit(loaded, loaded.setup.START_FREQ[0], loaded.setup.END_FREQ[0],
                           loaded.setup.POINT[0], 0);
    set_output_level_all(-1);
    clear_marks();
    return true;
}

void open_reference_state() {
    ReferenceModeState& r = modes_state.reference_mode;
    r.compensate_on = r.out_compress_on = r.master_comp_on = r.make_mcomp_on = r.include_on = 0;
    modes_state.ref_measured = 0;
    modes_state.re_measured = 0;
    r.noise_on = 1;
    r.tsmall_on = 0;
    r.tsmall_open = 0;
    r.ai_mode_on = 1;
}

void reference_prepare_instrument(LoadedType& loaded) {
    // The reset word goes out before the data block, with a pause after each. Other settings skip
    // this part, but the channel state below is set in every case.
    if (g_settings.hw_config[kHwRunInit] == 1) {
        send_reset_word();
        sys::sleep_ms(25);
        send_data_block_paced();
        sys::sleep_ms(25);
    }
    if (g_settings.hw_config[kHwIoSwitchMode] == kIoSwitchFromType)
        set_system_select_outputs(loaded);
    set_channel_state(loaded, 0, 0);
}

void reference_measure_and_evaluate(LoadedType& loaded) {
    run_measurement(loaded, points(loaded.setup), 0, 0);
    apply_input_offsets(loaded, 0);
    // Only a smoothing above 0 in the type replaces the current one; the other groups keep what
    // they have.
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (loaded.setup.smooth_d[0][0][g] > 0)
            g_curves.group_smoothing[g] = loaded.setup.smooth_d[0][0][g];
    // The type's compensation curves wait for their own commands here.
    prepare_unit_curves(loaded, 0, 0, false);
    clear_test_flags();
    measure_resonance_verdict(loaded, 0, 0);
    find_resonance(loaded, 0, 0);
    g_graph.cursor_marks[0] = g_graph.cursor_marks[1] = -1;
    // Takes the resonance point and Q from run_state, so it has to stay behind the two resonance
    // steps above.
    set_reference_f_from_cursor(loaded, run_state.res_point, run_state.q_x100);
    clear_marks();
    evaluate_band_average(loaded, 0, 0);
    compute_ave_results(loaded, 0, 0);
}

// Only switches commands on, apart from the compensated flag. A command that was enabled earlier
// stays enabled when its curve is absent now.
void reference_measured(const LoadedType& loaded) {
    ReferenceModeState& r = modes_state.reference_mode;
    modes_state.ref_measured = 1;
    if (loaded.setup.uses_measured_re[0][0] == 1) modes_state.re_measured = 1;
    r.include_on = 1;
    if (loaded.has_comp_curve[0][0] == 1) r.compensate_on = 1;
    // Making a master compensation needs the master curve; applying one also needs the
    // compensation curve to exist.
    if (loaded.has_master_curve[0][0] == 1) {
        r.make_mcomp_on = 1;
        if (loaded.has_master_comp[0][0] == 1) r.master_comp_on = 1;
    }
    r.out_compress_on = r.noise_on = 1;
    g_graph.noise_panel_hidden = 0;
    if (loaded.setup.group_enabled[0][GROUP_C] == 1) r.tsmall_on = 1;
    // The new data is raw, so an earlier compensation no longer counts.
    modes_state.ref_data_compensated = 0;
}

void include_in_limits(LoadedType& loaded, int choice) {
    // Before a measurement, or on Cancel, the smoothing values stay untouched too.
    if (modes_state.ref_measured != 1 || choice == kChooseCancel) return;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_graphcmd.edit_smoothing[g] = loaded.setup.smooth_d[0][0][g];
        g_graphcmd.limits_edited_smoothed[g] = 1;
    }
    include_measure_in_limits(loaded, choice);
    // Saving follows the widening, so that the adaptive limits are handed the new values.
    save_ai_limits(loaded, 0, choice);
    clear_marks();
}

void reset_limits(LoadedType& loaded, int choice, ui::Window* parent) {
    if (choice == kChooseCancel) return;
    const int n = points(loaded.setup);
    if (choice == kChooseAll) {
        reset_all_limits(loaded, parent);
        save_ai_limits(loaded, 0, kChooseAll);
    } else if (choice == 12) {
        // Noise has only its upper limit emptied here, and this branch does not save the adaptive
        // limits.
        std::fill_n(loaded.curves.upper_limit_x + LIMIT_NOISE, n, std::int16_t{0});
    } else if (const int offset = family_offset(choice); offset >= 0) {
        empty_limits(loaded, offset, n);
        save_ai_limits(loaded, 0, choice);
    }
    // Runs for every group whichever family was chosen. The edit smoothing goes back to the type's
    // smooth_d, while the applied smoothing and the smoothed flags go to 0.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_curves.limits_smoothed[0][g] = 0;
        g_graphcmd.limits_edited_smoothed[g] = 0;
        loaded.setup.smooth_r[0][0][g] = 0;
        g_curves.group_smoothing[g] = 0;
        g_graphcmd.edit_smoothing[g] = loaded.setup.smooth_d[0][0][g];
    }
}

void compensate_reference_data(LoadedType& loaded) {
    compensate_with_reference(loaded, 0, points(loaded.setup), 0);
    clear_marks();
    modes_state.ref_data_compensated = 1;
    // Disables the command so that the same data is not compensated twice; reference_measured
    // enables it again for new data.
    modes_state.reference_mode.compensate_on = 0;
}

void make_out_compress_curve(LoadedType& loaded) {
    // Channel C is switched off in the type itself, so after_edit_mode no longer enables tsmall_on
    // by this group.
    loaded.setup.group_enabled[0][GROUP_C] = 0;
    make_output_compress_curve(loaded, 0, points(loaded.setup));
    loaded.has_out_comp_curve[0][0] = 1;
    set_input_range(loaded, -1, 0);
    set_input_range(loaded, 2, 0);
    // The data block is sent after both input ranges are set, so that it goes out with the new
    // settings in place.
    send_data_block();
    clear_marks();
    modes_state.reference_mode.compensate_on = 0;
    modes_state.reference_mode.out_compress_on = 0;
}

void apply_master_compensation(LoadedType& loaded) {
    apply_master_comp_curve(loaded, 0, points(loaded.setup), 0);
    clear_marks();
    modes_state.reference_mode.master_comp_on = 0;
}

void make_master_compensation(LoadedType& loaded, ui::Window* parent) {
    make_master_comp_curve(loaded, parent, points(loaded.setup));
    // Making the curve may end without one, so the apply command is enabled by the type's flag and
    // not by the call alone.
    if (loaded.has_master_comp[0][0] == 1) modes_state.reference_mode.master_comp_on = 1;
}

void before_edit_mode(LoadedType& loaded) {
    // Without a measurement there is no phase curve to work on. The phase is evaluated again first
    // and reversed after that.
    if (modes_state.ref_measured == 1) {
        reevaluate_phase(loaded);
        reverse_phase_curve(loaded, 0);
    }
}

void after_edit_mode(const LoadedType& loaded) {
    if (loaded.setup.group_enabled[0][GROUP_C] == 1) modes_state.reference_mode.tsmall_on = 1;
}
