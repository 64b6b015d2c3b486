#include "run/generators.h"

#include <cstdint>

#include "engine/analysis_state.h"
#include "engine/control_words.h"
#include "engine/instrument_outputs.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "run/run_state.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

void prepare_system_generator(const LoadedType& loaded, int s) {
    // A system whose type this Run entry did not read holds what an earlier
    // mode left there (a type opened in Setup to be mended, one the entry
    // refused): its units are not tested, and it is planned only if it plans.
    if (run_state.run_system_loaded[s] != 1 &&
        !sweep_plans(loaded.setup.START_FREQ[s], loaded.setup.END_FREQ[s], loaded.setup.POINT[s]))
        return;
    init_osc_setup_or_exit(loaded, loaded.setup.START_FREQ[s], loaded.setup.END_FREQ[s],
                           loaded.setup.POINT[s], static_cast<short>(s));
}

void prepare_run_generators(LoadedType& loaded) {
    run_state.reference_mode_on = 0;
    prepare_system_generator(loaded, 0);
    if (g_settings.multi_system != 0) {
        prepare_system_generator(loaded, 1);
        prepare_system_generator(loaded, 2);
    }
    set_output_level_all(-1);
    if (g_settings.multi_system == 0) set_channel_state(loaded, 0, 0);
}

void set_channel_state(LoadedType& loaded, int s, int k) {
    set_input_range(loaded, -1, s);
    // The capture ring of an input code is the channel that carries it.
    const int noise = loaded.setup.N_ON[k][s] == 1 ? mux_ring(loaded.setup.N_IN[k][s]) : -1;
    std::int16_t kept_mux = 0, kept_gain = 0;
    for (int ch = 0; ch < 4; ++ch) {
        if (ch != noise) {
            set_input_range(loaded, ch, s);
            continue;
        }
        kept_mux = loaded.setup.channel_options.MUX[s][ch];
        kept_gain = loaded.setup.channel_gain[s][ch];
        loaded.setup.channel_options.MUX[s][ch] =
            static_cast<std::int16_t>(loaded.setup.N_IN[k][s]);
        loaded.setup.channel_gain[s][ch] = static_cast<std::int16_t>(loaded.setup.N_GAIN[k][s]);
        set_input_range(loaded, ch, s);
        set_input_range(loaded, -1, s);
    }
    send_data_block();
    if (noise >= 0) {
        loaded.setup.channel_options.MUX[s][noise] = kept_mux;
        loaded.setup.channel_gain[s][noise] = kept_gain;
    }
}
