/*
 * Plays the hardware end of an audio stream in software: output buffers drive the instrument model
 * and a loudspeaker model, and what these answer comes back on the inputs some samples later. A
 * host calls prepare(), then begin_stream(), then fill_inputs() and take_outputs() for the
 * buffers, then end_stream(). The two buffer methods meet in ring_, where take_outputs() writes
 * ahead of the place fill_inputs() reads, and that lead makes the loop delay. Settings pass
 * through apply(), which runs while no stream does; changes asked for during a stream are held
 * back. Control calls share a mutex, and the flags and counters they exchange with the buffer
 * methods are atomics.
 */
#include "platform/audio/sim/station.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace audio::sim {
namespace {

using namespace z950;

// The caller's variable is the whole generator state: it moves on by a fixed step with each call,
// so equal seeds give equal sequences.
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Monotonic time, so a change of the system clock can't shorten or stretch a gap measured with it.
std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The top 53 bits scaled by 2^-53 fill a double's mantissa exactly: the result can be 0 but stays
// below 1.
double uniform(std::uint64_t& x) {
    return (splitmix(x) >> 11) * 0x1.0p-53;
}

// Box-Muller transform: two uniform draws make one value of mean 0 and deviation 1. The lower
// bound keeps log() finite when the first draw is 0.
double gauss(std::uint64_t& x) {
    double u = std::max(uniform(x), 1e-300), v = uniform(x);
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
}

// Volts for one step of a 32-bit output sample. The root of 2 turns the RMS rating into the peak
// of a sine, as samples count in peak values.
constexpr double volts_per_sample(double rms_volts) {
    return rms_volts * std::numbers::sqrt2 / kGeneratorScale / 2147483648.0;
}

// A converter reading: 24 bits in the top three bytes.
std::int32_t to_sample(double counts) {
    // Clamped before the cast, because converting a double out of the integer's range is
    // undefined. A count of -1 ends up as 0xFFFFFF00, which is -256 as a sample.
    auto c = static_cast<std::int32_t>(std::clamp(std::nearbyint(counts), -8388608.0, 8388607.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) << 8);
}

}  // namespace

