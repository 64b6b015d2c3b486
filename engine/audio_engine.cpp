/*
 * Runs the instrument's audio link: opens the driver, starts and ends runs, and serves the
 * driver's buffer callback. A run stores its mode in io_command_state, resets the capture and
 * starts the stream; a wait on run_done ends once the callback has raised that flag. The callback
 * captures inputs, fills outputs and moves the mode on by itself when a generator runs out. A wait
 * that times out marks the link as broken, and the run functions then return at once until
 * open_instrument_audio succeeds again. That function must come before any run.
 */
#include "engine/audio_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/boxes.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/monitor_output.h"
#include "engine/output_levels.h"
#include "platform/sys/timing.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// A run wait that runs out has no box of its own in the control-word
// protocol; it takes the same path with this one.
constexpr const char* kRunTimeoutMessage = "USB Audio Stream Timeout";
constexpr const char* kRunTimeoutCaption = "Error Message";

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const audio::Callbacks kCallbacks{&on_asio_buffer_switch_plain, &on_asio_sample_rate_changed,
                                  &on_asio_message, &on_asio_buffer_switch};

int configured_rate() {
    switch (g_settings.hw_config[15]) {
        case 1:
            return 48000;
        case 2:
            return 192000;
        default:
            return 96000;
    }
}

// Samples added to the loop latency. The same setting selects the rate in configured_rate, so a
// new rate needs a case in both.
int rate_correction() {
    switch (g_settings.hw_config[15]) {
        case 1:
            return 90;
        case 2:
            return -40;
        default:
            return 50;
    }
}

void drop_driver() {
    audio::exit();
    audio::remove_current_driver();
}

// The driver's own words on a failed open, kept for the box after the
// driver is gone.
void keep_driver_error() {
    const std::string text = audio::error_text();
    if (text.empty()) return;
    auto& m = engine_state.asio_host.driver_info.error_message;
    m.fill('\0');
    // The array was just zeroed and its last byte is left out of the copy, so a text that is cut
    // short still ends in a zero.
    text.copy(m.data(), m.size() - 1);
}

// The buffer size divides here, so it must already be set. With latencies 200 and 180, correction
// 50 and buffers of 128, the loop is 302 samples; the remainder form gives 72 + 52 + 50 - 128 = 46
// and is held at 0 or above.
void compute_loop_latency() {
    const AsioHostRecord& h = engine_state.asio_host;
    const int b = h.preferred_buffer;
    engine_state.loop_latency = h.output_latency + h.input_latency + rate_correction() - b;
    engine_state.loop_latency_mod =
        std::max(0, h.output_latency % b + h.input_latency % b + rate_correction() - b);
}

bool init_sound_static_data() {
    AsioHostRecord& h = engine_state.asio_host;
    if (audio::get_channels(&h.input_channels, &h.output_channels) != audio::Result::ok)
        return false;
    if (audio::get_buffer_size(&h.min_buffer, &h.max_buffer, &h.preferred_buffer, &h.granularity) !=
        audio::Result::ok)
        return false;
    double rate = 0;
    if (audio::get_sample_rate(&rate) != audio::Result::ok) return false;
    // The driver's present rate stands in the record until the wanted one is accepted, so a
    // refused change leaves the true rate there.
    h.sample_rate = rate;
    const int wanted = configured_rate();
    if (audio::set_sample_rate(wanted) != audio::Result::ok) return false;
    h.sample_rate = wanted;
    // This first call only asks whether the driver supports the notification; the callback sends
    // it after each buffer if so.
    h.output_ready = audio::output_ready() == audio::Result::ok ? 1 : 0;
    return true;
}

