#pragma once
// Engine analysis tests: a clean setup and curve buffers, and a synthetic
// recording in place of the capture rings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/state_resets.h"
#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

// A stepped sweep recorded into rings: point k of every slot plays
// freqs[k] for the same number of samples; ring sample p holds sweep sample
// p - offset.
struct SyntheticSweep {
    int rate = 48000;
    std::vector<float> freqs;
    std::vector<int> ends;
    std::vector<std::int32_t> rings[kMeasureRings];
    std::vector<std::int32_t> reference;

    // Log-spaced points from f0 to f1, each at least `min_samples` long and
    // at least `min_periods` periods.
    void plan(int points, double f0, double f1, int min_samples, int min_periods = 0) {
        freqs.clear();
        ends.clear();
        int end = 0;
        for (int k = 0; k < points; ++k) {
            const double f = f0 * std::pow(10, k * std::log10(f1 / f0) / (points - 1));
            freqs.push_back(static_cast<float>(f));
            end += std::max(min_samples, static_cast<int>(std::ceil(min_periods * rate / f)));
            ends.push_back(end);
        }
    }
    int total() const { return ends.empty() ? 0 : ends.back(); }

    // Writes into ring r from ring position `offset`: per point the sample
    // function value(k, phase in radians of the fundamental, f).
    template <typename Fn>
    void write(int r, int offset, Fn value, int tail = 0) {
        auto& ring = rings[r];
        ring.assign(offset + total() + tail + 48000, 0);
        double phase = 0;
        int k = 0;
        for (int i = 0; i < total(); ++i) {
            while (i >= ends[k]) ++k;
            ring[offset + i] = static_cast<std::int32_t>(value(k, phase, freqs[k]));
            phase += 2 * std::numbers::pi * freqs[k] / rate;
        }
    }

    static int all_written(int) { return 1 << 30; }

    // Points the capture view at this sweep.
    void attach(int s = 0) {
        auto& v = engine_state.capture_view;
        v.sample_rate = rate;
        for (int slot = 0; slot < kMeasureSlots; ++slot) {
            v.point_end_sample[slot] = ends.data();
            v.step_frequencies[slot] = freqs.data();
        }
        v.point_frequencies[s] = freqs.data();
        // The filter set-ups read the engine's own plan.
        engine_state.sample_rate = rate;
        std::fill(std::begin(engine_state.point_frequencies[s]),
                  std::end(engine_state.point_frequencies[s]), 0.0f);
        std::copy(freqs.begin(), freqs.end(), engine_state.point_frequencies[s]);
        for (int r = 0; r < kMeasureRings; ++r)
            v.rings[r] = rings[r].empty() ? nullptr : rings[r].data();
        v.reference = reference.empty() ? nullptr : reference.data();
        v.ring_length = kRingLength;
        v.write_position = all_written;
    }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_state();
        std::memset(&g_typedb.loaded.setup, 0, sizeof g_typedb.loaded.setup);
        g_settings.model_flag = 0;
        g_settings.latency_correction = 0;
        engine_state.sync_offset = engine_state.sync_allowance = 0;
        alloc_curve_buffers();
    }
    void TearDown() override {
        free_curve_buffers();
        delete[] work_[0];
        delete[] work_[1];
        delete[] work_[2];
        engine_state.work_buffers = WorkBuffers{};
        engine_state.capture_view = CaptureView{};
    }
    void allocate_work(int length) {
        for (auto*& w : work_) w = new std::int32_t[length]();
        engine_state.work_buffers = WorkBuffers{work_[0], work_[1], work_[2], length};
        engine_state.work_buffer_length = length;
    }
    // One system with `points` points over the sweep.
    void use_points(const SyntheticSweep& sw, int s = 0) {
        g_typedb.loaded.setup.POINT[s] = static_cast<short>(sw.freqs.size());
    }
    static int code(int group, int k) {
        return g_typedb.loaded.curves.input_data[group * INPUT_BLOCK + k];
    }

  private:
    std::int32_t* work_[3] = {};
};

inline double sine_rms_for_code(double code) {
    // Inverse of the logarithmic level code for channel index with k = 2.
    const double c = std::pow(10, -(4095 - code) * 80 / 4096 / 20);
    return c * 8388607 / (0.965 * 2 * 1.414);
}