// The same seed, system and number give the same unit again, whatever was drawn before. The order
// of the draws below is part of that result: adding, dropping or moving one changes the units of
// every seed, and with them what the default seed promises for its first 20.
DrawnUnit draw_unit(const UnitSettings& u, int system, int number) {
    std::uint64_t x = u.seed ^ (0xA5A5A5A5ull * static_cast<std::uint64_t>(system + 1)) ^
                      (static_cast<std::uint64_t>(number) << 32);
    splitmix(x);
    // Takes its draws even at a spread of 0, so changing one spread leaves the other values as
    // they were. Limited to three deviations: 6.6 ohm at 2 percent stays within 6.204 and 6.996.
    auto vary = [&](double nominal, double spread) {
        return nominal * (1 + spread / 100 * std::clamp(gauss(x), -3.0, 3.0));
    };
    DrawnUnit d;
    d.number = number;
    SpeakerParams& p = d.params;
    // From here on the values are in SI units: mH, g and mm times 1e-3, cm2 times 1e-4, so an sd
    // of 130 becomes 0.013 m2.
    p.re = vary(u.re, u.spread_re);
    p.le = vary(u.le, u.spread_le) * 1e-3;
    p.l2 = u.l2 * 1e-3;
    p.r2 = u.r2;
    p.fs = vary(u.fs, u.spread_fs);
    p.qms = vary(u.qms, u.spread_qms);
    p.bl = vary(u.bl, u.spread_bl);
    p.mms = vary(u.mms, u.spread_mms) * 1e-3;
    p.sd = u.sd * 1e-4;
    p.xmax = u.xmax * 1e-3;
    p.bl_asymmetry = u.bl_asymmetry;
    p.bl_drop = u.bl_drop;
    p.rub_excursion = u.rub_excursion * 1e-3;
    p.rub_level = u.rub_level;
    p.distance = u.distance;
    // Stiffness and losses are worked out from the free unit first and then held while the mass or
    // the stiffness changes. Adding a mass equal to mms, for example, takes fs from 45 to 31.8 Hz
    // and raises qms from 4.5 to 6.36.
    if (u.added_mass > 0 || u.box_volume > 0) {
        const double w = 2 * std::numbers::pi * p.fs;
        const double stiffness = w * w * p.mms;
        const double losses = w * p.mms / p.qms;
        double k = stiffness;
        // The enclosed air acts as a second spring of stiffness rho c^2 Sd^2 / V, so a smaller box
        // raises fs more. Litres become cubic metres.
        if (u.box_volume > 0)
            k += Loudspeaker::kAirDensity * Loudspeaker::kSoundSpeed * Loudspeaker::kSoundSpeed *
                 p.sd * p.sd / (u.box_volume * 1e-3);
        p.mms += u.added_mass * 1e-3;
        const double wc = std::sqrt(k / p.mms);
        p.fs = wc / (2 * std::numbers::pi);
        p.qms = wc * p.mms / losses;
    }

    if (uniform(x) * 100 < u.defect_rate && u.defects != 0) {
        // Gathers the allowed defects and picks one with equal chance. The default mask allows
        // four, so a draw of 0.6 gives index 2, the open coil. The array needs a place for each
        // bit in the list below.
        unsigned kinds[5];
        int n = 0;
        for (unsigned bit :
             {kDefectPolarity, kDefectRubBuzz, kDefectDistortion, kDefectOpenCoil, kDefectFsShift})
            if (u.defects & bit) kinds[n++] = bit;
        d.defects = kinds[std::min(n - 1, static_cast<int>(uniform(x) * n))];
    }
    // Forced defects come after the draws and use none, so switching them on leaves the unit's
    // other values alone.
    if (u.polarity_reversed) d.defects |= kDefectPolarity;
    if (u.rub_buzz) d.defects |= kDefectRubBuzz;
    p.polarity_reversed = d.defects & kDefectPolarity;
    p.rub_buzz = d.defects & kDefectRubBuzz;
    // With the defaults the asymmetry goes from 0.02 to 0.2 and the drop from 0.10 to 0.7.
    if (d.defects & kDefectDistortion) {
        p.bl_asymmetry = 5 * p.bl_asymmetry + 0.1;
        p.bl_drop = 5 * p.bl_drop + 0.2;
    }
    // Replaces the varied resistance outright. The frequency shift below likewise acts on the
    // final fs, after added mass and box, and leaves qms as it is.
    if (d.defects & kDefectOpenCoil) p.re = kOpenCoilRe;
    if (d.defects & kDefectFsShift) p.fs *= kFsShiftFactor;
    return d;
}

Station::Station(const Settings& s) {
    settings_ = s;
    // Before apply(), which decodes the routing from the instrument's switches.
    instrument_.reset();
    apply(s);
}

// settings() returns the new values at once, but a running stream goes on with active_. The copy
// in pending_ is applied by begin_stream().
void Station::configure(const Settings& s) {
    std::lock_guard lock(mutex_);
    settings_ = s;
    if (streaming()) {
        pending_ = s;
        has_pending_ = true;
    } else {
        apply(s);
    }
}

Settings Station::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> Station::settings_problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

void Station::set_settings_problems(std::vector<std::string> p) {
    std::lock_guard lock(mutex_);
    problems_ = std::move(p);
}

