// Input capture: 24-bit extraction, ring order, signs and range gains, the
// dropped first buffer, wrap-around, allocation failures and the feedback
// recording.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "fixture.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

class Capture : public EngineTest {};

// The 24-bit sample sits in the upper bits of each word and the low byte is discarded, so 1000 <<
// 8 | 0x7F must read 1000. The raw words cover both ends of the range, -1 and a plain value.
TEST_F(Capture, ExtractionSignsAndGainsPerRing) {
    const std::int32_t raw[] = {static_cast<std::int32_t>(0x80000000u), 0x7FFFFF00,
                                static_cast<std::int32_t>(0xFFFFFF00u), 1000 << 8 | 0x7F};
    const std::int32_t v[] = {-8388608, 8388607, -1, 1000};
    for (int input = 0; input < 4; ++input) {
        // The marker in the first buffer is dropped with it.
        Samples s(132, 0);
        s[0] = 0x100;
        for (int i = 0; i < 4; ++i) s[128 + i] = raw[i];
        ASSERT_TRUE(station().inject_input(input, 0, s));
    }
    engine_state.input_gain[0] = 1.4615;
    run_timed_output(0);
    struct Ring {
        int ring;
        double sign, gain;
    } rings[] = {{0, -1, 1.4615}, {2, 1, 1}, {3, -1, 1}, {1, -1, 1}};  // inputs 1, 2, 3, 4
    // The inputs do not land in rings of the same number, and every ring but 2 is negated. Only
    // ring 0 has a gain other than 1, which shows that a gain stays with its own input.
    for (const Ring& r : rings)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(engine_state.capture_buffers[r.ring][i],
                      static_cast<std::int32_t>(r.sign * v[i] * r.gain))
                << "ring " << r.ring << " sample " << i;
    // -1000 * 1.4615 is -1461.5: the product is cut toward zero, where rounding down would give
    // -1462.
    EXPECT_EQ(engine_state.capture_buffers[0][3], -1461);
}

TEST_F(Capture, RingsWrapAtTheirLength) {
    std::int32_t in[128];
    for (int j = 0; j < 128; ++j) in[j] = (j + 1) << 8;
    // With skip at 1 this very block is recorded, where the test above loses its first buffer.
    engine_state.ring[2].skip = 1;
    // Ten samples fit before the end, so values 1 to 10 go there and 11 to 128 continue from index
    // 0, leaving the position at 118. Ring 2 keeps the sign, so the values read back unchanged.
    engine_state.ring[2].position = engine::kRingLength - 10;
    capture_input_channel(g_typedb.loaded, in, 1, 128);
    EXPECT_EQ(engine_state.ring[2].position.load(), 118);
    EXPECT_EQ(engine_state.capture_buffers[2][engine::kRingLength - 1], 10);
    EXPECT_EQ(engine_state.capture_buffers[2][0], 11);
}

// Calls 1 and 2 succeed, call 3 returns null and later ones succeed again. The count outlives a
// test, so a call with 0 bytes resets it.
void* fail_third(std::size_t bytes) {
    static int calls = 0;
    if (bytes == 0) {
        calls = 0;
        return nullptr;
    }
    return ++calls == 3 ? nullptr : std::calloc(1, bytes);
}

TEST_F(Capture, AllocationFailureNamesTheBuffer) {
    free_sample_buffers();
    fail_third(0);
    auto previous = set_sample_buffer_allocator(&fail_third);
    // The result is the failed buffer's number counted from 1, so 3 means capture_buffers[2]. The
    // two allocated before it stay in place until free_sample_buffers is called.
    EXPECT_EQ(allocate_sample_buffers(), 3);
    EXPECT_NE(engine_state.capture_buffers[0], nullptr);
    EXPECT_NE(engine_state.capture_buffers[1], nullptr);
    EXPECT_EQ(engine_state.capture_buffers[2], nullptr);
    // Puts the former allocator back so that later tests do not allocate through the counting one.
    set_sample_buffer_allocator(previous);
    free_sample_buffers();
    EXPECT_EQ(engine_state.capture_buffers[0], nullptr);
}

// Halving makes the filter's work visible: a 200 in the ring can only be a filtered 400.
int halve(const LoadedType&, int, int, int, int sample, int) {
    return sample / 2;
}

TEST_F(Capture, FeedbackRingTakesOneEntryPerSample) {
    // Channel B monitored through its filter: the filtered value only.
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 22;
    g_typedb.loaded.setup.filter_type[0][1] = 1;
    g_typedb.loaded.setup.POINT[0] = 10;
    engine_state.fb_monitor_channel = 1;
    engine_state.fb_continuous = 1;
    engine_state.fb_first_block = 0;
    engine_state.fb_block_count = 1000;
    engine_state.fb_point_filter = &halve;
    engine_state.fb_write_pos = 0;
    engine_state.fb_fill_pending = 1;
    std::int32_t in[128];
    for (int j = 0; j < 128; ++j) in[j] = 400 << 8;
    engine_state.ring[1].skip = engine_state.ring[2].skip = 1;
    capture_input_channel(g_typedb.loaded, in, 1,
                          128);  // row 1, the recording row with B's multiplexer
    // 128 samples in, 128 entries out: storing the raw value beside the filtered one would move
    // the position to 256.
    EXPECT_EQ(engine_state.fb_write_pos.load(), 128);
    EXPECT_EQ(engine_state.fb_ring[0], 200);
    EXPECT_EQ(engine_state.fb_ring[127], 200);
    EXPECT_EQ(engine_state.fb_fill_pending.load(), 1) << "800 samples not reached";
    capture_input_channel(g_typedb.loaded, in, 3, 128);  // another row records nothing
    EXPECT_EQ(engine_state.fb_write_pos.load(), 128);
}

// Starts at -1, which is no chain step, so a filter that was never called cannot pass for step 0.
int g_step_seen = -1;
// Hands the sample on unchanged and keeps the step of the latest call only.
int note_step(const LoadedType&, int, int, int, int sample, int step) {
    g_step_seen = step;
    return sample;
}

TEST_F(Capture, FeedbackFiltersWithTheFilterSetOfTheChainStepItIsGiven) {
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 22;
    g_typedb.loaded.setup.filter_type[0][1] = 1;
    g_typedb.loaded.setup.POINT[0] = 10;
    engine_state.fb_monitor_channel = 1;
    engine_state.fb_continuous = 1;
    engine_state.fb_point_filter = &note_step;
    engine_state.ring[1].skip = engine_state.ring[2].skip = 1;
    // Silence is enough here, as the test looks at the step passed to the filter and not at the
    // samples.
    std::int32_t in[16] = {};
    // A run's last chain step stays in the generator; a mode command has
    // since put the filter's step back to 0.
    engine_state.generator_step = 2;
    engine_state.filter_chain_step = 0;
    capture_input_channel(g_typedb.loaded, in, 1, 16);
    EXPECT_EQ(g_step_seen, 0);
    // Only the filter's step changes between the two blocks, so the second must pick up the new
    // value and not keep the first. The generator's 2 matches neither expected result.
    engine_state.filter_chain_step = 1;
    capture_input_channel(g_typedb.loaded, in, 1, 16);
    EXPECT_EQ(g_step_seen, 1);
}

}  // namespace