bool create_sound_buffers() {
    AsioHostRecord& h = engine_state.asio_host;
    const int inputs = std::min(h.input_channels, 32);
    const int outputs = std::min(h.output_channels, 32);
    int k = 0;
    // Inputs come first and outputs follow without a gap. The callback relies on this order: it
    // takes the output number as the record index minus the number of inputs.
    for (int i = 0; i < inputs; ++i, ++k) h.buffer_infos[k] = {true, i, {nullptr, nullptr}};
    for (int o = 0; o < outputs; ++o, ++k) h.buffer_infos[k] = {false, o, {nullptr, nullptr}};
    h.input_buffers = inputs;
    h.output_buffers = outputs;
    if (audio::create_buffers(h.buffer_infos, k, h.preferred_buffer, &kCallbacks) !=
        audio::Result::ok)
        return false;
    for (int r = 0; r < k; ++r) {
        audio::ChannelInfo& c = h.channel_infos[r];
        c = audio::ChannelInfo{};
        c.channel = h.buffer_infos[r].channel;
        c.is_input = h.buffer_infos[r].is_input;
        if (audio::get_channel_info(&c) != audio::Result::ok) break;
    }
    // Latencies can depend on the buffer size, so they are read once the buffers exist.
    audio::get_latencies(&h.input_latency, &h.output_latency);
    return true;
}

bool open_asio_connection(LoadedType& loaded) {
    engine_state.link_origin = Clock::now();
    if (!init_sound_static_data()) {
        keep_driver_error();
        drop_driver();
        return false;
    }
    AsioHostRecord& h = engine_state.asio_host;
    int n = std::max(h.preferred_buffer, 128);
    // With asio_setup_done at 1 the driver's preferred size is taken and written to the settings;
    // otherwise the stored size rules. Either way at least 128 samples are used.
    if (engine_state.asio_setup_done == 1)
        g_settings.asio_buffer_size = n;
    else
        n = g_settings.asio_buffer_size;
    h.preferred_buffer = std::max(n, 128);
    // Six inputs and six outputs replace the counts the driver reported, and create_sound_buffers
    // opens exactly these.
    h.input_channels = 6;
    h.output_channels = 6;

    engine_state.sample_rate = static_cast<int>(h.sample_rate);
    init_audio_engine(loaded);
    if (!create_sound_buffers()) {
        keep_driver_error();
        audio::dispose_buffers();
        drop_driver();
        return false;
    }
    compute_loop_latency();
    // Reports from an earlier connection no longer apply, as rate and latencies have just been
    // read.
    engine_state.latencies_changed.store(0);
    engine_state.foreign_rate.store(0);
    return true;
}

// The callback may come here again in every buffer until the stream stops. The exchange lets only
// the first call of a run post the wake-up.
void signal_run_done() {
    if (engine_state.run_done.exchange(1, std::memory_order_acq_rel) == 0)
        engine_state.link_wake.post();
}

void wake_ring_waiter() {
    // Pairs with the fence of wait_for_ring: either the worker sees the new
    // position or this sees its target.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int r = engine_state.ring_wait_ring.load(std::memory_order_acquire);
    if (r < 0 || r >= engine::kRingDescriptors) return;
    if (engine_state.ring[r].position.load(std::memory_order_relaxed) <
        engine_state.ring_wait_target.load(std::memory_order_relaxed))
        return;
    // Taking the ring number back to -1 claims the wait, so one wait gets one post. If the waiter
    // has changed it in the meantime, the exchange fails and nothing is posted.
    if (engine_state.ring_wait_ring.compare_exchange_strong(r, -1)) engine_state.ring_wake.post();
}

void broken_run() {
    take_broken_link_path(kRunTimeoutMessage, kRunTimeoutCaption);
}

// Outputs 1 to 4 on, 5 and 6 off, the capture reset: every run starts so.
void prepare_run_outputs() {
    for (int s = 0; s < engine::kSlots; ++s)
        engine_state.output_channel_on[s] = s < engine::kStimulusSlots ? 1 : 0;
    // Cleared before the stream starts; a 1 left from the last run would end the next wait at
    // once.
    engine_state.run_done.store(0, std::memory_order_release);
    reset_record_channels();
    engine_state.reference_pos.store(0, std::memory_order_release);
}

// On false the broken-link path has already been taken, so callers just return and leave stopping
// the stream to finish_broken_link.
bool wait_done(long long samples) {
    if (wait_flag(engine_state.run_done, link_wait_bound_ms(samples))) return true;
    broken_run();
    return false;
}

}  // namespace

void set_link_wait_slack_ms(long ms) {
    engine_state.link_wait_slack_ms = ms;
}

