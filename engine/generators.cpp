/*
 * Produces the samples of the output slots, one block of one slot per call. init_audio_engine
 * builds a sine table one second long, so stepping through it by f entries per sample gives f Hz;
 * the arm and setup functions load the counters of each slot. generate_output_channel then runs
 * the stages in turn: wake-up tone, pulse train, burst before, sine sweep, burst after. A stage
 * returns the index where it stopped and the next fills on from there, so two stages can meet
 * inside a block. The counters live in engine_state.generator_slots, which carries a stage over
 * from block to block.
 */
#include "engine/generators.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "settings/settings_state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

constexpr double kTableMax = 2147483647.0;

int sys_index() {
    return std::clamp(engine_state.generator_system, 0, SYSTEM_COUNT - 1);
}

// What the type's output switches and the feedback monitor make of a slot.
struct SlotView {
    int slot = 0;
    int n = 0;
    std::int32_t* out = nullptr;
    bool audible = true;      // output enable and OUT_MUTE
    bool fb_outputs = false;  // the feedback monitor plays on outputs 3 and 4
    bool invert = false;      // right invert on slots 1 and 3
    bool odd = false;
    bool monitor = false;  // slot 0 writes the monitor copy
    float factor0 = 0;
    int rate = 0;
};

// Taken once per block, so a switch or level held here that changes during the block takes effect
// in the next one.
SlotView view_of(const LoadedType& loaded, std::int32_t* out, int slot, int n) {
    SlotView v;
    v.slot = slot;
    v.n = n;
    v.out = out;
    const int s = sys_index();
    int a = loaded.setup.left_out_on[s], b = loaded.setup.right_out_on[s];
    // With both outputs switched off the left one counts as on, so slots 0 and 2 stay enabled.
    if (!a && !b) a = 1;
    const bool enabled = (slot == 0 || slot == 2) ? a != 0 : b != 0;
    // The value 2 silences slots 0 and 1, 4 silences slots 2 and 3, and 6 silences them all. The
    // lowest bit is masked off because it selects the monitor copy instead.
    const int mute = loaded.setup.OUT_MUTE[s] & 6;
    const bool muted = mute == 6 || (mute == 2 && slot < 2) || (mute == 4 && slot >= 2);
    v.audible = enabled && !muted;
    v.fb_outputs = engine_state.fb_monitor_on.load(std::memory_order_relaxed) != 0 &&
                   g_settings.monitor_disabled == 0;
    v.odd = slot == 1 || slot == 3;
    v.invert = g_settings.right_invert != 0 && v.odd;
    v.monitor = slot == 0 && monitor_copy_enabled(loaded);
    // The cursor commands change the tone's level and frequency while it plays.
    v.factor0 =
        std::atomic_ref<float>(engine_state.output_level[slot][0]).load(std::memory_order_relaxed);
    v.rate = engine_state.sine_table_size;
    return v;
}

// The common output rules of a generated sample.
std::int32_t rules(const SlotView& v, std::int32_t x) {
    if (!v.audible) return 0;
    // The sine stages put the feedback signal on these slots without coming through here; what
    // does come through, such as the train and the bursts, is silenced.
    if (v.fb_outputs && v.slot >= 2) return 0;
    return x;
}

// The calibration dialog steps the gain while its tone plays.
double calibration_gain() {
    return std::atomic_ref<double>(g_settings.calibration_gain).load(std::memory_order_relaxed);
}

// Scales first in float, then in double, and truncates toward zero. The cast does not saturate, so
// factor, gain and scale together have to keep the product within 32 bits.
std::int32_t tone(std::int32_t table_value, float factor, double extra = 1.0) {
    const float tf = static_cast<float>(table_value) * factor;
    double x = static_cast<double>(tf) * calibration_gain() * engine_state.output_scale;
    if (extra != 1.0) x *= extra;
    return static_cast<std::int32_t>(x);
}

// Height of a flat pulse: the same factors as in tone(), applied to the table's peak.
std::int32_t amplitude(float factor) {
    return static_cast<std::int32_t>(static_cast<double>(factor) * calibration_gain() *
                                     engine_state.output_scale * kTableMax);
}

