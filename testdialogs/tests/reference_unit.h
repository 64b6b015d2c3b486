#pragma once
// The unit the tool windows work on, measured on the simulated station as the
// Reference mode measures it (tests and benches).

#include <functional>

#include "curves/links.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "run/tests/sim_station.h"
#include "typedb/type_setup.h"

// System 0 of the open engine: 20 Hz to 20 kHz in `points` at 2.83 V,
// channel A the microphone on input 21, channel C the current; `tests` sets
// the extra tests, whose filters are set up; then the measurement.
inline void measure_reference_unit(int points, const std::function<void(TypeSetup&)>& tests) {
    auto& t = g_typedb.loaded.setup;
    t.START_FREQ[0] = 20;
    t.END_FREQ[0] = 20000;
    t.POINT[0] = static_cast<std::int16_t>(points);
    t.SWEEP_TIME[0] = 42;
    t.DELAY_TIME[0] = 50;
    t.OUT_LEVEL2[0] = 1389;  // 2.83 V
    t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
    t.channel_options.MUX[0][0] = 21;
    t.channel_gain[0][0] = 10;
    tests(t);
    engine_state.measurement_engine = audio_engine_operations();
    g_curve_links.point_frequency_table = engine_state.point_frequencies;
    init_instrument_outputs();
    set_input_range(g_typedb.loaded, -1, 0);
    set_input_range(g_typedb.loaded, 0, 0);
    choose_channel_c_range(g_typedb.loaded, 0);
    set_input_range(g_typedb.loaded, 2, 0);
    send_data_block();
    switch_output_on();
    plan_system_0_sweep();
    if (t.T_ON[0][0] == 1) setup_highpass12_filters(g_typedb.loaded, 0, 0);
    if (t.H_ON[0][0] == 1) setup_tracking_filters(g_typedb.loaded, 0, 0);
    if (t.P_ON[0][0] == 1) setup_subharmonic_filters(g_typedb.loaded, 0, 0);
    run_measurement(g_typedb.loaded, points, 0, 0);
}
