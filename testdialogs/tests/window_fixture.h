/*
 * Builds a fresh global state before each test and puts it back afterwards. SetUp resets
 * everything, fills the links, setup, frequency tables and settings, and only then creates and
 * shows the view, whose painting needs them. TearDown frees the curve buffers and restores the
 * links, but the frame is a member and so is destroyed after TearDown.
 */
#pragma once
// The tool windows and dialogs of system 0, chain step 0 on a type of 200
// points from 20 Hz to 20 kHz, owned by an Edit Mode graph view in its frame.
// Graph commands the view's painting sends go nowhere.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/state_resets.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "graphcmd/commands.h"
#include "graphcmd/gui/graph_command_view.h"
#include "graphcmd/links.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/driver.h"
#include "settings/settings_state.h"
#include "testdialogs/links.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/type_setup.h"
#include "typedb/typedb_state.h"

namespace t = ui::testing;

inline GraphCmdLinks quiet_graphcmd_links() {
    GraphCmdLinks l;
    // The links keep the addresses of these counters, so they must outlive this call. They are
    // shared by the tests of one process and are not reset here.
    static std::atomic<int> on{0}, channel{0}, changed{0};
    l.set_tone_to_point = [](const LoadedType&, int, int) {};
    l.convert_level_offset = [](const LoadedType&, int, int) {};
    l.set_output_level_all = [](int, int, int) {};
    l.start_continuous_run = [] {};
    l.stop_run = [] {};
    l.fb_monitor_on = &on;
    l.fb_monitor_channel = &channel;
    l.fb_monitor_changed = &changed;
    l.draw_band_average_result = [](const LoadedType&, graph::Canvas&, int, int, int, int) {};
    l.draw_ave_results = [](const LoadedType&, graph::Canvas&, int, int, int, int) {};
    l.start_edit_submode = [](int, ui::Window*) {};
    l.reference_measured = [] { return std::int16_t{1}; };
    l.measure_compensated = [] { return std::int16_t{0}; };
    l.clear_ai_include_flags = [] {};
    l.write_change_log = [](LoadedType&, const char*, int, const char*, int, int) { return true; };
    l.ask_user_key_code = [](ui::Window*) { return 1; };
    return l;
}

class WindowTest : public ::testing::Test {
  protected:
    static constexpr int kPoints = 200;

    void SetUp() override {
        reset_all_state();
        set_setup_start_values();
        alloc_curve_buffers();
        g_graphcmd_links = quiet_graphcmd_links();
        g_testdialogs_links.make_thd_relative_curve = [](const LoadedType&, int, int) {};
        g_testdialogs_links.make_hi2_relative_curve = [](const LoadedType&, int, int) {};
        auto& s = g_typedb.loaded.setup;
        s.START_FREQ[0] = 20;
        s.END_FREQ[0] = 20000;
        s.POINT[0] = kPoints;
        // ThdTestRules offers kDispB and kDispD only while groups 1 and 3 are enabled; a test that
        // wants one greyed clears its flag here.
        s.group_enabled[0][0] = s.group_enabled[0][1] = s.group_enabled[0][3] = 1;
        s.channel_options.MUX[0][0] = 21;
        s.channel_options.MUX[0][1] = 12;
        s.channel_options.MUX[0][3] = 13;
        s.H_LIMIT[0][0] = 12;
        // Logarithmic steps: point 0 is 20 Hz and point 199 is 20 * 1000 = 20000 Hz, matching
        // START_FREQ and END_FREQ. The divisor 199 is kPoints - 1 and must change with it; entries
        // from 200 on are cleared to 0.
        for (int i = 0; i < 500; ++i) {
            const float f = i < kPoints ? static_cast<float>(20 * std::pow(1000.0, i / 199.0)) : 0;
            engine_state.step_frequencies[0][i] = f;
            engine_state.point_frequencies[0][i] = f;
        }
        saved_table_ = g_curve_links.point_frequency_table;
        g_curve_links.point_frequency_table = engine_state.point_frequencies;
        g_settings.ext_amplifier = 0;
        g_settings.monitor_disabled = 0;
        g_settings.phase_delay_base = 0;
        // Zero counts as wired, since source_wired() in the THD rules looks for negative entries.
        for (auto& v : g_settings.hw_config) v = 0;
        auto owned = std::make_unique<graphcmd::GraphCommandView>(kEditView);
        // The raw pointer is taken before the move empties owned; the frame owns the view from
        // then on.
        view = owned.get();
        frame.set_view(std::move(owned));
        frame.widget()->resize(800, 600);
        frame.show(ui::kShowNormal);
        t::process_events();
    }
    void TearDown() override {
        free_curve_buffers();
        g_testdialogs_links = TestDialogsLinks{};
        g_graphcmd_links = GraphCmdLinks{};
        g_curve_links.point_frequency_table = saved_table_;
        reset_all_state();
    }

    // Pads to five characters, so point 0 gives " 20.0" with a leading space, while point 199
    // gives "20000.0".
    static std::string hz(int point) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%5.1f", engine_state.step_frequencies[0][point]);
        return buf;
    }

    ui::Frame frame;
    graphcmd::GraphCommandView* view = nullptr;
    const float (*saved_table_)[MAX_POINTS] = nullptr;
};