void monitor_put(float x) {
    // Only slot 0 gets here, so a plain load and store are enough to advance the position. The
    // release store follows the sample, so a reader that acquires the position finds the sample in
    // place. Once the buffer is full, further samples are dropped.
    const int p = engine_state.monitor_write_pos.load(std::memory_order_relaxed);
    if (p >= engine::kRingLength) return;
    engine_state.monitor_copy[p] = x;
    engine_state.monitor_write_pos.store(p + 1, std::memory_order_release);
}

float sign_of(std::int32_t x) {
    return x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f;
}

int run_wakeup(GeneratorSlot& g, const SlotView& v, int j) {
    const int N = v.rate;
    for (; j < v.n; ++j) {
        if (g.wake_counter >= g.wakeup_samples) break;
        const std::int32_t t = engine_state.sine_table[g.wake_index];
        // The wake-up tone keeps playing on outputs 3 and 4 under the feedback monitor.
        v.out[j] = v.audible ? tone(t, v.factor0, 0.1) : 0;
        // The monitor copy gets the waveform at a fixed size, whatever the output level or mute.
        if (v.monitor) monitor_put(static_cast<float>(t / kTableMax * 0.05));
        // 800 entries per sample make 800 Hz at any rate, because the table always spans one
        // second.
        g.wake_index += 800;
        if (g.wake_index >= N) g.wake_index -= N;
        ++g.wake_counter;
    }
    if (g.wake_counter >= g.wakeup_samples) g.wake_active = 0;
    return j;
}

int run_train(GeneratorSlot& g, const SlotView& v, int j) {
    const std::int32_t A = amplitude(v.factor0);
    // Both settings together flip the train: slots 0 and 2 start at -A, slots 1 and 3 at A. If
    // either is missing, every slot starts at A.
    const bool swapped = g_settings.right_invert != 0 && g_settings.output_pulse_negative == 1;
    for (; j < v.n; ++j) {
        if (g.train_counter >= g.pulse_train_length) break;
        const int ph = g.train_period > 0 ? g.train_counter % g.train_period : 0;
        // The bound is inclusive: a width of 240 in a period of 960 gives 241 samples at A and 719
        // at -A.
        const bool first = ph <= g.train_width;
        std::int32_t x = first ? A : -A;
        if (swapped) x = (!first == !v.odd) ? A : -A;
        v.out[j] = rules(v, x);
        if (v.monitor) monitor_put(x >= 0 ? 1.0f : -1.0f);
        ++g.train_counter;
    }
    if (g.train_counter >= g.pulse_train_length) g.train_active = 0;
    return j;
}

// Silent samples that follow the lead tone: 3 ms at 192 kHz, 2 ms at 48 kHz, and 5 ms at 96 kHz
// through the default.
int lead_gap(int rate) {
    switch (rate) {
        case 192000:
            return 576;
        case 48000:
            return 96;
        default:
            return 480;
    }
}

