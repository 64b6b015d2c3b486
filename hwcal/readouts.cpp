/*
 * Measures a load again and again on a worker thread and turns channel C's level into ohms. Each
 * cycle plays through the engine, evaluates capture buffer 2, converts the level with the present
 * factors, and stores and shows the text under the readout's lock. The stop event, a cleared run
 * flag or a broken link ends the loop. Setup and target are set before the thread starts, and the
 * callbacks, plain globals, may change only while no worker runs.
 */
#include "hwcal/readouts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/boxes.h"
#include "curves/units.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/engine_state.h"
#include "engine/response.h"
#include "hwcal/calibration_steps.h"
#include "hwcal/hwcal_state.h"
#include "settings/calibration.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// Also the reading impedance_from_level gives without signal, so an open output shows 50.00.
constexpr double kMaxOhm = 50.0;

ReadoutDisplay g_display;
ReadoutWait g_wait;
std::function<void()> g_broken_link;

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The auto-reset stop event: a signal is consumed by the test that sees it.
bool stop_seen(std::atomic<int>& event) {
    // Reading and clearing are one atomic step, so a stop signalled between them cannot be lost.
    return event.exchange(0, std::memory_order_acq_rel) != 0;
}

// Full scale of system 0's channel-C range, in volts.
double channel_c_full_scale(const LoadedType& loaded) {
    // A code outside 0 to 17 takes the first range instead of reading past the table.
    const int code = loaded.setup.channel_gain[0][2];
    return code >= 0 && code < 18 ? g_range_full_scale[code] : g_range_full_scale[0];
}

double readout_volts(const LoadedType& loaded) {
    return out_level_to_volts(loaded.setup.OUT_LEVEL2[0]);
}

double level_ratio_of(double x) {
    // 8388607 is 2^23 - 1 and 1.414 turns an RMS value into a peak. With level_factor 1, x =
    // 2966268 gives about 1.
    return engine_state.level_factor * 2 * x * 1.414 / 8388607;
}

// Channel C's level as production records it on the dB scale: the code is
// written from 4095 and read back from 4096, so what is recorded lies one
// code (0.02 dB) below the level. The readouts read it the same way, so the
// factors found with them make the recorded curve and Re read true.
double as_recorded(double c) {
    // The negated test also catches NaN. Traced for c = 0.1 (20 dB down): code = 4095 - 1024 =
    // 3071, read back as 20.02 dB down, or about 0.0998.
    if (!(c > 0)) return 0;
    const double code = 4095 - 4096 * 20 * std::log10(1 / c) / 80;
    return std::pow(10.0, -(80 - code * 0.01953125) / 20);
}

void show(int control, const char* text) {
    if (g_display) g_display(control, text);
}

}  // namespace

void set_readout_display(ReadoutDisplay display) {
    g_display = std::move(display);
}

void set_readout_wait(ReadoutWait wait) {
    g_wait = std::move(wait);
}

void set_readout_broken_link(std::function<void()> report) {
    g_broken_link = std::move(report);
}

// Only the upper side is limited: 63.2 shows as 50.00, but -0.35 stays as it is.
std::string readout_text(double ohm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2.2f", std::min(ohm, kMaxOhm));
    return buf;
}

// x times the full scale is the voltage across rs, so the quotient is the resistance of the whole
// circuit, from which rs and the wiring are taken off. With 10 V, rs 0.05, full scale 0.1 and a
// recorded x of 0.5 it is 10 ohm, less 0.05 and series_ohm.
double impedance_from_level(const LoadedType& loaded, double x, int channel) {
    x = as_recorded(x);
    if (!(x > 0)) return kMaxOhm;
    const int o = std::clamp(channel, 0, 1);
    const double rs = 0.05 * read_factor(g_settings.output_cal[o]);
    return readout_volts(loaded) * rs / channel_c_full_scale(loaded) / x - rs -
           series_ohm(o, rs, engine_state.run_constant_b);
}

double pulse_level_ratio(const std::int32_t* w, int n, int s0, int period) {
    // A negative start is raised to 0. A start at or past n leaves no samples and gives 0, which
    // re_from_level shows as 0 ohm.
    s0 = std::max(s0, 0);
    if (!w || s0 >= n) return 0;
    return level_ratio_of(pulse_train_mean_level(w + s0, n - s0, period));
}

double re_from_level(const LoadedType& loaded, double c) {
    const int o = std::clamp<int>(loaded.setup.OUT_CH[0], 0, 1);
    const double v = as_recorded(c);
    if (!(v > 0)) return 0;
    // With the external amplifier on output B its own resistance applies, and B's output factor
    // has no effect on this reading.
    const double rs = g_settings.ext_amplifier == 1 && o == 1
                          ? g_settings.ext_amp_rs
                          : 0.05 * read_factor(g_settings.output_cal[o]);
    const double volts = readout_volts(loaded) * read_factor(g_settings.impedance_cal[o]);
    // Production's Re factor too: the readout shows what a unit's record
    // would hold, so the factors found here are the ones production needs.
    return (volts * rs / channel_c_full_scale(loaded) / v - rs -
            read_factor(g_settings.load_cal[o])) *
           engine_state.run_constant_b;
}

// A ring: the sixth value overwrites the first. Until it is full, the first count_ slots are the
// filled ones, so mean() can sum from index 0.
void ReAverage::add(double v) {
    values_[next_] = v;
    next_ = (next_ + 1) % static_cast<int>(values_.size());
    count_ = std::min(count_ + 1, static_cast<int>(values_.size()));
}

double ReAverage::mean() const {
    if (count_ == 0) return 0;
    double sum = 0;
    for (int i = 0; i < count_; ++i) sum += values_[i];
    return sum / count_;
}

