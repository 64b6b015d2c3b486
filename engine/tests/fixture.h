#pragma once
// The engine on the simulated station: a station folder whose driver list
// names the simulator, the driver opened at 96 kHz with 128-sample buffers,
// the sample buffers allocated, and every global the tests touch reset.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/sim/settings.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/temp_dir.h"

namespace enginetest {

using Samples = std::vector<std::int32_t>;

// As fast as the machine goes, no noise, no spread, no defects.
audio::sim::Settings quiet_settings();

// Program state back to its start values (setups, settings, engine).
void reset_program_state();

// One measurement of system 0 on the open link, 20 Hz .. 20 kHz in
// `points` points at 2.83 V: A the microphone on input 21, C the current,
// THD on A; with `polarity`, the pulse check over the first pulse.
void run_unit_measurement(int points, bool polarity = false);
// Channel A's codes and channel C's unclamped codes of the last measurement.
struct UnitCurves {
    std::vector<int> spl;
    std::vector<double> current;
};
UnitCurves measured_curves(int points);
// Points where either curve differs by more than 0.2 dB (10 codes).
int points_off(const UnitCurves& a, const UnitCurves& b);

// All of it up to the measurement itself, on the engine's own operations.
void prepare_unit_measurement(int points, bool polarity = false);

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { open(quiet_settings()); }
    void TearDown() override;
    // Opens the engine on a station with `s`; rate setting 0 96 kHz,
    // 1 48 kHz, 2 192 kHz.
    void open(const audio::sim::Settings& s, int rate_setting = 0, int buffer = 128);
    audio::sim::Station& station() { return audio::sim::station(); }
    // Records the outputs of every following stream (the last one is kept).
    void record(std::size_t frames = 1 << 16) { ASSERT_TRUE(station().record_outputs(frames)); }
    Samples out(int output) const { return audio::sim::station().recorded(output); }

    sys::TempDir dir_;
    bool opened_ = false;
};

}  // namespace enginetest