// Time for the given samples plus the slack, then scaled: 96000 samples at 96 kHz add 1000 ms.
// Negative counts add nothing, and an unset rate counts as 48000, so the division is always
// defined.
long link_wait_bound_ms(long long extra_samples) {
    const int rate = engine_state.sample_rate > 0 ? engine_state.sample_rate : 48000;
    // A driver that runs as fast as the machine goes (the simulator in
    // tests) takes as long as the machine makes it, not as long as the
    // samples last: the run scales with the slack.
    return static_cast<long>(sys::scaled_ms(std::max(0LL, extra_samples) * 1000 / rate +
                                            engine_state.link_wait_slack_ms));
}

// The acquire load pairs with the exchange in signal_run_done, so whatever the callback wrote
// before raising the flag is visible to the waiter.
bool wait_flag(const std::atomic<int>& flag, long bound_ms) {
    return engine_state.link_wake.wait_until(
        [&] { return flag.load(std::memory_order_acquire) == 1; },
        Clock::now() + std::chrono::milliseconds(bound_ms));
}

bool start_asio_stream() {
    return audio::start() == audio::Result::ok;
}

void stop_asio_and_settle() {
    audio::stop();
    // A driver whose stop may return before its last callback gets time to
    // finish it.
    if (!audio::stop_is_synchronous()) pause_ms(10);
}

void take_broken_link_path(std::string_view message, std::string_view caption) {
    engine_state.link_broken.store(1);
    // The first break is kept until the GUI thread has taken its path.
    int none = 0;
    // kept is 0 for no failure, 2 while the texts are being written and 1 when they are ready. A
    // later failure finds it nonzero and leaves the first texts alone; a reader accepts only 1 and
    // so never sees half a message.
    if (engine_state.link_failure.kept.compare_exchange_strong(none, 2)) {
        engine_state.link_failure.message = message;
        engine_state.link_failure.caption = caption;
        engine_state.link_failure.kept.store(1, std::memory_order_release);
    }
    if (on_main_thread()) finish_broken_link();
}

// Returns false when no failure is waiting. Other threads only store theirs, so the GUI thread has
// to call this to show it; the exchange from 1 to 0 lets one caller take it.
bool finish_broken_link() {
    int kept = 1;
    if (!engine_state.link_failure.kept.compare_exchange_strong(kept, 0, std::memory_order_acquire))
        return false;
    message_box(engine_state.link_failure.message, engine_state.link_failure.caption,
                BoxIcon::Error);
    // The audio closes before the sample buffers are freed, since a running callback still writes
    // captured samples.
    close_instrument_audio();
    free_sample_buffers();
    end_program(1);
    return true;
}

// Returns 0 when open, 1 when the driver does not load or the connection fails, and 2 when the
// driver loads but does not initialise in ten attempts.
int open_instrument_audio(LoadedType& loaded) {
    const char* name = audio::kInstrumentDriverName;
    engine_state.asio_host.driver_info.error_message.fill('\0');
    if (!audio::load_driver(name)) {
        keep_driver_error();
        return 1;
    }
    bool ready = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A failed attempt has dropped the driver, so each later one loads it again. A load that
        // fails uses up its attempt without the pause.
        if (attempt > 0 && !audio::load_driver(name)) continue;
        if (audio::init(&engine_state.asio_host.driver_info) == audio::Result::ok) {
            ready = true;
            break;
        }
        pause_ms(100);
        drop_driver();
    }
    if (!ready) {
        audio::remove_current_driver();
        return 2;
    }
    if (!open_asio_connection(loaded)) return 1;
    engine_state.link_broken.store(0);
    engine_state.stream_idle.store(0);
    return 0;
}

// The monitor output stops first, then buffers, driver and its module go in the reverse order of
// opening.
void close_instrument_audio() {
    stop_monitor_output();
    audio::dispose_buffers();
    audio::exit();
    audio::remove_current_driver();
}

// Zero when both latencies equal one buffer plus kLaidOutLatency. If each is 10 samples longer the
// result is 20; shorter latencies make it negative.
int window_delay() {
    const AsioHostRecord& h = engine_state.asio_host;
    return h.input_latency + h.output_latency - 2 * (h.preferred_buffer + kLaidOutLatency);
}

