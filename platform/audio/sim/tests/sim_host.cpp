/*
 * Plays prepared samples through the simulated driver and records what comes back. The driver
 * calls plain functions, which find the current host through one global pointer and hand every
 * buffer half to its on_buffer hook; run installs that hook for one stream and removes it after
 * the stop. The helpers below build blocks of control words and send them with transfer, a whole
 * stream per block, so their order is the order of the streams. The station folder with its driver
 * list must exist before the driver is loaded.
 */
#include "sim_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/audio/sim/driver.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/paths.h"
#include "platform/sys/testing/eventually.h"

namespace simtest {
namespace {

// Only one host may be alive at a time, as a second would take over the first one's callbacks.
SimHost* g_host = nullptr;

void on_switch(int half, bool) {
    if (g_host && g_host->on_buffer) g_host->on_buffer(half, false);
}

audio::TimeInfo* on_switch_time(audio::TimeInfo*, int half, bool) {
    if (g_host && g_host->on_buffer) g_host->on_buffer(half, true);
    return nullptr;
}

// Says yes to time info alone, whether asked directly or through kSelectorSupported; other
// questions get 0.
long on_message(long selector, long value, void*, double*) {
    if (selector == audio::kSelectorSupported) return value == audio::kSupportsTimeInfo ? 1 : 0;
    return selector == audio::kSupportsTimeInfo ? 1 : 0;
}

}  // namespace

audio::sim::Settings quiet_settings() {
    audio::sim::Settings s;
    s.pacing = audio::sim::Pacing::fast;
    s.noise_floor = -200;
    for (auto& u : s.systems) {
        u.spread_re = u.spread_le = u.spread_fs = u.spread_qms = u.spread_bl = u.spread_mms = 0;
        u.defect_rate = 0;
        u.bl_asymmetry = u.bl_drop = 0;
    }
    return s;
}

StationDir::StationDir() {
    audio::register_sim_backend();
    dir.make_station();
    // The temporary stream closes at the end of this statement, so the list is on disk before a
    // driver is looked up.
    std::ofstream(dir / "drivers.txt") << "# test station\r\n"
                                       << audio::kInstrumentDriverName << " = sim\r\n";
    audio::sim::reset_station();
}

StationDir::~StationDir() {
    // The driver goes before the station is reset, so that no open driver works on a station being
    // cleared.
    audio::remove_current_driver();
    audio::sim::reset_station();
}

void open_driver(const audio::sim::Settings& s) {
    audio::sim::station().configure(s);
    EXPECT_TRUE(audio::load_driver(audio::kInstrumentDriverName));
    audio::DriverInfo info;
    EXPECT_EQ(audio::init(&info), audio::Result::ok);
}

// The member dir_ is built before this body runs, so the driver list is already there for
// open_driver.
SimHost::SimHost(const audio::sim::Settings& s, int buffer_size) {
    g_host = this;
    open_driver(s);
    int pref = 0;
    audio::get_buffer_size(nullptr, nullptr, &pref, nullptr);
    n_ = buffer_size > 0 ? buffer_size : pref;
    infos = six_and_six();
    // Static, so the table outlives the constructor however long the driver keeps the pointer.
    static const audio::Callbacks callbacks{on_switch, nullptr, on_message, on_switch_time};
    EXPECT_EQ(audio::create_buffers(infos.data(), static_cast<int>(infos.size()), n_, &callbacks),
              audio::Result::ok);
}

SimHost::~SimHost() {
    audio::remove_current_driver();
    g_host = nullptr;
}

double SimHost::rate() const {
    double r = 0;
    audio::get_sample_rate(&r);
    return r;
}

std::vector<Samples> SimHost::run(const std::vector<Samples>& outputs, std::size_t frames,
                                  const std::function<bool(const std::vector<Samples>&)>& done) {
    std::vector<Samples> in(6);
    for (auto& ch : in) ch.reserve(frames);
    std::atomic<bool> finished{false};
    std::size_t played = 0;
    // The hook holds references to locals of run, so it must be cleared before run returns, and
    // only after the stop.
    on_buffer = [&](int half, bool) {
        for (int ch = 0; ch < 6; ++ch) {
            // Silence once done, so that no old half plays again before the stop.
            auto* dst = static_cast<std::int32_t*>(infos[6 + ch].buffers[half]);
            for (int j = 0; j < n_; ++j) {
                std::size_t p = played + j;
                dst[j] =
                    !finished && ch < static_cast<int>(outputs.size()) && p < outputs[ch].size()
                        ? outputs[ch][p]
                        : 0;
            }
            if (finished) continue;
            auto* src = static_cast<const std::int32_t*>(infos[ch].buffers[half]);
            // The last buffer is cut to length: 300 frames in buffers of 128 take 128, 128 and 44
            // samples.
            for (int j = 0; j < n_ && in[ch].size() < frames; ++j) in[ch].push_back(src[j]);
        }
        if (finished) return;
        // Advanced once per buffer after all six channels, which therefore share one time base.
        played += n_;
        if (in[0].size() >= frames || (done && done(in))) finished = true;
    };
    EXPECT_EQ(audio::start(), audio::Result::ok);
    EXPECT_TRUE(wait_for([&] { return finished.load(); }));
    audio::stop();
    on_buffer = nullptr;
    return in;
}

bool wait_for(const std::function<bool()>& ready) {
    return sys::testing::eventually(ready, 10000);
}

Samples tone(double f, double volts, double rate, std::size_t frames) {
    // Peak value in 32-bit steps. The volts must keep it below 2^31, because the cast below does
    // not clamp.
    double amp = volts / z950::kOutputVolts * z950::kGeneratorScale * 2147483647.0;
    Samples s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<std::int32_t>(amp * std::sin(2 * std::numbers::pi * f * i / rate));
    return s;
}

WordTable word_table(std::array<int, z950::kChannels> codes, int model) {
    using namespace z950;
    WordTable t{};
    for (int i = 0; i < kSwitchBits; ++i) t[i] = kWordOff;
    for (int ch = 0; ch < kChannels; ++ch) {
        RangeBits b = range_bits(ch, codes[ch], model);
        const ChannelBits& cb = kChannelBits[ch];
        t[cb.p] = b.p ? kWordOn : kWordOff;
        // A negative q marks a channel without that switch.
        if (cb.q >= 0) t[cb.q] = b.q ? kWordOn : kWordOff;
        // Lowest bit first: r = 5 turns on words r0 and r0 + 2.
        for (int i = 0; i < 8; ++i) t[cb.r0 + i] = (b.r >> i) & 1 ? kWordOn : kWordOff;
    }
    return t;
}

Samples transfer(SimHost& host, Samples data, Samples mode, std::size_t frames) {
    std::vector<Samples> out(6);
    out[z950::kDataLine] = std::move(data);
    out[z950::kModeLine] = std::move(mode);
    return host.run(out, frames)[z950::kStatusLine];
}

// Gives gate_zeros + count + 1 samples; with 128 zeros the first word opens the second buffer of
// 128.
Samples block(const WordTable& t, int first, int count, int gate_zeros) {
    Samples s(gate_zeros, 0);
    for (int i = 0; i < count; ++i) s.push_back(static_cast<std::int32_t>(t[first + i]));
    s.push_back(static_cast<std::int32_t>(z950::kEndOfBlock));
    return s;
}

Samples word(std::uint32_t w, int at) {
    Samples s(at + 1, 0);
    s[at] = static_cast<std::int32_t>(w);
    return s;
}

void send_data_block(SimHost& host, const WordTable& t) {
    int n = host.buffer_size();
    // Two buffers are played, so the words and the end mark must fit into the second one.
    transfer(host, block(t, 0, z950::kDataBlockWords, n), {}, 2 * n);
}

void write_instrument_outputs(SimHost& host, const WordTable& t) {
    using namespace z950;
    int n = host.buffer_size();
    // The order matters: enable, mode line on, the block, mode line off, disable.
    transfer(host, word(kI2cEnableBegin, n), {}, 2 * n);
    transfer(host, {}, word(kWordOn, 0), 2 * n);
    transfer(host, block(t, kIoBlockFirst, kIoBlockWords, n), {}, 2 * n);
    transfer(host, {}, word(kWordOff, 0), 2 * n);
    transfer(host, word(kI2cEnableEnd, n), {}, 2 * n);
}

double amplitude(const Samples& s, double f, double rate, std::size_t from, std::size_t to) {
    // Fit a sin + b cos + c; the normal equations of three unknowns.
    double m[3][4] = {};
    for (std::size_t i = from; i < to; ++i) {
        double w = 2 * std::numbers::pi * f * i / rate;
        double x[3] = {std::sin(w), std::cos(w), 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += x[r] * x[c];
            m[r][3] += x[r] * s[i];
        }
    }
    // Gauss-Jordan elimination without pivoting, so the range must be long enough for sine, cosine
    // and constant to be independent.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (r != c) {
                double k = m[r][c] / m[c][c];
                for (int j = 0; j < 4; ++j) m[r][j] -= k * m[c][j];
            }
    // The constant c is not returned, but fitting it keeps an offset out of a and b.
    double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1];
    return std::hypot(a, b);
}

}  // namespace simtest