// Plays one two-sided pulse: silence up to pulse_start, one polarity up to t1, the other through
// t2, then silence until pulse_end. `before` chooses which active flag is cleared at the end, and
// allows the lead tone of 2400 samples at half level ahead of the pulse.
int run_burst(const LoadedType& loaded, GeneratorSlot& g, const SlotView& v, int j, bool before) {
    const bool lead = before && loaded.setup.tone_burst[sys_index()] != 0;
    const int lead_end = 2400 + lead_gap(v.rate);
    // Decided once per call: a block that begins inside the lead tone keeps window_counter still
    // to its end, and later blocks let it run.
    const bool hold = lead && g.lead_counter <= 2399;
    const std::int32_t A = amplitude(v.factor0);
    int first_sign = g_settings.output_pulse_negative == 1 ? -1 : 1;
    if (v.invert) first_sign = -first_sign;
    const int N = v.rate;
    int& active = before ? g.burst_before_active : g.burst_after_active;
    for (; j < v.n; ++j) {
        // The counter starts at zero and moves by one, so the equality is met exactly. The sample
        // at index j is not written here but left to the next stage.
        if (g.window_counter == g.pulse_end) {
            active = 0;
            return j;
        }
        std::int32_t x = 0;
        float mon = 0;
        if (lead && g.lead_counter < lead_end) {
            if (g.lead_counter < 2400) {
                const std::int32_t t = engine_state.sine_table[g.lead_index];
                x = tone(t, v.factor0, 0.5);
                mon = static_cast<float>(t / kTableMax);
                // This is 8 kHz; one subtraction brings the index back into the table as long as N
                // is at least 8000.
                g.lead_index += 8000;
                if (g.lead_index >= N) g.lead_index -= N;
            }
            ++g.lead_counter;
        } else {
            const int c = g.window_counter;
            if (c >= g.pulse_start && c <= g.t2) x = (c < g.t1 ? first_sign : -first_sign) * A;
            mon = sign_of(x);
        }
        v.out[j] = rules(v, x);
        if (v.monitor) monitor_put(mon);
        if (!hold) ++g.window_counter;
    }
    return j;
}

std::int32_t feedback_sample(GeneratorSlot& g) {
    if (!engine_state.fb_ring) return 0;
    // Continuous play wraps round the ring without end. While a fill is pending it falls through
    // to the bounded play below.
    if (engine_state.fb_continuous.load(std::memory_order_relaxed) != 0 &&
        engine_state.fb_fill_pending.load(std::memory_order_relaxed) == 0) {
        const std::int32_t x =
            static_cast<std::int32_t>(engine_state.fb_ring[g.fb_play_pos] *
                                      engine_state.fb_monitor_gain.load(std::memory_order_relaxed));
        if (++g.fb_play_pos >= engine::kRingLength) g.fb_play_pos = 0;
        return x;
    }
    // Bounded play stops at the number of samples copied so far. There it returns zero and leaves
    // the position alone, so it goes on from the same sample once the count grows.
    if (engine_state.fb_play_hold.load(std::memory_order_relaxed) == 0 &&
        g.fb_play_pos < engine_state.fb_copy_count.load(std::memory_order_acquire) &&
        g.fb_play_pos < engine::kRingLength) {
        return static_cast<std::int32_t>(
            engine_state.fb_ring[g.fb_play_pos++] *
            engine_state.fb_monitor_gain.load(std::memory_order_relaxed));
    }
    return 0;
}

// One sample of the sine at the slot's phase, by the output rules of the sweep.
std::int32_t sweep_sample(GeneratorSlot& g, const SlotView& v, std::int32_t t) {
    // With per-point levels only slots 0 and 1 sound, each at the level of the current point. This
    // path applies neither the enable and mute switches nor the right inversion.
    if (engine_state.per_point_levels)
        return v.slot < 2 ? tone(t, engine_state.output_level[v.slot][g.point]) : 0;
    // Tested before rules(), which would silence these slots.
    if (v.fb_outputs && v.slot >= 2) return v.audible ? feedback_sample(g) : 0;
    std::int32_t x = tone(t, v.factor0);
    if (v.invert) x = -x;
    return rules(v, x);
}

// Keeps the phase in [0, N) for steps of zero or more, so that it can index the table. One
// subtraction is enough for a step up to N, and fmod takes care of larger ones. With N = 96000,
// phase 95500 and step 1000 give 500.
void advance_phase(GeneratorSlot& g, double step, int N) {
    g.phase += step;
    if (g.phase >= N) {
        g.phase -= N;
        if (g.phase >= N) g.phase = std::fmod(g.phase, N);
    }
}