void follow_driver_changes() {
    // The flag is cleared before the latencies are read, so a change that arrives during the read
    // sets it again for the next call.
    if (engine_state.latencies_changed.exchange(0, std::memory_order_acq_rel) == 0) return;
    AsioHostRecord& h = engine_state.asio_host;
    int input = 0, output = 0;
    if (audio::get_latencies(&input, &output) != audio::Result::ok) return;
    h.input_latency = input;
    h.output_latency = output;
    compute_loop_latency();
}

// Length in samples until the whole stimulus has come back through the loop. The callback measures
// ring 0 against it and the waits take their time limit from it, so the sweep fields and
// generator_system must be set first. The cast makes the sum 64 bits wide from its first term.
long long required_run_length() {
    const GeneratorSlot& s0 = engine_state.generator_slots[0];
    const int sys = std::clamp(engine_state.generator_system, 0, SYSTEM_COUNT - 1);
    const LoadedType& loaded = *engine_state.loaded;
    return static_cast<long long>(engine_state.sweep_samples) + engine_state.sweep_excess +
           engine_state.sweep_lead + engine_state.loop_latency + s0.pulse_end +
           (loaded.setup.tone_burst[sys] == 1 ? 10560 : 0) + engine_state.pre_delay_samples +
           s0.wakeup_samples + s0.pulse_train_length;
}

// Blocks until the run is done or has failed. After true the stream is still running;
// wait_run_done then finds run_done already set and stops it.
bool start_stepped_run(int system, int step) {
    if (engine_state.link_broken.load()) return false;
    stop_monitor_output();
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const LoadedType& loaded = *engine_state.loaded;
    arm_stepped_generators(loaded, s);
    engine_state.generator_system = s;
    engine_state.generator_step = k;
    engine_state.filter_chain_step.store(k, std::memory_order_relaxed);
    engine_state.io_command_state.store(engine::kStepped, std::memory_order_release);
    engine_state.monitor_write_pos.store(0, std::memory_order_release);
    engine_state.per_point_levels = 0;
    // Per-point levels are switched on only after all points are converted, and stay off without a
    // compensation curve for this step and system.
    if (loaded.has_out_comp_curve[k][s] == 1 && loaded.curves.co_out_curve) {
        const int points = std::clamp<int>(loaded.setup.POINT[s], 0, engine::kMaxPoints);
        for (int p = 0; p < points; ++p) convert_level_offset(loaded, p, s);
        engine_state.per_point_levels = 1;
    }
    prepare_run_outputs();
    if (type_plays_monitor_copy(loaded, s)) start_monitor_output();
    // The callback writes the rings from their start: their pages are
    // present before it runs (a few buffers past the end as the stop comes).
    populate_rings(required_run_length() + 4LL * engine_state.asio_host.preferred_buffer);
    // A start that fails is not tested here: no callback comes, and wait_done ends in the timeout
    // path.
    start_asio_stream();
    return wait_done(required_run_length());
}

void wait_run_done() {
    if (engine_state.link_broken.load()) return;
    if (!wait_done(0)) return;
    stop_asio_and_settle();
}

// Plays 1000 Hz on the stimulus slots for 0 to 30 seconds and blocks until it is over. Two seconds
// at 96 kHz are 192000 samples; lead and excess are zero, so the callback compares its sample
// count with just that number.
void run_timed_output(float seconds) {
    if (engine_state.link_broken.load()) return;
    seconds = std::clamp(seconds, 0.0f, 30.0f);
    clear_generator_slots();
    engine_state.io_command_state.store(engine::kTimed, std::memory_order_release);
    for (int s = 0; s < engine::kStimulusSlots; ++s) engine_state.slot_start_freq[s] = 1000;
    engine_state.sweep_lead = 0;
    engine_state.sweep_seconds = seconds;
    engine_state.sweep_samples = static_cast<int>(engine_state.sample_rate * seconds);
    engine_state.sweep_excess = 0;
    engine_state.generator_system = 0;
    prepare_run_outputs();
    start_asio_stream();
    if (!wait_done(required_run_length())) return;
    stop_asio_and_settle();
}