// Runs only while no stream runs.
void Station::apply(const Settings& s) {
    // Applying settings starts the station over: fault counters, presses and tests are counted
    // anew and each system gets its unit 1 again.
    active_ = s;
    init_failures_left_ = s.fault == Fault::init_fails ? s.init_failures : 0;
    start_inputs_.store(s.start_inputs, std::memory_order_relaxed);
    presses_left_.store(s.start_presses, std::memory_order_relaxed);
    press_held_.store(false, std::memory_order_relaxed);
    press_ = Press::ready;
    tests_begun_ = starts_in_test_ = 0;
    link_cut_ = false;
    status_losses_left_ = s.lost_status;
    late_starts_left_ = s.late_starts;
    lost_buffer_.store(false, std::memory_order_relaxed);
    // Noise and ambient bursts have a generator of their own, so the length of a stream has no
    // effect on which units are drawn.
    rng_ = s.systems[0].seed * 0x2545F4914F6CDD1Dull + 7;
    // From dB below 1 V/Pa to volts per pascal: 38.08 gives about 0.0125.
    for (int i = 0; i < kSockets; ++i)
        mic_volts_per_pa_[i] = std::pow(10.0, -s.mic_sensitivity[i] / 20);
    drive_scale_[0] = volts_per_sample(kOutputVolts);
    drive_scale_[1] = volts_per_sample(s.ext_amplifier ? s.ext_amp_vout : kOutputVolts);
    sense_[0] = kSenseResistor;
    sense_[1] = s.ext_amplifier ? s.ext_amp_rs : kSenseResistor;
    // In converter counts, since the noise is added after the channel's gain; -110 dB is 3.16e-6
    // of full scale.
    noise_rms_ = std::pow(10.0, s.noise_floor / 20) * kFullScale24;
    // Must come before the units are designed, because design_unit() takes the sense resistor of
    // the output routed now.
    update_routing();
    for (int i = 0; i < kSystems; ++i) {
        drawn_[i] = draw_unit(s.systems[i], i, 1);
        noisy_runs_left_[i] = s.systems[i].ambient_runs;
        unit_number_[i].store(1, std::memory_order_relaxed);
        design_unit(i);
    }
    next_unit_requests_.store(0, std::memory_order_relaxed);
    driven_outside_test_ = {};
}

// The unit sees the sense resistor and the fixture wiring in series, such as 0.05 + 1.0 = 1.05 ohm
// on an external amplifier. designed_rs_ keeps the sense resistor alone, for update_routing() to
// compare.
void Station::design_unit(int system) {
    int output = routing_.output_b ? 1 : 0;
    designed_rs_[system] = sense_[output];
    const double rs = designed_rs_[system] + active_.fixture_resistance;
    // A model already designed for these values is only brought to rest.
    if (speakers_[system].designed_for(drawn_[system].params, rs, rate_))
        speakers_[system].reset();
    else
        speakers_[system].design(drawn_[system].params, rs, rate_);
}

// The number is published last, once the new unit is drawn and designed.
void Station::replace_unit(int system) {
    int n = unit_number_[system].load(std::memory_order_relaxed) + 1;
    drawn_[system] = draw_unit(active_.systems[system], system, n);
    design_unit(system);
    unit_number_[system].store(n, std::memory_order_release);
}

void Station::set_start_inputs(unsigned pressed) {
    start_inputs_.store(pressed & 0xF, std::memory_order_relaxed);
}

unsigned Station::start_inputs() const {
    return start_inputs_.load(std::memory_order_relaxed);
}

int Station::start_presses_left() const {
    return presses_left_.load(std::memory_order_relaxed);
}

bool Station::start_press_held() const {
    return press_held_.load(std::memory_order_relaxed);
}

// Cycles through ready, held, testing, gap and back to ready. A press is held until the measuring
// line rises, and the gap starts when it falls. The checks for the end of the gap and for the next
// press follow in the same call, so a gap of 0 needs no extra step.
void Station::press_step(const Instrument::Step& st) {
    if (press_ == Press::held && st.measuring_line_rose) {
        press_ = Press::testing;
        press_held_.store(false, std::memory_order_relaxed);
    } else if (press_ == Press::testing && st.measuring_line_fell) {
        press_ = Press::gap;
        // Real time rather than samples, so fast pacing doesn't shorten the gap. Widened first: as
        // an int the product would overflow above 2147 ms.
        gap_end_ns_ = steady_ns() + std::int64_t{active_.start_press_gap} * 1000000;
    }
    if (press_ == Press::gap && steady_ns() >= gap_end_ns_) press_ = Press::ready;
    if (press_ == Press::ready && !instrument_.bits()[kMeasuringLine] &&
        presses_left_.load(std::memory_order_relaxed) > 0) {
        presses_left_.fetch_sub(1, std::memory_order_relaxed);
        press_ = Press::held;
        press_held_.store(true, std::memory_order_relaxed);
    }
}

// During a stream the request is left as a bit for take_outputs(), which owns the units then;
// repeated requests for one system before the next buffer merge into one.
void Station::next_unit(int system) {
    if (system < 0 || system >= kSystems) return;
    std::lock_guard lock(mutex_);
    if (streaming())
        next_unit_requests_.fetch_or(1u << system, std::memory_order_acq_rel);
    else
        replace_unit(system);
}