int run_sine(GeneratorSlot& g, const SlotView& v, int j) {
    const int N = v.rate;
    const int s = v.slot;
    // sample_count starts with the lead, so the end has to include it. The sum is made in 64 bits
    // to match that comparison.
    long long end = static_cast<long long>(engine_state.sweep_samples) + engine_state.sweep_excess +
                    engine_state.sweep_lead;
    if (v.fb_outputs) end += engine_state.fb_play_start;
    const int last_point = std::clamp(engine_state.slot_points[s], 1, engine::kMaxPoints) - 1;
    for (; j < v.n; ++j) {
        if (g.sample_count >= end) {
            g.sine_active = 0;
            if (v.fb_outputs) engine_state.fb_play_hold.store(1, std::memory_order_relaxed);
            // Returning here lets the burst after the sweep start at this very sample; otherwise
            // the rest of the block becomes silence.
            if (g.burst_after_active) return j;
            std::fill(v.out + j, v.out + v.n, 0);
            return v.n;
        }
        const std::int32_t t = engine_state.sine_table[static_cast<int>(g.phase)];
        v.out[j] = sweep_sample(g, v, t);
        // The reference takes the raw table value, before level, inversion and mute. It starts
        // after the lead, so its first entry belongs to the first sample of the sweep proper.
        if (s == 0 && g.sample_count >= engine_state.sweep_lead && engine_state.reference_ring) {
            const int p = engine_state.reference_pos.load(std::memory_order_relaxed);
            if (p < engine::kRingLength) {
                engine_state.reference_ring[p] = t;
                engine_state.reference_pos.store(p + 1, std::memory_order_release);
            }
        }
        if (v.monitor) monitor_put(static_cast<float>(t / kTableMax * 0.7));
        // Moving to another point changes only this step, so the phase runs on and the waveform
        // does not jump.
        advance_phase(g, engine_state.step_frequencies[s][g.point], N);
        ++g.sample_count;
        // point_end_sample counts from the end of the lead. With a lead of 100 and a first end of
        // 400, point 1 takes over at sample 500. The last point is never left, so it plays until
        // `end`.
        if (g.point < last_point &&
            g.sample_count >= static_cast<long long>(engine_state.point_end_sample[s][g.point]) +
                                  engine_state.sweep_lead)
            ++g.point;
    }
    return j;
}

// A steady tone that fills the whole block and does not end by itself; `timed` only makes it count
// samples. The frequency is read once per block while the phase carries over, so a change comes in
// at a block boundary without a jump.
void run_fixed_tone(GeneratorSlot& g, const SlotView& v, bool timed) {
    const int N = v.rate;
    const double f =
        std::atomic_ref<int>(engine_state.slot_start_freq[v.slot]).load(std::memory_order_relaxed);
    for (int j = 0; j < v.n; ++j) {
        const std::int32_t t = engine_state.sine_table[static_cast<int>(g.phase)];
        if (v.fb_outputs && v.slot >= 2) {
            v.out[j] = v.audible ? feedback_sample(g) : 0;
        } else {
            std::int32_t x = tone(t, v.factor0);
            if (v.invert) x = -x;
            v.out[j] = rules(v, x);
        }
        if (v.monitor) monitor_put(static_cast<float>(t / kTableMax * 0.7));
        advance_phase(g, f, N);
        if (timed) ++g.sample_count;
    }
}

}  // namespace

// Each listed cap lies below half its rate, such as 22000 against 24000 at 48 kHz. An unlisted
// rate gets the 96 kHz cap.
int max_frequency_for_rate(int rate) {
    switch (rate) {
        case 48000:
            return 22000;
        case 96000:
            return 40000;
        case 192000:
            return 50000;
        case 44100:
            return 20000;
        default:
            return 40000;
    }
}

bool type_plays_monitor_copy(const LoadedType& loaded, int s) {
    return g_settings.pc_sound_monitor_on == 1 && (loaded.setup.OUT_MUTE[s] & 1) != 0;
}

bool monitor_copy_enabled(const LoadedType& loaded) {
    return engine_state.monitor_copy != nullptr && type_plays_monitor_copy(loaded, sys_index());
}

// The feedback play position survives the clearing; it is rewound through fb_play_reset instead.
void clear_generator_slots() {
    for (auto& g : engine_state.generator_slots) {
        const int fb = g.fb_play_pos;
        g = GeneratorSlot{};
        g.fb_play_pos = fb;
        g.sine_active = 1;
    }
}

