// The measurement's engine operations on the audio engine of this program.

#include <atomic>

#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/generators.h"
#include "engine/measurement.h"
#include "engine/output_levels.h"
#include "engine/sweep_plan.h"
#include "typedb/typedb_state.h"

namespace {

// The view gets this as a function, so the analysis reads the position as it stands at each call.
// The acquire load means that samples stored before a release of this position are visible to the
// reader too.
int ring_position(int r) {
    return engine_state.ring[r].position.load(std::memory_order_acquire);
}

// The numbers are copied, so a later change of rate, latency or pulse window shows only after the
// view is filled again. The step and end-sample tables and the reference ring are the engine's own
// memory, not copies, and have to stay valid while the view is read.
void fill_view(CaptureView& v, int pre_delay) {
    engine_state.pre_delay_samples = pre_delay;
    v.sample_rate = engine_state.sample_rate;
    v.loop_latency = engine_state.loop_latency;
    v.sweep_lead = engine_state.sweep_lead;
    v.buffer_size = engine_state.asio_host.preferred_buffer;
    v.window_delay = window_delay();
    v.input_latency = engine_state.asio_host.input_latency;
    v.output_ready = engine_state.asio_host.output_ready;
    v.pre_delay_samples = pre_delay;
    v.pulse_start = engine_state.generator_slots[0].pulse_start;
    v.pulse_end = engine_state.generator_slots[0].pulse_end;
    v.pulse_train_length = engine_state.generator_slots[0].pulse_train_length;
    v.wakeup_samples = engine_state.generator_slots[0].wakeup_samples;
    for (int i = 0; i < kMeasureSlots; ++i) {
        v.slot_sample_count[i] = engine_state.generator_slots[i].sample_count;
        v.point_end_sample[i] = engine_state.point_end_sample[i];
        v.step_frequencies[i] = engine_state.step_frequencies[i];
    }
    for (int s = 0; s < SYSTEM_COUNT; ++s)
        v.point_frequencies[s] = engine_state.point_frequencies[s];
    for (int r = 0; r < kMeasureRings; ++r) v.rings[r] = engine_state.capture_buffers[r];
    v.reference = engine_state.reference_ring;
    v.ring_length = engine::kRingLength;
    v.write_position = ring_position;
    v.level_factor = engine_state.level_factor;

    // Monitor on/off and channel are taken once, while the counters are linked by address: a write
    // through the link changes the engine's own copy count, offset and play positions. Play
    // positions 0 and 1 belong to generator slots 2 and 3.
    auto& m = engine_state.fb_copy_link;
    m.monitor_on = engine_state.fb_monitor_on.load() == 1;
    m.channel = engine_state.fb_monitor_channel.load();
    m.ring = engine_state.fb_ring;
    m.ring_length = engine::kRingLength;
    m.copy_count = &engine_state.fb_copy_count;
    m.play_hold = &engine_state.fb_play_hold;
    m.copy_offset = &engine_state.fb_copy_offset;
    m.play_start = &engine_state.fb_play_start;
    m.play_position[0] = &engine_state.generator_slots[2].fb_play_pos;
    m.play_position[1] = &engine_state.generator_slots[3].fb_play_pos;
}

void plan_sweep(const LoadedType& loaded, int s) {
    init_osc_setup_or_exit(loaded, loaded.setup.START_FREQ[s], loaded.setup.END_FREQ[s],
                           loaded.setup.POINT[s], static_cast<std::int16_t>(s));
}

void setup_pulses(const LoadedType& loaded, int s, int t) {
    setup_pulse_window(loaded, s, t);
    setup_pulse_train(loaded, s, t);
}

void link_broken() {
    take_broken_link_path("USB Audio Stream Timeout", "Error Message");
}

}  // namespace

// MeasurementEngine starts with null pointers and each of its operations is set here. A new
// operation needs its line here as well, else a measurement that calls it goes through a null
// pointer.
MeasurementEngine audio_engine_operations() {
    MeasurementEngine e;
    e.plan_sweep = plan_sweep;
    e.setup_pulses = setup_pulses;
    e.set_output_level_all = set_output_level_all;
    e.reset_record_channels = reset_record_channels;
    e.fill_capture_view = fill_view;
    e.start_stepped_run = start_stepped_run;
    e.wait_run_done = wait_run_done;
    e.scale_input_gain = scale_input_gain;
    e.evaluate_pulse_polarity = evaluate_pulse_polarity;
    e.link_broken = link_broken;
    e.follow_driver_changes = follow_driver_changes;
    return e;
}