int Station::unit_number(int system) const {
    return unit_number_[system].load(std::memory_order_acquire);
}

std::array<bool, kSwitchBits> Station::switch_bits() const {
    return instrument_.published_bits();
}

// Decoded afresh from the published switches, as routing_ belongs to the stream. It uses the
// latest settings, which a running stream may not have applied yet.
Routing Station::routing() const {
    Settings s = settings();
    return decode_routing(switch_bits(), s.model, s.swap_inputs);
}

// Call after any change of the switches, the settings or the sense resistors: the buffer loop
// relies on routing_ and gain_ without decoding anything itself.
void Station::update_routing() {
    const Settings& s = active_;
    routing_ = decode_routing(instrument_.bits(), s.model, s.swap_inputs);
    // A channel reads the level ratio volts / full scale of its range code;
    // the instrument's gain error is what the program's factor takes out,
    // and inputs 1, 3 and 4 come inverted.
    for (int ch = 0; ch < kChannels; ++ch) {
        int code = routing_.range_code[ch];
        // Without a range the gain is 0 and the channel carries just the noise floor.
        if (code == 0) {
            gain_[ch] = 0;
            continue;
        }
        // The switches of a code reach the nominal full scale only within the
        // factor (channel C's codes 4/5, 6/7 and 8/9 even share one setting).
        double full = kRangeFullScale[code] * range_factor(ch, code, s.model);
        double sign = ch == kChannelC ? 1 : -1;
        // Counts per volt: the larger the full scale of the range, the fewer counts a volt gives.
        gain_[ch] = sign * kFullScale24 / (kLevelFactor * level_k(ch, s.model) * kCrest * full);
    }
    // A unit designed for the other amplifier's sense resistor is redone.
    int sys = routing_.system;
    // Checks the selected system alone; another one is dealt with when it gets selected or a
    // stream starts.
    if (designed_rs_[sys] != sense_[routing_.output_b ? 1 : 0]) design_unit(sys);
}

// Uses up one failure per call: with 10 set, ten calls return true and the eleventh false.
bool Station::take_init_failure() {
    std::lock_guard lock(mutex_);
    if (init_failures_left_ <= 0) return false;
    --init_failures_left_;
    return true;
}

// Round trip in samples from an output to the input that answers it. With the defaults at 96 kHz
// and 256-sample buffers the sum is 512 + 32 + 32 + 50 = 626. A rate outside the table takes the
// 48 kHz entry.
int Station::loop_delay(const Settings& s, double rate, int buffer_size) {
    int r = std::max(0, rate_index(rate));
    int d = 2 * buffer_size + s.input_latency + s.output_latency + s.converter_delay[r];
    // Nothing can come back before the next buffer, and the unit model
    // needs its own delay inside the loop.
    return std::max(d, buffer_size + Loudspeaker::kDelay);
}

// Needed before begin_stream(), which sizes the delay and the ring from these values, and before
// record_outputs(), which sizes its frames by the output count.
void Station::prepare(double rate, int buffer_size, int outputs) {
    rate_ = rate;
    buffer_size_ = buffer_size;
    outputs_ = outputs;
}

