/*
 * Holds the program's one adaptive state and registers its reset, which runs at start-up of
 * nothing by itself but empties flags, monitor, row values and table handles together.
 */
#include "adaptive/state.h"

#include <algorithm>
#include <iterator>

#include "app/state_resets.h"

AdaptiveState g_adaptive;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "adaptive", [] { g_adaptive.reset(); });

void AdaptiveState::reset() {
    std::fill(std::begin(ai_include_flags), std::end(ai_include_flags), 0);
    ai_monitor_on = 0;
    ai_monitor = AiMonitorState{};
    std::fill(std::begin(ai_row_values), std::end(ai_row_values), 0);
    for (dbase::Context* c :
         {&ai_setup_context, &log_ai_setup_context, &ai_curve_context, &log_ai_curve_context})
        c->init();
    // Initialising the contexts again ends whatever they had open, so no table or index pointer
    // may outlive that loop.
    ai_setup_table = log_ai_setup_table = ai_curve_table = log_ai_curve_table = nullptr;
    ai_setup_index = log_ai_setup_index = ai_curve_index = log_ai_curve_index = nullptr;
}
