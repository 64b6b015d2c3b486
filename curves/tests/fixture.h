#pragma once
// Resets the state the curve operations read and write, with the curve
// buffers allocated, around each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "app/state_resets.h"
#include "curves/curves_state.h"
#include "curves/links.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

class CurvesTest : public TypeDbState {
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
    // Also for a test that starts over within itself.
    static void reset() {
        reset_all_state();
        TypeDbState::reset();
        g_curve_links.c2_point_to_current_db = [](short, int) { return 0.0; };
    }

    static void set_curve(std::int16_t* curve, std::initializer_list<int> values) {
        int i = 0;
        for (int v : values) curve[i++] = static_cast<std::int16_t>(v);
    }
    static std::vector<int> get_curve(const std::int16_t* curve, int n) {
        return {curve, curve + n};
    }
};