void Station::begin_stream() {
    {
        std::lock_guard lock(mutex_);
        if (has_pending_) {
            has_pending_ = false;
            apply(pending_);
        }
        // Set under the lock, so configure() and next_unit() either finish their change before
        // this point or see the stream and queue it. The units can then be replaced below without
        // the lock.
        streaming_.store(true, std::memory_order_release);
    }
    // The unit measured outside a test has been taken out; the next one is in.
    for (int i = 0; i < kSystems; ++i)
        if (driven_outside_test_[i] && active_.systems[i].next_unit_per_measurement)
            replace_unit(i);
    driven_outside_test_ = {};
    instrument_.lines_stopped();
    late_start_ = late_starts_left_ > 0;
    if (late_start_) --late_starts_left_;
    buffer_limit_ = -1;
    if (active_.fault == Fault::stalls) buffer_limit_ = active_.stall_after;
    if (active_.fault == Fault::cut) {
        // take_outputs() zeroes starts_in_test_ when the measuring line rises, so the start that
        // raised it isn't counted. With cut_test 1 and cut_start 1 the next start is cut after
        // cut_after buffers, and later starts get a limit of 0 until settings are applied again.
        if (tests_begun_ > 0) ++starts_in_test_;
        if (!link_cut_ && tests_begun_ == active_.cut_test &&
            starts_in_test_ == active_.cut_start) {
            link_cut_ = true;
            buffer_limit_ = active_.cut_after;
        } else if (link_cut_) {
            buffer_limit_ = 0;
        }
    }
    delay_ = loop_delay(active_, rate_, buffer_size_);
    // A power of two, so that a mask can wrap the positions. It must hold the delay and two
    // buffers, or writes would run over samples not yet read: a delay of 626 with 256-sample
    // buffers needs 1139 and gets 2048.
    std::int64_t size = 1;
    while (size < delay_ + 2 * buffer_size_ + 1) size *= 2;
    if (static_cast<std::int64_t>(ring_.size()) != size * kInterfaceChannels)
        ring_.assign(static_cast<std::size_t>(size * kInterfaceChannels), 0);
    else
        std::fill(ring_.begin(), ring_.end(), 0);
    ring_mask_ = size - 1;

    // Each unit starts at rest, designed for the rate of this stream.
    update_routing();
    for (int i = 0; i < kSystems; ++i) {
        design_unit(i);
        bursts_[i] = Burst{};
        // A negative wait makes ambient() draw a new pause before the first burst.
        bursts_[i].wait = -1;
        noisy_run_[i] = false;
    }
    position_ = 0;
    write_ = 0;

    // The inputs of the first buffers carry the quiet station.
    std::int64_t quiet = delay_ - Loudspeaker::kDelay;
    // Runs the station on silent outputs until write_ leads position_ by the loop delay less the
    // unit model's own delay. The model adds the rest, so output sample j is answered at input
    // sample j + delay_. With a count of 0 the pointer is never read.
    std::array<const std::int32_t*, 1> none{nullptr};
    while (write_ < quiet) {
        int n = static_cast<int>(std::min<std::int64_t>(quiet - write_, buffer_size_));
        take_outputs(none.data(), 0, n);
    }
    // The silent run above also passes through the recorder, so the count restarts here and a
    // recording begins with the host's first sample.
    recorded_frames_ = 0;
}

// To be called after the last buffer: from here on configure() and next_unit() change the station
// directly.
void Station::end_stream() {
    streaming_.store(false, std::memory_order_release);
}

double Station::noise() {
    // Four 16-bit uniforms of one draw: close enough to Gaussian for a
    // noise floor, and cheap.
    std::uint64_t r = splitmix(rng_);
    // Four uniforms of 0 to 1 sum to a mean of 2 and a variance of 1/3; subtracting 2 and
    // multiplying by the root of 3 gives unit RMS. Peaks stay within about 3.46.
    double sum = double(r & 0xFFFF) + double((r >> 16) & 0xFFFF) + double((r >> 32) & 0xFFFF) +
                 double(r >> 48);
    return (sum / 65536.0 - 2) * 1.7320508075688772;
}

// Sound pressure in Pa for one sample, relative to 20 uPa: 70 dB SPL is about 0.063 Pa RMS. A
// noisy run takes the place of the bursts.
double Station::ambient(int system) {
    const UnitSettings& u = active_.systems[system];
    if (noisy_run_[system]) return 20e-6 * std::pow(10.0, u.ambient_level / 20) * noise();
    if (u.ambient_rate <= 0) return 0;
    Burst& b = bursts_[system];
    if (b.wait < 0) {
        // Exponentially distributed pauses, as for events independent of each other. At 6 bursts a
        // minute and 96 kHz the mean is 960000 samples, or 10 s. The bound inside the logarithm
        // limits a pause to about 28 times the mean.
        double mean = 60 * rate_ / u.ambient_rate;
        b.wait = static_cast<std::int64_t>(-mean * std::log(std::max(uniform(rng_), 1e-12)));
        b.left = static_cast<std::int64_t>(u.ambient_ms * 1e-3 * rate_);
        b.level = 20e-6 * std::pow(10.0, u.ambient_level / 20);
    }
    if (b.wait > 0) {
        --b.wait;
        return 0;
    }
    // The last sample of a burst sets the wait negative, so the next call draws a new pause and
    // length.
    if (--b.left <= 0) b.wait = -1;
    return b.level * noise();
}