// The old thread must be joined first, since assigning over a joinable std::thread ends the
// program. The flags are set before the new thread exists; otherwise it could see run flag 0 and
// leave at once. `loaded` is held by reference and must outlive the worker.
void ReadoutThread::start(const LoadedType& loaded, void (*worker)(const LoadedType& loaded)) {
    stop();
    running_ = true;
    stop_event_.store(0);
    run_flag_.store(1);
    ended_.store(false);
    thread_ = std::thread([this, worker, &loaded] {
        worker(loaded);
        if (engine_state.link_broken.load() && g_broken_link) g_broken_link();
        // Set last, so a stop cannot finish before the broken-link report has been made.
        ended_.store(true, std::memory_order_release);
    });
}

// The worker tests the event only at the end of a cycle, so a stop can last a whole measurement. A
// worker that ended by itself is still joinable and needs this call too.
void ReadoutThread::stop() {
    if (!thread_.joinable()) {
        running_ = false;
        return;
    }
    stop_event_.store(1, std::memory_order_release);
    pause_ms(20);
    auto ended = [this] { return ended_.load(std::memory_order_acquire); };
    if (g_wait)
        g_wait(ended);
    else
        while (!ended()) pause_ms(5);
    // The broken-link path, served during the wait, may have joined it.
    if (thread_.joinable()) thread_.join();
    run_flag_.store(0);
    pause_ms(50);
    running_ = false;
    // A break the readout found is taken here, on the stopping thread, with
    // the readout joined.
    if (on_main_thread()) finish_broken_link();
}

// The old worker is joined before the setup it reads is changed, and the channel is stored before
// the new one starts.
void start_impedance_readout(LoadedType& loaded, ReadoutThread& t, int output) {
    t.stop();
    prepare_readout_system(loaded, output);
    g_hwcal.impedance_readout_channel.store(static_cast<short>(output));
    t.start(loaded, &impedance_readout_worker);
}

void start_re_readout(const LoadedType& loaded, ReadoutThread& t, int field) {
    t.stop();
    g_hwcal.re_readout_field.store(field);
    t.start(loaded, &re_readout_worker);
}

void impedance_readout_worker(const LoadedType& loaded) {
    for (;;) {
        if (g_hwcal.impedance_readout_run.load() != 1 || engine_state.link_broken.load()) break;
        run_timed_output(0.2f);
        // Tested again after the run, so a cycle cut short by a broken link gives no reading.
        if (engine_state.link_broken.load()) break;
        // Counted from where the loop latency puts the tone, as every window.
        const int latency = std::max(engine_state.loop_latency + g_settings.latency_correction, 0);
        // Limited by both the played samples and the ring, so the shifted window stays inside the
        // buffer. With 9600 samples and a latency of 400, n is 9200 and the RMS starts at 4600,
        // leaving out the tone's onset.
        const int n = std::min(engine_state.sweep_samples - latency, engine::kRingLength - latency);
        const std::int32_t* ring = engine_state.capture_buffers[2];
        const double x = ring && n > 0 ? compute_rms_of_range(n / 2, n, ring + latency) : 0;
        const int channel = std::clamp<int>(g_hwcal.impedance_readout_channel.load(), 0, 1);
        const std::string text =
            readout_text(impedance_from_level(loaded, level_ratio_of(x), channel));
        {
            std::lock_guard lock(g_hwcal.impedance_readout_lock);
            std::snprintf(g_hwcal.impedance_readout_text[channel], kReadoutTextSize, "%s",
                          text.c_str());
            show(channel == 0 ? ids::hw_calibration::kImpedanceA : ids::hw_calibration::kImpedanceB,
                 text.c_str());
        }
        if (stop_seen(g_hwcal.impedance_readout_stop)) break;
    }
}

void re_readout_worker(const LoadedType& loaded) {
    const int n = std::max(engine_state.generator_slots[0].pulse_train_length, 0);
    std::vector<std::int32_t> w;
    try {
        w.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        // An exception leaving the thread would end the program; returning lets stop() join as
        // usual.
        return;
    }
    int field;
    {
        std::lock_guard lock(g_hwcal.re_readout_lock);
        field = g_hwcal.re_readout_field.load();
    }
    ReAverage average;
    for (;;) {
        if (g_hwcal.re_readout_run.load() != 1 || engine_state.link_broken.load()) break;
        // The counters are reset in each cycle, so each run plays the trains from their start;
        // slots without a train stay inactive.
        for (GeneratorSlot& g : engine_state.generator_slots) {
            g.train_counter = 0;
            g.train_active = g.pulse_train_length > 0 ? 1 : 0;
        }
        reset_record_channels();
        start_stepped_run(0, 0);
        wait_run_done();
        if (engine_state.link_broken.load()) break;
        const int s0 = std::max(engine_state.loop_latency + g_settings.latency_correction, 0);
        if (engine_state.capture_buffers[2] && n > 0)
            std::copy(engine_state.capture_buffers[2], engine_state.capture_buffers[2] + n,
                      w.begin());
        average.add(re_from_level(
            loaded,
            pulse_level_ratio(w.data(), n, s0, engine_state.generator_slots[0].train_period)));
        const std::string text = readout_text(average.mean());
        {
            std::lock_guard lock(g_hwcal.re_readout_lock);
            if (field == 0 || field == 1) {
                std::snprintf(g_hwcal.re_readout_text[field], kReadoutTextSize, "%s", text.c_str());
                show(field == 0 ? ids::hw_calibration::kRe20 : ids::hw_calibration::kRe2,
                     text.c_str());
            }
        }
        // Paused outside the lock, so the dialog can read the texts meanwhile.
        pause_ms(300);
        if (stop_seen(g_hwcal.re_readout_stop)) break;
    }
}
