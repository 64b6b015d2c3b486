#include "modes/modes_state.h"

#include <algorithm>
#include <iterator>

#include "app/state_resets.h"

ModesState modes_state;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(7, "modes", [] { modes_state.reset(); });

void ModesState::reset() {
    reference_mode = ReferenceModeState{};
    edit_mode = EditModeState{};
    ref_measured = 0;
    ref_data_compensated = 0;
    re_measured = 0;
    show_passed_pulse = 0;
    fb_monitor_point = 0;
    fb_monitor_point_changed.store(0, std::memory_order_release);
    pulse_mode = PulseModeState{};
    resonance_mode = ResonanceModeState{};
    f_average_mode = FAverageModeState{};
    gain_adjust_mode = GainAdjustModeState{};
    ts_params = ThieleSmallParams{};
    std::fill(std::begin(ts_model), std::end(ts_model), '\0');
    std::fill(std::begin(ts_description), std::end(ts_description), '\0');
    ts_free_air_done = ts_mass_done = ts_box_done = 0;
    std::fill(std::begin(spectrum_samples), std::end(spectrum_samples), 0.0f);
    spectrum_windows.clear();
    spectrum_redraw_pending = 0;
}