void Station::fill_inputs(std::int32_t* const* inputs, int count, int n) {
    std::int64_t size = ring_mask_ + 1;
    for (int ch = 0; ch < count; ++ch) {
        std::int32_t* dst = inputs[ch];
        // A channel the host left out is skipped here, but its ring row is still cleared below.
        if (!dst) continue;
        if (ch >= kInterfaceChannels) {
            std::fill(dst, dst + n, 0);
            continue;
        }
        std::int32_t* row = ring_.data() + ch * size;
        for (int j = 0; j < n; ++j) dst[j] = row[(position_ + j) & ring_mask_];
    }
    // Samples are cleared once read. Status words are written just where one occurs, so an old one
    // would otherwise return when the ring wraps.
    for (int ch = 0; ch < kInterfaceChannels; ++ch) {
        std::int32_t* row = ring_.data() + ch * size;
        for (int j = 0; j < n; ++j) row[(position_ + j) & ring_mask_] = 0;
    }
    // Replaces the simulated input where an injection overlaps this buffer; positions count from
    // the start of the stream. With 100 samples at 1000, the buffer 768 to 1023 takes the first 24
    // and the next one the other 76.
    for (const Injection& inj : injections_) {
        if (inj.input >= count || !inputs[inj.input]) continue;
        std::int64_t from = std::max(inj.position, position_);
        std::int64_t to =
            std::min(inj.position + static_cast<std::int64_t>(inj.samples.size()), position_ + n);
        for (std::int64_t p = from; p < to; ++p)
            inputs[inj.input][p - position_] = inj.samples[p - inj.position];
    }
    position_ += n;
}

void Station::take_outputs(const std::int32_t* const* outputs, int count, int n) {
    // Read and cleared in one step, so a request arriving meanwhile is kept for the next buffer.
    unsigned requests = next_unit_requests_.exchange(0, std::memory_order_acq_rel);
    for (int i = 0; i < kSystems; ++i)
        if (requests & (1u << i)) replace_unit(i);

    const Settings& s = active_;
    auto line = [&](int ch) { return ch < count ? outputs[ch] : nullptr; };
    const std::int32_t *out_a = line(0), *out_b = line(1), *data = line(kDataLine),
                       *mode = line(kModeLine);
    const unsigned held = start_inputs_.load(std::memory_order_relaxed);
    int reply = s.fault == Fault::no_status ? -1 : s.status_delay;
    std::int64_t size = ring_mask_ + 1;
    std::int32_t* status_row = ring_.data() + kStatusLine * size;

    for (int j = 0; j < n; ++j) {
        std::uint32_t w5 = data ? static_cast<std::uint32_t>(data[j]) : 0;
        std::uint32_t w6 = mode ? static_cast<std::uint32_t>(mode[j]) : 0;
        // An idle instrument with both lines at zero isn't stepped, and press_step() doesn't run
        // either: a press that is due waits until there is something to step.
        if (w5 || w6 || !instrument_.idle()) {
            unsigned pressed = held | (press_ == Press::held ? 1u : 0u);
            Instrument::Step st = instrument_.step(w5, w6, pressed, s.ext_amplifier, reply);
            // The routing comes first, because replacing the unit goes by the system and output it
            // selects.
            if (st.bits_changed) update_routing();
            if (st.measuring_line_fell) replace_unit(routing_.system);
            if (st.measuring_line_rose) {
                ++tests_begun_;
                starts_in_test_ = 0;
            }
            press_step(st);
            if (st.status && status_losses_left_ > 0) {
                --status_losses_left_;
                lost_buffer_.store(true, std::memory_order_release);
            } else if (st.status) {
                // Written ahead by the unit model's delay, since the audio answer leaves the model
                // that much later. Both then reach the host delay_ samples after the output that
                // caused them.
                status_row[(write_ + Loudspeaker::kDelay) & ring_mask_] =
                    static_cast<std::int32_t>(st.status);
            }
        }

        // Looked up for each sample, as the step above can switch the output or the system in the
        // middle of a buffer.
        int out = routing_.output_b ? 1 : 0;
        const std::int32_t* drive = out ? out_b : out_a;
        double v = drive ? drive[j] * drive_scale_[out] : 0;
        int sys = routing_.system;
        // A stream that drives the unit is a measurement.
        if (v != 0 && !instrument_.bits()[kMeasuringLine]) driven_outside_test_[sys] = true;
        // One noisy run is used up at the first driven sample; begin_stream() clears the mark, so
        // a stream counts once however long it drives the unit.
        if (v != 0 && !noisy_run_[sys] && noisy_runs_left_[sys] > 0) {
            noisy_run_[sys] = true;
            --noisy_runs_left_[sys];
        }
        Loudspeaker::Sample u = speakers_[sys].step(v);
        double room = ambient(sys);
        double pressure = u.pressure + room;

        std::array<double, kChannels> volts{};
        for (int ch : {kChannelA, kChannelB, kChannelD}) {
            int socket = routing_.socket[ch];
            Socket kind = s.wiring[socket];
            volts[ch] = kind == Socket::mic       ? pressure * mic_volts_per_pa_[socket]
                        : kind == Socket::room    ? room * mic_volts_per_pa_[socket]
                        : kind == Socket::voltage ? u.voltage
                                                  : 0;
        }
        // Channel C reads the current as the voltage across the sense resistor: 1 A through 0.05
        // ohm gives 0.05 V.
        volts[kChannelC] = u.current * sense_[out];
        for (int ch = 0; ch < kChannels; ++ch) {
            ring_[kChannelInput[ch] * size + (write_ & ring_mask_)] =
                to_sample(volts[ch] * gain_[ch] + noise_rms_ * noise());
        }
        ++write_;

        // Stores whole frames, one sample per output side by side, and stops when the space
        // reserved by record_outputs() is full.
        if (recorded_frames_ < record_frames_) {
            std::int32_t* frame = recording_.data() + recorded_frames_ * outputs_;
            for (int ch = 0; ch < outputs_; ++ch) frame[ch] = line(ch) ? line(ch)[j] : 0;
            ++recorded_frames_;
        }
    }
}

