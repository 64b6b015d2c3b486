// Output level factors, per-point levels from the output-compression curve,
// the test tone, the input gain adjustments and the polarity decision.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "curves/units.h"
#include "engine/engine_state.h"
#include "engine/output_levels.h"
#include "fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// Needs no running engine: the tests fill the curve buffers by hand and read the results from
// engine_state. The state is reset before the buffers are allocated.
class OutputLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        enginetest::reset_program_state();
        alloc_curve_buffers();
    }
    void TearDown() override { free_curve_buffers(); }
};

// Levels are hundredths of a dB below full output, so the factor is 10^(-level / 2000): 600 is 6
// dB down, or 0.501. Exactly -1 means silence and gives 1e-6, while another negative level such as
// -5 gives full output.
TEST_F(OutputLevels, LevelFactors) {
    struct Case {
        int level;
        float factor;
    } cases[] = {{-1, 1e-6f}, {-5, 1.0f}, {0, 1.0f}, {2000, 0.1f}, {600, 0.50118721f}};
    for (const Case& c : cases) {
        set_output_level_all(c.level);
        for (int s = 0; s < 4; ++s)
            EXPECT_FLOAT_EQ(engine_state.output_level[s][0], c.factor) << c.level;
    }
    // Sets one point only, here 7, and the first two rows of output_level together.
    set_channel_output_level(2000, 0, 7);
    EXPECT_FLOAT_EQ(engine_state.output_level[0][7], 0.1f);
    EXPECT_FLOAT_EQ(engine_state.output_level[1][7], engine_state.output_level[0][7]);
}

// A type's level above full output (below 0) plays at full output on every
// path to the outputs, the per-point levels of the sweep included (-1 is no
// silence there), and its voltage is the full output's.
TEST_F(OutputLevels, ALevelAboveFullOutputPlaysAtFullOutputOnEveryPath) {
    // -1 is the critical case, being the silence mark of set_output_level_all; -32768 is the
    // lowest value the 16-bit field holds.
    for (const int level : {-1, -1000, -32768}) {
        SCOPED_TRACE(level);
        g_typedb.loaded.setup.OUT_LEVEL2[1] = static_cast<std::int16_t>(level);
        // The raw level must pass through played_output_level first, or -1 would silence the
        // outputs.
        set_output_level_all(played_output_level(level));
        for (int s = 0; s < 4; ++s) EXPECT_FLOAT_EQ(engine_state.output_level[s][0], 1.0f);
        // Takes the raw level, so this path has to do its own limiting.
        set_channel_output_level(level, 1, 7);
        EXPECT_FLOAT_EQ(engine_state.output_level[0][7], 1.0f);
        EXPECT_FLOAT_EQ(engine_state.output_level[1][7], 1.0f);
        // Without a compression curve, and where a linear curve adds nothing.
        std::int16_t* const curve = g_typedb.loaded.curves.co_out_curve;
        // The pointer is taken away only for this check and put back before the curve is written
        // below.
        g_typedb.loaded.curves.co_out_curve = nullptr;
        EXPECT_EQ(compressed_level(g_typedb.loaded, 3, 1), 0);
        g_typedb.loaded.curves.co_out_curve = curve;
        g_typedb.loaded.out_comp_lin_log[1] = 1;
        // Each type's curve takes 500 entries, so point 3 of type 1 is entry 503.
        curve[1 * 500 + 3] = 0;
        EXPECT_EQ(compressed_level(g_typedb.loaded, 3, 1), 0);
        convert_level_offset(g_typedb.loaded, 3, 1);
        EXPECT_FLOAT_EQ(engine_state.output_level[0][3], 1.0f);
        EXPECT_DOUBLE_EQ(out_level_to_volts(static_cast<short>(level)), out_level_to_volts(0));
    }
}

// The curve's attenuation is added to the type's level of 300. A linear code gives -2000 x
// log10(code / 4096), so 2048 adds 602; a logarithmic code spreads 80 dB over 4096 steps, so 2048
// adds 4000 and 4095 adds 7998 after truncation. Linear 0 has no logarithm and is taken as no
// attenuation.
TEST_F(OutputLevels, CompressionCurveLevels) {
    g_typedb.loaded.setup.OUT_LEVEL2[1] = 300;
    struct Case {
        int lin_log, code, level;
    } cases[] = {
        {1, 0, 300},                 // linear 0 adds nothing
        {1, 2048, 902},              // half the factor: 6.02 dB
        {1, 4096 / 10, 300 + 2001},  // 409 / 4096 is 20.006 dB down
        {0, 0, 300},
        {0, 4095, 300 + 7998},
        {0, 2048, 300 + 4000},
    };
    for (const Case& c : cases) {
        g_typedb.loaded.out_comp_lin_log[1] = static_cast<std::int16_t>(c.lin_log);
        g_typedb.loaded.curves.co_out_curve[1 * 500 + 3] = static_cast<std::int16_t>(c.code);
        EXPECT_EQ(compressed_level(g_typedb.loaded, 3, 1), c.level) << c.lin_log << " " << c.code;
    }
    // Works on what the last case left in the curve: 300 + 4000 is 43 dB down, a factor of about
    // 0.0071.
    convert_level_offset(g_typedb.loaded, 3, 1);
    EXPECT_FLOAT_EQ(engine_state.output_level[0][3], std::pow(10.0f, -(300 + 4000) / 2000.0f));
}

