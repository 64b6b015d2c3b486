#pragma once
// The setup editor's links recorded instead of reaching the instrument, the
// adaptive limits or the Reference mode: the editor's own tests install them
// all, and a test of storing a type installs them under its own writers.

#include <cstdint>
#include <string>
#include <vector>

#include "adaptive/tables.h"
#include "engine/sweep_plan.h"
#include "setupeditor/links.h"

// What the editor asked of the instrument, in order.
struct InstrumentCalls {
    std::vector<std::string> calls;
    int status = 0;
    int read_result = 0;
    int max_frequency = 40000;
    int sync_shift = -1;
    struct Plan {
        int start, end, points;
    };
    std::vector<Plan> plans;
};
inline InstrumentCalls g_calls;

// Every entry, with the calls cleared.
inline void install_recording_links() {
    g_calls = InstrumentCalls{};
    SetupEditorLinks l;
    l.plan_sweep = [](const LoadedType&, std::int16_t s, std::int32_t e, std::int16_t p,
                      std::int16_t) {
        g_calls.plans.push_back({s, e, p});
        g_calls.calls.push_back("plan_sweep");
    };
    l.unplanned_sweep = unplanned_sweep_text;
    l.max_frequency = [] { return g_calls.max_frequency; };
    l.send_i2c_enable_begin = [] { g_calls.calls.push_back("i2c_begin"); };
    l.read_instrument_inputs = [] {
        g_calls.calls.push_back("read_inputs");
        return g_calls.read_result;
    };
    l.instrument_status = [] { return g_calls.status; };
    l.setup_main_filters = [](const LoadedType&, int, int) {
        g_calls.calls.push_back("main_filters");
    };
    l.setup_band_filters = [](int) { g_calls.calls.push_back("band_filters"); };
    l.set_input_range = [](const LoadedType&, int, int) { g_calls.calls.push_back("input_range"); };
    l.choose_channel_c_range = [](LoadedType&, int) { g_calls.calls.push_back("c_range"); };
    l.send_data_block = [] { g_calls.calls.push_back("data_block"); };
    l.clear_sync_offset = [] { g_calls.calls.push_back("clear_sync_offset"); };
    l.set_sync_shift = [](int n) { g_calls.sync_shift = n; };
    l.clear_ai_include_flags = [] {};
    l.ai_setup_fields = ai_setup_fields;
    l.enter_reference_mode = [](ui::Window*) {};
    g_setup_editor_links = l;
}