// Returns without waiting, 0 on success and 1 otherwise. The outputs play until finish_run or
// stop_run changes the mode.
int start_continuous_run() {
    if (engine_state.link_broken.load()) return 1;
    stop_monitor_output();
    clear_generator_slots();
    engine_state.io_command_state.store(engine::kContinuous, std::memory_order_release);
    engine_state.monitor_write_pos.store(0, std::memory_order_release);
    prepare_run_outputs();
    if (type_plays_monitor_copy(*engine_state.loaded, 0)) start_monitor_output();
    return start_asio_stream() ? 0 : 1;
}

// The outputs fall silent at the next buffer, but the stream goes on until ring 0 holds the
// required length.
void finish_run() {
    if (engine_state.link_broken.load()) return;
    engine_state.io_command_state.store(engine::kFinishing, std::memory_order_release);
    if (!wait_done(required_run_length())) return;
    stop_asio_and_settle();
}

// Unlike finish_run this ends at the next buffer, however much has been captured, so the wait
// needs no time beyond the slack.
void stop_run() {
    if (engine_state.link_broken.load()) return;
    engine_state.io_command_state.store(engine::kStop, std::memory_order_release);
    if (!wait_done(0)) return;
    stop_asio_and_settle();
}

void on_asio_sample_rate_changed(double rate) {
    // Zero means the rate is the one the engine set. The report counts as a lost buffer in either
    // case.
    engine_state.foreign_rate.store(rate == engine_state.asio_host.sample_rate ? 0.0 : rate);
    engine_state.lost_buffers.fetch_add(1, std::memory_order_acq_rel);
}

long on_asio_message(long selector, long value, void*, double*) {
    switch (selector) {
        case audio::kSelectorSupported:
            // A driver may ask about a selector before sending it, so a new case below also needs
            // its number in this list.
            return (value == 2 || value == 3 || value == 5 || value == 6 || value == 7 ||
                    value == 8 || value == 10)
                       ? 1
                       : 0;
        case audio::kEngineVersion:
            return 2;
        case audio::kResetRequest:
        case audio::kResyncRequest:
            // The request is only counted; the driver is not reset or reopened from inside its own
            // callback.
            engine_state.lost_buffers.fetch_add(1, std::memory_order_acq_rel);
            return 1;
        case audio::kLatenciesChanged:
            // Read again before the next run; a run under way is not the
            // run its windows were placed for.
            engine_state.latencies_changed.store(1, std::memory_order_release);
            engine_state.lost_buffers.fetch_add(1, std::memory_order_acq_rel);
            return 1;
        case audio::kSupportsTimeInfo:
            return 1;
        default:
            return 0;
    }
}

// For drivers that call without time information: the position is queried here, and both kinds of
// call then share one path.
void on_asio_buffer_switch_plain(int half, bool direct) {
    audio::TimeInfo t;
    std::int64_t position = 0, ns = 0;
    if (audio::get_sample_position(&position, &ns) == audio::Result::ok) {
        t.sample_position = position;
        t.system_time_ns = ns;
        t.flags = audio::TimeInfo::kSamplePositionValid | audio::TimeInfo::kSystemTimeValid;
    }
    on_asio_buffer_switch(&t, half, direct);
}

