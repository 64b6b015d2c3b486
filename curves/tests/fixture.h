#pragma once
// Resets the state the curve operations read and write, with the curve
// buffers allocated, around each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "curves/curves_state.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/globals.h"
#include "typedb/tests/fixture.h"

class CurvesState : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        reset();
        alloc_curve_buffers();
    }
    void TearDown() override {
        TypeDbState::TearDown();
        reset();
    }
    // The type database's state and what the curve operations add to it.
    static void reset() {
        TypeDbState::reset();
        g_settings.multi_system = 0;
        g_system_number = 0;
        g_settings.ext_amplifier = 0;
        g_settings.ext_amp_vout = 14.0;
        std::fill(std::begin(g_settings.mic_sensitivity), std::end(g_settings.mic_sensitivity),
                  0.0);
        g_fit_shift = 0;
        g_sen_point = 0;
        std::memset(g_limits_smoothed, 0, sizeof g_limits_smoothed);
        std::memset(g_group_smoothing, 0, sizeof g_group_smoothing);
        g_curve_links.c2_point_to_current_db = [](short, int) { return 0.0; };
        g_point_edit = PointEditState{};
    }

    static void set_curve(std::int16_t* curve, std::initializer_list<int> values) {
        int i = 0;
        for (int v : values) curve[i++] = static_cast<std::int16_t>(v);
    }
    static std::vector<int> get_curve(const std::int16_t* curve, int n) {
        return {curve, curve + n};
    }
};