// Has to run before any block is generated, since the stages index the sine table unchecked. It
// stores the address of `loaded`, so that object must outlive the engine's use of it.
void init_audio_engine(LoadedType& loaded) {
    engine_state.loaded = &loaded;
    const int N = engine_state.sample_rate > 0 ? engine_state.sample_rate : 96000;
    // Allocates only when the length changes. The new memory is uninitialised until the loop below
    // fills it.
    if (engine_state.sine_table_size != N) {
        engine_state.sine_table =
            std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(N));
        engine_state.sine_table_size = N;
    }
    for (int i = 0; i < N; ++i)
        engine_state.sine_table[i] = static_cast<std::int32_t>(
            kTableMax * std::sin(static_cast<double>(i) / N * 3.14159265 * 2));
    engine_state.max_frequency = max_frequency_for_rate(N);
    for (int s = 0; s < engine::kSlots; ++s) {
        engine_state.generator_slots[s] = GeneratorSlot{};
        std::fill(std::begin(engine_state.output_level[s]), std::end(engine_state.output_level[s]),
                  0.0f);
        engine_state.slot_start_freq[s] = 1000;
        engine_state.slot_end_freq[s] = 0;
        engine_state.slot_points[s] = engine::kMaxPoints;
        engine_state.output_channel_on[s] = 0;
    }
    for (auto& row : engine_state.step_frequencies) std::fill(std::begin(row), std::end(row), 0.0f);
    for (auto& row : engine_state.point_end_sample) std::fill(std::begin(row), std::end(row), 0);
    engine_state.per_point_levels = 0;
    engine_state.io_command_state.store(engine::kIdle, std::memory_order_release);
    engine_state.sweep_lead = 0;
    engine_state.sweep_samples = 0;
    engine_state.sweep_excess = 0;
    engine_state.sweep_seconds = 3.0f;
}

void release_audio_engine() {
    engine_state.sine_table.reset();
    // init_audio_engine compares sizes, not pointers, so the zero is what makes it allocate again.
    engine_state.sine_table_size = 0;
}

void arm_stepped_generators(const LoadedType& loaded, int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int wake = loaded.setup.WAKEUP[s];
    // WAKEUP counts tenths of a millisecond: 5000 at 96 kHz gives 48000 samples, half a second.
    // The 64-bit product keeps larger settings from overflowing before the division.
    const int length =
        static_cast<int>(static_cast<long long>(wake) * engine_state.sample_rate / 10000);
    for (auto& g : engine_state.generator_slots) {
        g.phase = 0;
        g.sample_count = 0;
        g.point = 0;
        g.sine_active = 1;
        g.wake_enabled = wake >= 1 ? 1 : 0;
        g.wake_index = 0;
        g.wake_counter = 0;
        g.wakeup_samples = wake >= 1 ? length : 0;
        g.wake_active = g.wake_enabled;
    }
}

// The wake-up tone is not counted here; arm_stepped_generators sets sine_active along with it,
// which keeps the slot active meanwhile.
bool slot_generator_active(int slot) {
    const GeneratorSlot& g = engine_state.generator_slots[std::min(slot, 3)];
    return g.train_active || g.burst_before_active || g.burst_after_active || g.sine_active;
}

void setup_pulse_train(const LoadedType& loaded, int system, int step) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const bool on = loaded.setup.uses_measured_re[k][s] == 1 && loaded.setup.SWEEP_REV[s] == 0;
    for (int i = 0; i < engine::kSlots; ++i) {
        GeneratorSlot& g = engine_state.generator_slots[i];
        g.train_enabled = on && i < engine::kStimulusSlots ? 1 : 0;
        g.train_counter = 0;
        // These are sample counts, not times: ten periods of 960 last 100 ms at 96 kHz and 200 ms
        // at 48 kHz.
        g.train_period = on ? 960 : 0;
        g.pulse_train_length = on ? 9600 : 0;
        g.train_width = on ? 240 : 0;
        g.train_active = on ? 1 : 0;
    }
}

