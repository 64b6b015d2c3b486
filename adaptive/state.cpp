#include "adaptive/state.h"

#include <algorithm>
#include <iterator>

#include "app/state_resets.h"

AdaptiveState g_adaptive;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "adaptive", [] { g_adaptive.reset(); });

void AdaptiveState::reset() {
    std::fill(std::begin(ai_include_flags), std::end(ai_include_flags), 0);
    g_ai_monitor_on = 0;
    g_ai_monitor = AiMonitorState{};
    std::fill(std::begin(g_ai_row_values), std::end(g_ai_row_values), 0);
    for (dbase::Context* c :
         {&ai_setup_context, &log_ai_setup_context, &ai_curve_context, &log_ai_curve_context})
        c->init();
    g_ai_setup_table = g_log_ai_setup_table = g_ai_curve_table = g_log_ai_curve_table = nullptr;
    g_ai_setup_index = g_log_ai_setup_index = g_ai_curve_index = g_log_ai_curve_index = nullptr;
}
