// The monitor copy on the computer's audio output: what a run's playback
// hands the device, how long it plays, the device checks, and no device.

#include <gtest/gtest.h>

#include <vector>

#include "app/testing/box_script.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/monitor_output.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "fixture.h"
#include "platform/pcaudio/sink.h"
#include "platform/sys/testing/eventually.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

// A device that keeps what it plays and takes frames no faster than the
// run makes them, as a real one plays them in time.
struct Device {
    // Stereo float at 96 kHz is what the frame sums below rest on; the format checks change one
    // field at a time.
    pcaudio::DeviceFormat format{96000, 2, pcaudio::SampleKind::float32};
    std::vector<float> played;
    bool opened = false;
};
// Global because the sink factory is a plain function without arguments, and because the samples
// must still be readable after the sink has gone.
Device g_device;

class FakeSink : public pcaudio::Sink {
  public:
    pcaudio::DeviceFormat format() const override { return g_device.format; }
    bool start(int, int) override { return g_device.opened = true; }
    int buffer_frames() const override { return 480; }
    // Paces playback by the run: it offers room for 480 frames only once the run has written that
    // many beyond those played. With 960 frames played, the run must have reached 1440.
    int writable_frames() override {
        const long long played =
            static_cast<long long>(g_device.played.size()) / g_device.format.channels;
        // Once run_done is 1 the write position grows no further, so the device then takes frames
        // freely; otherwise the tail after the sweep would never drain.
        const bool ahead = engine_state.monitor_write_pos.load() < played + 480 &&
                           engine_state.run_done.load() != 1;
        return ahead ? 0 : 480;
    }
    bool write(const float* x, int frames) override {
        // Samples are interleaved, so 480 stereo frames append 960 floats.
        g_device.played.insert(g_device.played.end(), x, x + frames * g_device.format.channels);
        return true;
    }
    void stop() override {}
};

std::unique_ptr<pcaudio::Sink> fake() {
    return std::make_unique<FakeSink>();
}
std::unique_ptr<pcaudio::Sink> none() {
    return nullptr;
}

class Monitor : public EngineTest {
  protected:
    // The monitor setting has to be on before allocate_sample_buffers, since that call decides
    // whether the copy exists; hence the buffers are freed and allocated again here.
    void SetUp() override {
        EngineTest::SetUp();
        g_device = Device{};
        previous_ = pcaudio::set_sink_factory(&fake);
        // The monitor output is on and the copy was allocated at start-up.
        g_settings.pc_sound_monitor_on = 1;
        free_sample_buffers();
        ASSERT_EQ(allocate_sample_buffers(), 0);
        g_typedb.loaded.setup.OUT_MUTE[0] = 1;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 1;
        g_typedb.loaded.setup.DELAY_TIME[0] = 0;
        ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 1000, 1000, 10, 0), 0);
        set_output_level_all(0);
    }
    // Stops the output again in case a test left early, and does so before the factory it was made
    // with is replaced.
    void TearDown() override {
        stop_monitor_output();
        pcaudio::set_sink_factory(previous_);
        EngineTest::TearDown();
    }
    // Playback outlasts the run by its half-second tail, so the run's end is awaited first and the
    // monitor's end after it. The second wait must also succeed when no device was opened.
    void run() {
        start_stepped_run(0, 0);
        wait_run_done();
        EXPECT_TRUE(sys::testing::eventually([] { return monitor_output_done(); }, 3000));
        stop_monitor_output();
    }
    pcaudio::SinkFactory previous_ = nullptr;
};