TEST_F(OutputLevels, ToneFollowsThePlayingOrder) {
    engine_state.slot_points[0] = 3;
    const float f[3] = {8000, 800, 80};  // a descending plan
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < 3; ++j) engine_state.step_frequencies[s][j] = f[j];
    // With SWEEP_REV set, the plan is played from its end, so point 0 is entry 3 - 1 - 0 = 2, the
    // 80 Hz one. Without it, point 0 is the first entry, 8000 Hz.
    g_typedb.loaded.setup.SWEEP_REV[0] = 1;
    set_tone_to_point(g_typedb.loaded, 0, 0);
    EXPECT_EQ(engine_state.slot_start_freq[0], 80);
    EXPECT_EQ(engine_state.slot_start_freq[1], 80);
    g_typedb.loaded.setup.SWEEP_REV[0] = 0;
    set_tone_to_point(g_typedb.loaded, 0, 0);
    EXPECT_EQ(engine_state.slot_start_freq[0], 8000);
}

// Logarithmic codes move by 4096 / 80 = 51.2 per dB, so 10 dB is 512 codes, while linear codes are
// multiplied. A channel shown as sound pressure stays as it is.
TEST_F(OutputLevels, InputGainAdjustments) {
    auto& mux = g_typedb.loaded.setup.channel_options.MUX[0];
    mux[0] = 11;  // A: input 11, logarithmic
    mux[1] = 22;  // B: input 22, shown as sound pressure
    mux[3] = 23;  // D: input 23, linear
    g_typedb.loaded.setup.spl_scale[0][1] = 1;
    g_typedb.loaded.setup.lin_log[0][3] = 1;
    g_settings.gain_adjust[0] = 10;
    g_settings.gain_adjust[5] = 10;
    // D is channel 3 on an input in the twenties and takes its adjustment from entry 3 + 4 = 7; A,
    // on input 11, uses entry 0.
    g_settings.gain_adjust[7] = 6;
    g_settings.gain_adjust[2] = 10;
    for (int g = 0; g < 4; ++g) g_typedb.loaded.curves.input_data[g * INPUT_BLOCK] = 2000;
    g_typedb.loaded.curves.input_data[0 * INPUT_BLOCK + 1] = 4000;  // clamped at the top
    scale_input_gain(g_typedb.loaded, 2, 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 2512);
    // 4000 + 512 would be 4512, beyond the 12-bit top.
    EXPECT_EQ(g_typedb.loaded.curves.input_data[1], 4095);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[1 * INPUT_BLOCK], 2000);
    // 6 dB is a factor of 10^(6 / 20) = 1.995, and 3990.5 is rounded up to 3991.
    EXPECT_EQ(g_typedb.loaded.curves.input_data[3 * INPUT_BLOCK],
              static_cast<int>(std::ceil(2000 * std::pow(10.0, 0.3))));
    EXPECT_EQ(g_typedb.loaded.curves.input_data[2 * INPUT_BLOCK], 2000 - 512)
        << "channel C works the other way";
}

// Fills the pulse response and returns the verdict.
int polarity(const std::vector<int>& codes, int pp, int start = 0, int end = 0) {
    // The codes must hold at least these 500 points, as the loop below reads them all.
    g_typedb.loaded.setup.POINT[0] = 500;
    g_typedb.loaded.setup.PULS_PP[0][0] = static_cast<std::int16_t>(pp);
    // Start and end both 0 do not narrow the search: the pulses at 30, 40 and 60 are found with
    // these defaults.
    g_typedb.loaded.setup.PULS_START[0][0] = static_cast<std::int16_t>(start);
    g_typedb.loaded.setup.PULS_END[0][0] = static_cast<std::int16_t>(end);
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.puls_data[i] = static_cast<std::int16_t>(codes[i]);
    return evaluate_pulse_polarity(g_typedb.loaded, 0, 0);
}

// The verdict is 0 when the pulse has the expected polarity and 1 otherwise, also when no pulse is
// found. PULS_PP 0 expects a positive pulse and 1 a negative one; 2047 is the rest level.
TEST_F(OutputLevels, PolarityDecision) {
    std::vector<int> flat(500, 2047);
    EXPECT_EQ(polarity(flat, 0), 1) << "nothing found";
    // On a flat response the highest and lowest points fall on the same index, which counts as no
    // pulse.
    EXPECT_EQ(polarity(flat, 0, 10, 100), 1) << "both on the window's first index";

    std::vector<int> dip(500, 2047);
    dip[40] = 1000;
    EXPECT_EQ(polarity(dip, 1), 0) << "only a trough, a negative pulse expected";
    EXPECT_EQ(polarity(dip, 0), 1);

    std::vector<int> pulse(500, 2047);
    // The peak comes before the trough and is also the larger, 553 codes from rest against 347, so
    // the pulse is positive.
    pulse[30] = 2600;
    pulse[60] = 1700;
    EXPECT_EQ(polarity(pulse, 0), 0);
    EXPECT_EQ(polarity(pulse, 1), 1);
    for (int i = 0; i < 500; ++i) {
        EXPECT_GE(g_typedb.loaded.curves.puls_data[i], 0) << i;
        EXPECT_LE(g_typedb.loaded.curves.puls_data[i], 4095) << i;
    }
    // The displayed copy has the mean deviation from rest removed. Here that is (553 - 347) / 500,
    // which integer division makes 0, so the peak stays at 2600.
    EXPECT_EQ(g_typedb.loaded.curves.demo_data[DEMO_POLARITY + 30],
              2600 - (2600 + 1700 - 2 * 2047) / 500 + 0);
}

}  // namespace
