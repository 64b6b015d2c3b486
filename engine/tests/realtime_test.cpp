// The driver thread takes no memory from the heap anywhere on the engine's
// path: every allocation and release made off the test's own thread is
// counted while transfers, stepped, timed and continuous runs go through
// every generator and the feedback recording.

#include <gtest/gtest.h>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/instrument_outputs.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "fixture.h"
#include "platform/audio/testing/heap_count.h"
#include "platform/sys/testing/eventually.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

// The sanitizer keeps its own heap; counting is for the plain build.
#if defined(__SANITIZE_ADDRESS__) || !Z950_HEAP_COUNTING
#define Z950_COUNT_HEAP 0
#else
#define Z950_COUNT_HEAP 1
#endif

namespace {

using namespace enginetest;

int pass_through(const LoadedType&, int, int, int, int sample, int) {
    return sample;
}

class RealTime : public EngineTest {};

TEST_F(RealTime, EngineCallbackAllocatesNothing) {
    if (!Z950_COUNT_HEAP) GTEST_SKIP() << "heap counting needs the plain build";
    alloc_curve_buffers();
    // Every generator of a stepped run, with right invert and the feedback
    // recording through its filter.
    g_settings.right_invert = 1;
    g_settings.output_pulse_negative = 1;
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    g_typedb.loaded.setup.WAKEUP[0] = 20;
    g_typedb.loaded.setup.uses_measured_re[0][0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_POS[0][0] = 0;
    g_typedb.loaded.setup.tone_burst[0] = 1;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 2;
    g_typedb.loaded.setup.POINT[0] = 20;
    g_typedb.loaded.setup.group_enabled[0][1] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 22;
    g_typedb.loaded.setup.filter_type[0][1] = 1;
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    engine_state.fb_monitor_channel = 1;
    engine_state.fb_continuous = 1;
    engine_state.fb_point_filter = &pass_through;
    ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 100, 10000, 20, 0), 0);
    set_output_level_all(600);
    setup_pulse_window(g_typedb.loaded, 0, 0);
    setup_pulse_train(g_typedb.loaded, 0, 0);
    station().set_start_inputs(1);

    audio::testing::reset_heap_calls();
    audio::testing::watch_other_threads();
    send_data_block();
    EXPECT_EQ(read_instrument_inputs(), 0);
    write_instrument_outputs();
    start_stepped_run(0, 0);
    wait_run_done();
    const int reference = engine_state.reference_pos.load();
    run_timed_output(0.05f);
    const std::int64_t before = engine_state.buffer_count.load();
    ASSERT_EQ(start_continuous_run(), 0);
    EXPECT_TRUE(
        sys::testing::eventually([&] { return engine_state.buffer_count.load() >= before + 16; }));
    stop_run();
    audio::testing::stop_watching_others();

    EXPECT_EQ(audio::testing::heap_calls(), 0);
    // The paths ran.
    EXPECT_GT(engine_state.fb_write_pos.load(), 0);
    EXPECT_GT(reference, 0);
    EXPECT_EQ(engine_state.per_point_levels, 1);
    EXPECT_EQ(station().counters().errors, 0);
    free_curve_buffers();
}

}  // namespace