TEST_F(Monitor, PlaysTheCopyOfOutputOneForTheSweepTimeAndHalfASecond) {
    g_typedb.loaded.setup.left_out_on[0] = g_typedb.loaded.setup.right_out_on[0] = 1;
    run();
    // 0.1 s sweep + 0.5 s at 96 kHz, rounded up to whole device buffers.
    const long long total = monitor_total_frames();
    // (0.1 + 0.5) x 96000 = 57600 frames, which is exactly 120 buffers of 480.
    EXPECT_EQ(total, 57600);
    const auto& p = g_device.played;
    ASSERT_EQ(p.size() % 2, 0u);
    const long long frames = static_cast<long long>(p.size() / 2);
    EXPECT_GE(frames, total);
    EXPECT_LT(frames, total + 480);
    // Frame f sits at 2f and 2f + 1, and both channels carry the same copy. Frame 9000 is still
    // inside the 9600 frames of the sweep.
    for (int f : {0, 5, 9000}) {
        EXPECT_FLOAT_EQ(p[2 * f], engine_state.monitor_copy[f]);
        EXPECT_FLOAT_EQ(p[2 * f + 1], engine_state.monitor_copy[f]);
    }
    // At 1000 Hz, sample 24 of 96000 per second is a quarter period, where the sine is 1.
    EXPECT_FLOAT_EQ(engine_state.monitor_copy[24],
                    static_cast<float>(std::sin(24000.0 / 96000 * 3.14159265 * 2) * 0.7))
        << "the copy is the table value at 0.7";
    EXPECT_FLOAT_EQ(p[2 * 20000], 0.0f) << "beyond the copy: silence";

    g_typedb.loaded.setup.SWEEP_TIME[0] = 30;
    engine_state.sweep_lead = 4800;
    // 30 tenths of a second plus the half second make 3.5 s, or 336000 frames; the lead is added
    // in frames, giving 340800.
    EXPECT_EQ(monitor_total_frames(), 96000 * 35 / 10 + 4800);
}

// The switches map crosswise: right_out_on governs the first sample of each frame and left_out_on
// the second.
TEST_F(Monitor, OutputBDisabledSilencesTheFirstChannel) {
    g_typedb.loaded.setup.left_out_on[0] = 1;
    g_typedb.loaded.setup.right_out_on[0] = 0;
    run();
    ASSERT_GT(g_device.played.size(), 200u);
    // Near the sine's crest, so a zero here comes from the switch and not from the tone.
    EXPECT_FLOAT_EQ(g_device.played[2 * 25], 0.0f);
    EXPECT_FLOAT_EQ(g_device.played[2 * 25 + 1], engine_state.monitor_copy[25]);
}

TEST_F(Monitor, DeviceFormatChecks) {
    struct Case {
        pcaudio::SampleKind kind;
        int rate;
        const char* message;
    } cases[] = {{pcaudio::SampleKind::integer_pcm, 96000, "PCM format not supported"},
                 {pcaudio::SampleKind::float32, 44100, "SampleRate not valid"}};
    for (const Case& c : cases) {
        // A fresh device for each case, so opened and played tell of this run alone.
        g_device = Device{};
        g_device.format.kind = c.kind;
        g_device.format.rate = c.rate;
        BoxScript boxes;
        // Queued before the run because the box comes up during it.
        boxes.answer(BoxAnswer::Ok);
        run();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
        // A refused format is reported once and start is never called, yet the run itself
        // completes.
        EXPECT_FALSE(g_device.opened);
        EXPECT_TRUE(g_device.played.empty());
    }
}

TEST_F(Monitor, NoDeviceOrNoCopyChangesNothing) {
    pcaudio::set_sink_factory(&none);
    BoxScript boxes;
    run();
    EXPECT_TRUE(boxes.shown().empty());
    // The run writes the copy whether or not a device is there to play it.
    EXPECT_GT(engine_state.monitor_write_pos.load(), 0);

    // Turned on after start-up: no copy was allocated, none is written.
    pcaudio::set_sink_factory(&fake);
    free_sample_buffers();
    g_settings.pc_sound_monitor_on = 0;
    ASSERT_EQ(allocate_sample_buffers(), 0);
    g_settings.pc_sound_monitor_on = 1;
    // The first run left this above 0; cleared, it shows that the second run writes nothing.
    engine_state.monitor_write_pos = 0;
    run();
    EXPECT_EQ(engine_state.monitor_copy, nullptr);
    EXPECT_EQ(engine_state.monitor_write_pos.load(), 0);
    EXPECT_TRUE(g_device.played.empty());
}

}  // namespace
