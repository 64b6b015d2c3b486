#pragma once
// Program-wide state of the adaptive limits: the include choices of the
// monitor, its shift switch and its window's boxes, the rows the text import
// collects, and the engine contexts of AI_SETUP and AI_CURVE and their LOG
// copies. Averages and saved limits live with the curve buffers (typedb).

#include <cstdint>

#include "platform/dbase/dbase.h"
#include "typedb/type_setup.h"

inline constexpr int AI_POINTS = 500;
inline constexpr int AI_ROW_VALUES = 500;

// The boxes of the "Ai Monitor" window, as its rules leave them.
struct AiMonitorBoxes {
    bool checked = false;
    bool enabled = true;
};

struct AiMonitorState {
    std::int32_t m_available_count = 0;
    std::int32_t m_on_count = 0;
    std::int32_t m_ai_on = 0;
    std::int32_t m_include[AI_KINDS] = {};  // kind 8 is the R-23 choice
    // The limits-on flags of system 0 when the window was last shown, put
    // back by Cancel and the close box.
    std::int32_t shown_limits_on[AI_KINDS] = {};
    std::int32_t shown_on_count = 0;
    AiMonitorBoxes active, shift_on;
    AiMonitorBoxes kind_limits[AI_KINDS];
    AiMonitorBoxes kind_include[AI_KINDS];
};

struct AdaptiveState {
    // 1: at the next parameter save the kind's running average becomes its
    // reference average.
    std::int32_t ai_include_flags[AI_KINDS] = {};
    // 1 while the working limits of system 0 are shown shifted ("On").
    std::int32_t ai_monitor_on = 0;
    AiMonitorState ai_monitor;
    std::int32_t ai_row_values[AI_ROW_VALUES] = {};

    dbase::Context ai_setup_context, log_ai_setup_context;
    dbase::Table* ai_setup_table = nullptr;
    dbase::Table* log_ai_setup_table = nullptr;
    dbase::Index* ai_setup_index = nullptr;
    dbase::Index* log_ai_setup_index = nullptr;
    dbase::Context ai_curve_context, log_ai_curve_context;
    dbase::Table* ai_curve_table = nullptr;
    dbase::Table* log_ai_curve_table = nullptr;
    dbase::Index* ai_curve_index = nullptr;
    dbase::Index* log_ai_curve_index = nullptr;

    // Closes every table and clears every value.
    void reset();
};

extern AdaptiveState g_adaptive;