void setup_pulse_window(const LoadedType& loaded, int system, int step) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    // Both tables are in milliseconds and indexed by the pulse code, which must lie in 0..5: the
    // length of one polarity, and the delay before a pulse that follows the sweep.
    static constexpr double kSegment[6] = {25, 10, 5, 2.5, 1.5, 1.5};
    static constexpr double kAfterStart[6] = {10, 4, 2, 1, 1, 1};
    const bool on = pulse_on(loaded, k, s) == 1;
    const int position = loaded.setup.PULS_POS[k][s] == 1 ? 1 : 0;
    const int f = pulse_code(loaded.setup.PULS_FREQ[k][s]);
    const double R = engine_state.sample_rate;
    auto samples = [R](double ms) { return static_cast<int>(R * ms / 1000); };
    for (int i = 0; i < engine::kSlots; ++i) {
        GeneratorSlot& g = engine_state.generator_slots[i];
        g.window_enabled = i < 2 ? 1 : 0;
        g.window_counter = 0;
        g.lead_index = 0;
        g.lead_counter = 0;
        if (!on) {
            g.window_position = g.pulse_start = g.t1 = g.t2 = g.pulse_end = 0;
            g.burst_before_active = g.burst_after_active = 0;
            continue;
        }
        g.window_position = position;
        // For code 1 at 96 kHz after the sweep, the start is 384, t1 is 1344, t2 is 2304 and the
        // end, 25 ms later, is 4704.
        g.pulse_start = position == 0 ? 0 : samples(kAfterStart[f]);
        g.t1 = g.pulse_start + samples(kSegment[f]);
        g.t2 = g.t1 + samples(kSegment[f]);
        g.pulse_end = g.t2 + samples(25);
        g.burst_before_active = position == 0 ? 1 : 0;
        g.burst_after_active = position == 1 ? 1 : 0;
    }
}

void rearm_feedback_monitor(bool playback) {
    engine_state.fb_fill_pending.store(1, std::memory_order_relaxed);
    engine_state.fb_write_pos.store(0, std::memory_order_relaxed);
    if (playback) engine_state.fb_play_reset.store(1, std::memory_order_relaxed);
    // Stored last and with release, so a thread that acquires this flag also sees the stores
    // above.
    engine_state.fb_first_block.store(1, std::memory_order_release);
}

void generate_output_channel(const LoadedType& loaded, std::int32_t* out, int slot, int n) {
    if (slot > 3) slot = 3;
    GeneratorSlot& g = engine_state.generator_slots[slot];
    // Whichever of slots 2 and 3 comes first rewinds both, which keeps them in step. Clearing the
    // flag stops the other slot's call from rewinding again.
    if (slot >= 2 && engine_state.fb_play_reset.load(std::memory_order_acquire)) {
        engine_state.generator_slots[2].fb_play_pos = engine_state.generator_slots[3].fb_play_pos =
            0;
        engine_state.fb_play_reset.store(0, std::memory_order_relaxed);
    }
    const SlotView v = view_of(loaded, out, slot, n);
    const int mode = engine_state.io_command_state.load(std::memory_order_relaxed);
    // The steady modes bypass the stages and leave their flags untouched.
    if (mode == engine::kContinuous || mode == engine::kTimed) {
        run_fixed_tone(g, v, mode == engine::kTimed);
        return;
    }
    int j = 0;
    // Each stage runs only if the one before left room in the block. A wake-up tone that ends at
    // index 100 of 512 leaves the train to begin at 100.
    if (g.wake_active) j = run_wakeup(g, v, j);
    if (j < n && g.train_active) j = run_train(g, v, j);
    if (j < n && g.burst_before_active) j = run_burst(loaded, g, v, j, true);
    if (j < n && g.sine_active && !g.burst_before_active) j = run_sine(g, v, j);
    if (j < n && g.burst_after_active && !g.sine_active) j = run_burst(loaded, g, v, j, false);
    // Nothing stale reaches the instrument after the last generator.
    if (j < n) std::fill(out + j, out + n, 0);
}
