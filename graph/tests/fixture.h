#pragma once
// The graph drawing's state around each test, with a typical type loaded in
// system 1: 500 points from 20 Hz to 20 kHz, channels A to D measured, flat
// limits and measured curves between them.

#include <gtest/gtest.h>

#include <cstring>

#include "graph/graph_state.h"
#include "graph/plotter.h"
#include "graph/tests/recording_canvas.h"
#include "settings/tests/settings_fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

class GraphTest : public TypeDbState {
  protected:
    static constexpr int kUpper = 3000, kLower = 1000, kData = 2000;

    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        auto& su = g_typedb.loaded.setup;
        su.POINT[0] = 500;
        su.START_FREQ[0] = 20;
        su.END_FREQ[0] = 20000;
        for (int g = 0; g < 4; ++g) {
            su.group_enabled[0][g] = 1;
            for (int i = 0; i < 500; ++i) {
                g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, g) + i] = kUpper;
                g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, g) + i] = kLower;
                g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] = kData;
            }
        }
        set_option(8, "OFF");
        for (int key = 22; key <= 28; ++key) set_option(key, "ON ");
        set_option(29, "3  ");
        set_option(39, "AVE.");
        g_graph.client_rect = {0, 0, 1920, 1080};
    }
    void TearDown() override {
        free_curve_buffers();
        TypeDbState::TearDown();
    }
    static void set_option(int key, const char* value) {
        std::strcpy(g_settings.global_settings[key], value);
    }

    // A full repaint of the view state's panels with `code` selected.
    PlotRequest request(int code, int group, int cursor) {
        PlotRequest r;
        r.selected_curve = code;
        r.selected_group = group;
        r.cursor_point = cursor;
        return r;
    }
};