// Refused during a stream, which writes to this memory. The space is reserved here, so recording
// allocates nothing in the buffer loop. A later stream start records over what is there.
bool Station::record_outputs(std::size_t frames) {
    if (streaming()) return false;
    record_frames_ = frames;
    recorded_frames_ = 0;
    recording_.assign(frames * static_cast<std::size_t>(std::max(outputs_, 1)), 0);
    return true;
}

// Picks one output out of the frames. The stride is the current outputs_, so read the recording
// before prepare() sets another count.
std::vector<std::int32_t> Station::recorded(int output) const {
    std::vector<std::int32_t> r;
    if (output < 0 || output >= outputs_) return r;
    r.reserve(recorded_frames_);
    for (std::size_t f = 0; f < recorded_frames_; ++f)
        r.push_back(recording_[f * outputs_ + output]);
    return r;
}

// The injection stays for later streams too, until clear_injections(). Where two overlap, the one
// added last wins.
bool Station::inject_input(int input, std::int64_t position, std::vector<std::int32_t> samples) {
    if (streaming()) return false;
    injections_.push_back({input, position, std::move(samples)});
    return true;
}

bool Station::clear_injections() {
    if (streaming()) return false;
    injections_.clear();
    return true;
}

namespace {
// A static inside a function is built at its first use, so callers don't depend on the
// initialisation order of other globals.
std::unique_ptr<Station>& station_ptr() {
    static std::unique_ptr<Station> s;
    return s;
}
PanelOpener g_panel_opener = nullptr;
}  // namespace

// Created on the first call with the settings file as it is then; the lines that couldn't be used
// are kept for settings_problems().
Station& station() {
    auto& s = station_ptr();
    if (!s) {
        std::vector<std::string> problems;
        s = std::make_unique<Station>(read_settings_file(&problems));
        s->set_settings_problems(std::move(problems));
    }
    return *s;
}

// References obtained from station() are invalid after this. The next call of station() reads the
// settings file again.
void reset_station() {
    station_ptr().reset();
}

void set_panel_opener(PanelOpener opener) {
    g_panel_opener = opener;
}
PanelOpener panel_opener() {
    return g_panel_opener;
}

}  // namespace audio::sim
