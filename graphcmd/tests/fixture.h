#pragma once
// The graph drawing's typical type (graph/tests/fixture.h) with the graph
// commands' state reset and every link entry a recording stand-in.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "curves/curves_state.h"
#include "graph/tests/fixture.h"
#include "graphcmd/commands.h"
#include "graphcmd/links.h"

class GraphCmdTest : public GraphTest {
  protected:
    // Calls of the link entries, in order ("tone 12 0", "stop", ...).
    static inline std::vector<std::string> calls;
    // The links hold the addresses of these, so they have to outlive the single test object.
    static inline std::atomic<int> monitor_on{0}, monitor_channel{0}, monitor_changed{0};
    // Read at the moment of the call, so a test can change an answer after set-up; a key code
    // answer of 0 is a refusal.
    static inline std::int16_t reference_measured = 1, measure_compensated = 0;
    static inline int key_code_answer = 1;

    RecordingCanvas dc;

    void SetUp() override {
        // Runs first, so that the values below replace whatever the base set-up leaves.
        GraphTest::SetUp();
        calls.clear();
        monitor_on = monitor_channel = monitor_changed = 0;
        reference_measured = 1;
        measure_compensated = 0;
        key_code_answer = 1;
        g_settings.multi_system = 0;
        g_settings.chain_on = 0;
        g_graph.delta_mode = 0;
        g_settings.print_scheme = 0;
        // Installed anew for each test, so a test may replace a single entry without affecting the
        // next one.
        g_graphcmd_links = recording_links();
        auto& gv = g_graph.view;
        // -1 stands for no mark, since 0 is a valid point.
        gv.line_start_mark = -1;
        gv.part_mark_point = -1;
        gv.redraw_flag = 1;
        gv.stat_view = 1;
    }

    // Formats may use fewer than three numbers, as spare arguments are ignored, but each one used
    // must be an int. Text beyond 79 characters is cut.
    static void record(const char* format, int a = 0, int b = 0, int c = 0) {
        char line[80];
        std::snprintf(line, sizeof line, format, a, b, c);
        calls.push_back(line);
    }

    static GraphCmdLinks recording_links() {
        GraphCmdLinks l;
        l.set_tone_to_point = [](const LoadedType&, int p, int s) { record("tone %d %d", p, s); };
        l.convert_level_offset = [](const LoadedType&, int p, int s) {
            record("compressed level %d %d", p, s);
        };
        // The middle argument is left out of the record, so "level 600 0" shows the first and the
        // last.
        l.set_output_level_all = [](int a, int, int s) { record("level %d %d", a, s); };
        l.start_continuous_run = [] { record("start"); };
        l.stop_run = [] { record("stop"); };
        l.fb_monitor_on = &monitor_on;
        l.fb_monitor_channel = &monitor_channel;
        l.fb_monitor_changed = &monitor_changed;
        l.draw_band_average_result = [](const LoadedType&, graph::Canvas&, int, int z, int g, int) {
            record("band average %d %d", z, g);
        };
        l.draw_ave_results = [](const LoadedType&, graph::Canvas&, int, int z, int g, int) {
            record("ave results %d %d", z, g);
        };
        l.start_edit_submode = [](int mode, ui::Window*) { record("submode %d", mode); };
        l.reference_measured = [] { return reference_measured; };
        l.measure_compensated = [] { return measure_compensated; };
        l.clear_ai_include_flags = [] { record("clear ai"); };
        l.write_change_log = [](LoadedType&, const char*, int reason, const char*, int, int) {
            record("change log %d", reason);
            return true;
        };
        l.ask_user_key_code = [](ui::Window*) {
            record("key code");
            return key_code_answer;
        };
        return l;
    }

    // One command as the window sends it.
    void run(int view_kind, int code, int variant = 0, int step = 0) {
        // The zeros before the step include the rescale flag; a test that needs it calls the
        // dispatcher itself.
        run_graph_command(g_typedb.loaded, dc, nullptr, view_kind, code, variant, 0, 0, 0, step);
    }

    // Two panels A and B laid out side by side, as the layout leaves them.
    static void panels(std::initializer_list<int> groups) {
        auto& gv = g_graph.view;
        gv.panel_count = static_cast<std::int16_t>(groups.size());
        int i = 0;
        for (int g : groups) {
            // Panel 0 spans 40 to 400 and panel 1 spans 440 to 800, so they never overlap.
            gv.panels[i] = {static_cast<std::int16_t>(g), static_cast<std::int16_t>(40 + 400 * i),
                            30, static_cast<std::int16_t>(400 + 400 * i), 300};
            ++i;
        }
    }
};
