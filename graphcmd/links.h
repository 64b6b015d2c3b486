#pragma once
// Services of subsystems built on top of the graph commands (engine, run
// display, setup modes, adaptive limits, change log) and the code prompt.
// The shell installs every entry into g_graphcmd_links at start-up (see
// app/link_table.h).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/link_table.h"

namespace graph {
class Canvas;
}
namespace ui {
class Window;
}
struct LoadedType;

struct GraphCmdLinks {
    // --- measurement engine: the test tone ---------------------------------
    void (*set_tone_to_point)(const LoadedType& loaded, int point, int system) = missing_link;
    void (*convert_level_offset)(const LoadedType& loaded, int point, int system) = missing_link;
    // Attenuation in 0.01 dB; -1 is taken as 120 dB.
    void (*set_output_level_all)(int attenuation, int unused, int system) = missing_link;
    void (*start_continuous_run)() = missing_link;
    void (*stop_run)() = missing_link;
    // The feedback monitor the audio engine reads (on, channel, change flag).
    // The engine's capture takes up the channel at every block, so the change
    // flag matters only to an engine that keeps it.
    std::atomic<int>* fb_monitor_on = nullptr;
    std::atomic<int>* fb_monitor_channel = nullptr;
    std::atomic<int>* fb_monitor_changed = nullptr;

    // --- run display: the level-test results on the graph panels ----------
    void (*draw_band_average_result)(const LoadedType& loaded, graph::Canvas& dc, int system,
                                     int zoomed_panel, int group, int step) = missing_link;
    void (*draw_ave_results)(const LoadedType& loaded, graph::Canvas& dc, int system,
                             int zoomed_panel, int group, int step) = missing_link;

    // --- setup modes --------------------------------------------------------
    // Opens edit sub-mode 3..9 (Convert .. F-Average) and returns when its
    // window has closed.
    void (*start_edit_submode)(int mode, ui::Window* parent) = missing_link;
    // 1 once the Reference mode measured a unit; 1 while its curve is
    // compensated.
    std::int16_t (*reference_measured)() = missing_link;
    std::int16_t (*measure_compensated)() = missing_link;

    // --- adaptive limits ----------------------------------------------------
    void (*clear_ai_include_flags)() = missing_link;

    // --- change log ---------------------------------------------------------
    // The entry (and the backup of the type) before a stored type changes;
    // false when either failed and was reported: the change must not go on.
    bool (*write_change_log)(LoadedType& loaded, const char* type_name, int reason,
                             const char* new_name, int tables_open, int curve_kind) = missing_link;

    // --- settings: the secure key code prompt (1 accepted) -----------------
    int (*ask_user_key_code)(ui::Window* parent) = missing_link;
};

extern GraphCmdLinks g_graphcmd_links;

// The start-up installs the whole table at once.
void install_graphcmd_links(const GraphCmdLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_graphcmd_links();