// Runs in the driver's callback, where a late return costs audio, so nothing here may block. The
// mode is read once and kept in a local variable, which an output can move to kFinishing for the
// rest of this buffer.
audio::TimeInfo* on_asio_buffer_switch(audio::TimeInfo* time, int half, bool) {
    AsioHostRecord& h = engine_state.asio_host;
    engine_state.stream_idle.store(0, std::memory_order_release);
    if (time) {
        h.time_info = *time;
        h.system_time = (time->flags & audio::TimeInfo::kSystemTimeValid)
                            ? static_cast<double>(time->system_time_ns)
                            : 0;
        h.sample_position = (time->flags & audio::TimeInfo::kSamplePositionValid)
                                ? static_cast<double>(time->sample_position)
                                : 0;
    }
    h.system_reference_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                Clock::now() - engine_state.link_origin)
                                .count();

    const int n = h.preferred_buffer;
    const int inputs = h.input_buffers;
    const int records = inputs + h.output_buffers;
    int mode = engine_state.io_command_state.load(std::memory_order_acquire);
    // A restart asked for from another thread happens here, between two
    // buffers, so that no capture write races it.
    if (engine_state.capture_restart.exchange(0, std::memory_order_acq_rel) != 0)
        reset_record_channels();
    const long long timed_length = static_cast<long long>(engine_state.sweep_samples) +
                                   engine_state.sweep_excess + engine_state.sweep_lead;
    for (int k = 0; k < records; ++k) {
        // Capture and generators work on 32-bit samples; a channel of another type is passed over,
        // neither read nor cleared.
        if (h.channel_infos[k].type != audio::SampleType::int32_lsb) continue;
        const audio::BufferInfo& b = h.buffer_infos[k];
        auto* buf = static_cast<std::int32_t*>(b.buffers[half & 1]);
        if (!buf) continue;
        if (b.is_input) {
            // Inputs precede outputs in the list, so a mode change made by an output below reaches
            // the capture only with the next buffer.
            if (mode < 5 && b.channel < 4)
                capture_input_channel(*engine_state.loaded, buf, b.channel, n);
            if (mode == engine::kTransfer && b.channel == 4) decode_instrument_status(buf, n);
            continue;
        }
        const int c = std::clamp(k - inputs, 0, engine::kSlots - 1);
        const bool on = engine_state.output_channel_on[c] == 1;
        if (on && (mode == engine::kStepped || mode == engine::kTimed)) {
            // The first output whose generator has ended moves the run to kFinishing. It and the
            // outputs after it are silent in this same buffer, and the store carries the change to
            // the next ones.
            if (!slot_generator_active(c)) mode = engine::kFinishing;
            if (mode == engine::kTimed &&
                engine_state.generator_slots[std::min(c, 3)].sample_count > timed_length)
                mode = engine::kFinishing;
            if (mode == engine::kFinishing)
                engine_state.io_command_state.store(mode, std::memory_order_release);
        }
        if (on &&
            (mode == engine::kContinuous || mode == engine::kStepped || mode == engine::kTimed))
            generate_output_channel(*engine_state.loaded, buf, c, n);
        else if (on && (c == 4 || c == 5) && mode == engine::kTransfer)
            encode_control_words(buf, c, n);
        else
            std::memset(buf, 0, sizeof(std::int32_t) * static_cast<std::size_t>(n));
    }
    if (h.output_ready) audio::output_ready();
    // Comes after the capture loop, so the waiter is woken only for positions that already include
    // this buffer.
    if (mode < 5) wake_ring_waiter();

    switch (mode) {
        case engine::kTransfer:
            // The buffer that carried the transfer's last word (or its
            // status word) ends it: no further buffer is needed.
            if (!transfer_still_pending()) {
                engine_state.io_command_state.store(engine::kTransferEnd,
                                                    std::memory_order_release);
                // stream_idle is set before the signal, so the thread that wakes up finds it set.
                engine_state.stream_idle.store(1, std::memory_order_release);
                signal_run_done();
            }
            break;
        case engine::kTransferEnd:
        case engine::kStop:
            engine_state.stream_idle.store(1, std::memory_order_release);
            signal_run_done();
            break;
        case engine::kIdle:
            // At 96 kHz this is 3072000 samples, or 24000 buffers of 128, before an idle stream
            // reports done.
            if (engine_state.idle_sample_count >= engine_state.sample_rate * 32)
                signal_run_done();
            else
                engine_state.idle_sample_count += n;
            break;
        case engine::kFinishing: {
            const long long p = engine_state.ring[0].position.load(std::memory_order_relaxed);
            // A position of 1 or less means that ring 0 has captured nothing to wait for, so the
            // run ends at once. Otherwise it goes on until the delayed end of the signal is in the
            // ring.
            if (p <= 1 || p >= required_run_length()) {
                engine_state.stream_idle.store(1, std::memory_order_release);
                signal_run_done();
            }
            break;
        }
        default:
            break;
    }
    engine_state.buffer_count.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}
