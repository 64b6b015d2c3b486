#pragma once
// The curve buffers allocated and the test frequencies read from `freqs`,
// which a test fills.

#include <gtest/gtest.h>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "typedb/tests/fixture.h"

class PointFrequencies : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        g_curve_links.point_frequency_table = freqs;
    }
    void TearDown() override {
        g_curve_links.point_frequency_table = kZero;
        TypeDbState::TearDown();
    }
    static inline float freqs[SYSTEM_COUNT][MAX_POINTS] = {};
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};
