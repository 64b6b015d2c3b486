// The "jack" backend. The client is activated with the buffers and stays
// connected; start and stop only open and close the gate in the process
// callback, since the engine starts and stops the stream for every transfer.
// Each JACK period runs the host's callback once per buffer half it holds.

#include "platform/audio/jack/driver.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/driver.h"
#include "platform/audio/driver_list.h"
#include "platform/audio/jack/convert.h"
#include "platform/audio/jack/settings.h"

namespace audio {
namespace {

using jack::kChannels;

template <size_t N>
void copy_text(std::array<char, N>& dst, std::string_view src) {
    dst.fill('\0');
    std::memcpy(dst.data(), src.data(), std::min(src.size(), N - 1));
}

thread_local bool t_in_process = false;

class JackDriver final : public Driver {
  public:
    explicit JackDriver(std::string_view name) : name_(name) {}
    ~JackDriver() override { exit(); }

    Result init(DriverInfo& info) override {
        exit();
        copy_text(info.name, name_);
        info.version = 1;
        std::vector<std::string> problems, port_problems;
        settings_ = jack::read_settings_file(&problems, &port_problems);
        error_ = problems.empty() ? std::string()
                                  : std::string(jack::kSettingsFile) + " " + problems.front();
        copy_text(info.error_message, error_);
        // A port line skipped would connect another channel in its place:
        // the station would measure the wrong signal.
        std::string failure = port_problems.empty()
                                  ? open_client()
                                  : std::string(jack::kSettingsFile) + " " + port_problems.front();
        if (!failure.empty()) {
            error_ = failure;
            copy_text(info.error_message, failure);
            exit();
            return Result::hw_malfunction;
        }
        return Result::ok;
    }

    void exit() override {
        dispose_buffers();
        if (client_) jack_client_close(client_);
        client_ = nullptr;
    }

    Result get_channels(int& inputs, int& outputs) override {
        inputs = outputs = kChannels;
        return Result::ok;
    }

    Result get_buffer_size(int& min, int& max, int& preferred, int& granularity) override {
        if (broken()) return Result::hw_malfunction;
        int period = static_cast<int>(jack_get_buffer_size(client_));
        preferred = max = period;
        // Any power of two that divides the period: the callback then runs
        // several halves per period.
        bool power = period > 0 && (period & (period - 1)) == 0;
        min = power ? std::min(kMinBuffer, period) : period;
        granularity = power ? -1 : 0;
        return Result::ok;
    }

    // The server runs at one rate; only that one is taken.
    Result can_sample_rate(double rate) override {
        if (broken()) return Result::hw_malfunction;
        if (rate == server_rate()) return Result::ok;
        error_ = "The JACK server runs at " + std::to_string(jack_get_sample_rate(client_)) +
                 " Hz, not at " + std::to_string(static_cast<long>(rate)) + " Hz.";
        return Result::invalid_parameter;
    }

    Result get_sample_rate(double& rate) override {
        if (broken()) return Result::hw_malfunction;
        rate = server_rate();
        return Result::ok;
    }

    Result set_sample_rate(double rate) override { return can_sample_rate(rate); }

    // The outputs are taken as the callback returns; nothing to gain.
    Result output_ready() override { return Result::not_present; }

    Result create_buffers(BufferInfo* infos, int count, int size, const Callbacks& cb) override {
        if (broken()) return Result::hw_malfunction;
        int period = static_cast<int>(jack_get_buffer_size(client_));
        if (size <= 0 || period % size != 0) {
            error_ = "The JACK period of " + std::to_string(period) +
                     " frames is no multiple of the buffer size " + std::to_string(size) + ".";
            return Result::invalid_parameter;
        }
        if (!cb.buffer_switch && !cb.buffer_switch_time_info) return Result::invalid_parameter;
        std::array<bool, 2 * kChannels> taken{};
        for (int i = 0; i < count; ++i) {
            const BufferInfo& b = infos[i];
            if (b.channel < 0 || b.channel >= kChannels) return Result::invalid_parameter;
            auto slot = static_cast<size_t>(b.is_input ? b.channel : kChannels + b.channel);
            if (taken[slot]) return Result::invalid_parameter;
            taken[slot] = true;
        }
        bool time_info = cb.buffer_switch_time_info && cb.message &&
                         cb.message(kSelectorSupported, kSupportsTimeInfo, nullptr, nullptr) == 1 &&
                         cb.message(kSupportsTimeInfo, 0, nullptr, nullptr) == 1;
        if (!time_info && !cb.buffer_switch) return Result::invalid_parameter;

        dispose_buffers();
        size_ = size;
        callbacks_ = cb;
        time_info_ = time_info;
        resync_ =
            cb.message && cb.message(kSelectorSupported, kResyncRequest, nullptr, nullptr) == 1;
        created_ = taken;
        storage_.assign(static_cast<size_t>(count) * 2 * static_cast<size_t>(size), 0);
        for (auto& h : in_) h.fill(nullptr);
        for (auto& h : out_) h.fill(nullptr);
        for (int i = 0; i < count; ++i) {
            BufferInfo& b = infos[i];
            for (int h = 0; h < 2; ++h) {
                std::int32_t* half = storage_.data() + (2 * i + h) * size;
                b.buffers[h] = half;
                (b.is_input ? in_[h] : out_[h])[static_cast<size_t>(b.channel)] = half;
            }
        }
        period_.store(period);
        if (jack_activate(client_) != 0) {
            error_ = "The JACK client could not be activated.";
            return Result::hw_malfunction;
        }
        active_ = true;
        for (int ch = 0; ch < kChannels; ++ch) {
            auto c = static_cast<size_t>(ch);
            if (created_[c] && !connect(settings_.capture[c], jack_port_name(in_ports_[c])))
                error_ = "JACK port \"" + settings_.capture[c] + "\" could not be connected.";
            else if (created_[kChannels + c] &&
                     !connect(jack_port_name(out_ports_[c]), settings_.playback[c]))
                error_ = "JACK port \"" + settings_.playback[c] + "\" could not be connected.";
            else
                continue;
            dispose_buffers();
            return Result::hw_malfunction;
        }
        own_latency_[0].store(own_latency(JackCaptureLatency));
        own_latency_[1].store(own_latency(JackPlaybackLatency));
        host_message_.store(callbacks_.message);
        return Result::ok;
    }

    void dispose_buffers() override {
        if (!active_) return;
        stop();
        host_message_.store(nullptr);
        resync_message_.store(nullptr);
        // A notice that took a callback before it was cleared reaches the
        // host before the host may let go.
        while (notifying_.load() != 0) std::this_thread::yield();
        // A client the server has dropped is only closed.
        if (!gone_.load(std::memory_order_acquire)) jack_deactivate(client_);
        active_ = false;
        storage_.clear();
        created_ = {};
    }

    Result get_channel_info(ChannelInfo& info) override {
        if (info.channel < 0 || info.channel >= kChannels) return Result::invalid_parameter;
        auto c = static_cast<size_t>(info.channel);
        info.active = active_ && created_[info.is_input ? c : kChannels + c];
        info.group = 0;
        info.type = SampleType::int32_lsb;
        copy_text(info.name, info.is_input ? settings_.capture[c] : settings_.playback[c]);
        return Result::ok;
    }

    // The largest latency among the connected ports, as the server reports
    // their ranges: capture latency of the capture ports, playback latency of
    // the playback ports.
    Result get_latencies(int& input, int& output) override {
        if (broken()) return Result::hw_malfunction;
        input = output = 0;
        for (int ch = 0; ch < kChannels; ++ch) {
            auto c = static_cast<size_t>(ch);
            jack_port_t* cap = jack_port_by_name(client_, settings_.capture[c].c_str());
            jack_port_t* play = jack_port_by_name(client_, settings_.playback[c].c_str());
            if (!cap || !play) return Result::hw_malfunction;
            jack_latency_range_t r{};
            jack_port_get_latency_range(cap, JackCaptureLatency, &r);
            input = std::max(input, static_cast<int>(r.max));
            jack_port_get_latency_range(play, JackPlaybackLatency, &r);
            output = std::max(output, static_cast<int>(r.max));
        }
        return Result::ok;
    }

    Result get_sample_position(std::int64_t& position, std::int64_t& system_time_ns) override {
        return clock_.read(position, system_time_ns);
    }

    Result start() override {
        if (!active_) return Result::invalid_mode;
        if (broken_.load(std::memory_order_acquire)) {
            error_ = gone_.load() ? "The JACK server has gone." : "The JACK period has changed.";
            return Result::hw_malfunction;
        }
        if (running_.load(std::memory_order_acquire)) return Result::ok;
        half_ = 0;
        first_cycle_ = true;
        clock_.restart();
        running_.store(true);
        if (resync_) resync_message_.store(callbacks_.message);
        return Result::ok;
    }

    // After stop returns no callback runs. The process callback marks itself
    // busy before it reads the gate, so one of the two sees the other.
    void stop() override {
        if (t_in_process) return;
        if (running_.load()) stopped_at_ns_.store(now_ns());
        running_.store(false);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (busy_.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    bool stops_synchronously() const override { return true; }

    Result control_panel() override { return Result::not_present; }

    std::string error_text() const override { return error_; }

  private:
    static constexpr int kMinBuffer = 32;

    double server_rate() const { return static_cast<double>(jack_get_sample_rate(client_)); }
    bool broken() const { return !client_ || broken_.load(std::memory_order_acquire); }

    // Opens the client and its ports; the reason when it cannot.
    std::string open_client() {
        broken_.store(false);
        gone_.store(false);
        running_.store(false);
        jack_status_t status{};
        auto options = static_cast<jack_options_t>(JackNoStartServer |
                                                   (settings_.server.empty() ? 0 : JackServerName));
        client_ = settings_.server.empty()
                      ? jack_client_open(settings_.client.c_str(), options, &status)
                      : jack_client_open(settings_.client.c_str(), options, &status,
                                         settings_.server.c_str());
        std::string server = settings_.server.empty() ? "default" : settings_.server;
        if (!client_) return "The JACK server \"" + server + "\" does not answer.";
        for (int ch = 0; ch < kChannels; ++ch) {
            auto c = static_cast<size_t>(ch);
            std::string n = std::to_string(ch + 1);
            in_ports_[c] = jack_port_register(client_, ("in_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0);
            out_ports_[c] = jack_port_register(client_, ("out_" + n).c_str(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (!in_ports_[c] || !out_ports_[c]) return "No JACK ports could be registered.";
        }
        for (int ch = 0; ch < kChannels; ++ch) {
            auto c = static_cast<size_t>(ch);
            if (!has_port(settings_.capture[c], JackPortIsOutput))
                return "No JACK output port \"" + settings_.capture[c] + "\".";
            if (!has_port(settings_.playback[c], JackPortIsInput))
                return "No JACK input port \"" + settings_.playback[c] + "\".";
        }
        jack_set_process_callback(client_, &JackDriver::process, this);
        jack_set_xrun_callback(client_, &JackDriver::on_xrun, this);
        jack_set_buffer_size_callback(client_, &JackDriver::on_period, this);
        jack_set_sample_rate_callback(client_, &JackDriver::on_rate, this);
        jack_set_latency_callback(client_, &JackDriver::on_latency, this);
        jack_on_info_shutdown(client_, &JackDriver::on_shutdown, this);
        return {};
    }

    bool has_port(const std::string& name, JackPortFlags direction) const {
        jack_port_t* p = jack_port_by_name(client_, name.c_str());
        return p && (jack_port_flags(p) & direction);
    }

    bool connect(const std::string& from, const char* to) { return connect(from.c_str(), to); }
    bool connect(const char* from, const std::string& to) { return connect(from, to.c_str()); }
    bool connect(const char* from, const char* to) {
        int r = jack_connect(client_, from, to);
        return r == 0 || r == EEXIST;
    }

    static int process(jack_nframes_t frames, void* arg) {
        static_cast<JackDriver*>(arg)->cycle(frames);
        return 0;
    }

    void cycle(jack_nframes_t frames) {
        busy_.store(true);
        std::array<float*, kChannels> out{};
        for (size_t c = 0; c < kChannels; ++c)
            out[c] = static_cast<float*>(jack_port_get_buffer(out_ports_[c], frames));
        const auto n = static_cast<jack_nframes_t>(size_);
        if (!running_.load() || frames % n != 0) {
            // A period the buffers no longer divide ends the stream.
            if (running_.load() && frames % n != 0) broken_.store(true, std::memory_order_release);
            for (float* o : out) std::fill(o, o + frames, 0.0f);
            busy_.store(false);
            return;
        }
        t_in_process = true;
        std::array<const float*, kChannels> in{};
        for (size_t c = 0; c < kChannels; ++c)
            if (created_[c])
                in[c] = static_cast<const float*>(jack_port_get_buffer(in_ports_[c], frames));
        // Frames delivered since start. The server's frame time is not used:
        // after an xrun it can step back.
        const jack_nframes_t cycle_start = jack_last_frame_time(client_);
        if (first_cycle_) {
            first_cycle_ = false;
            frames_ = 0;
        } else if (cycle_start != last_cycle_start_ + frames) {
            // Periods went by without this client: their buffers are lost.
            notify_lost();
        }
        last_cycle_start_ = cycle_start;
        for (jack_nframes_t at = 0; at < frames; at += n) {
            for (size_t c = 0; c < kChannels; ++c)
                if (in[c]) jack::to_int32(in[c] + at, in_[half_][c], n);
            clock_.publish(frames_ + at, static_cast<std::int64_t>(jack_get_time()) * 1000);
            clock_.switch_buffer(callbacks_, time_info_, half_,
                                 static_cast<double>(jack_get_sample_rate(client_)));
            for (size_t c = 0; c < kChannels; ++c) {
                if (created_[kChannels + c])
                    jack::to_float(out_[half_][c], out[c] + at, n);
                else
                    std::fill(out[c] + at, out[c] + at + n, 0.0f);
            }
            half_ ^= 1;
        }
        frames_ += frames;
        t_in_process = false;
        busy_.store(false);
    }

    // From the server's notification thread: the host hears of a lost
    // period while a stream runs. The notice may come a little after the
    // period it concerns, so one just after the stream stopped counts too.
    static int on_xrun(void* arg) {
        auto* d = static_cast<JackDriver*>(arg);
        const bool recent = now_ns() - d->stopped_at_ns_.load() < kLateNoticeNs;
        if (d->running_.load() || recent) d->notify_lost();
        return 0;
    }

    // A new period: buffers in flight are lost, the latencies change with it.
    static int on_period(jack_nframes_t frames, void* arg) {
        auto* d = static_cast<JackDriver*>(arg);
        if (static_cast<int>(frames) == d->period_.exchange(static_cast<int>(frames))) return 0;
        if (d->running_.load()) d->notify_lost();
        d->notify(kLatenciesChanged);
        return 0;
    }

    static int on_rate(jack_nframes_t rate, void* arg) {
        auto* d = static_cast<JackDriver*>(arg);
        d->notifying_.fetch_add(1);
        if (d->host_message_.load() && d->callbacks_.sample_rate_changed)
            d->callbacks_.sample_rate_changed(static_cast<double>(rate));
        d->notifying_.fetch_sub(1, std::memory_order_release);
        return 0;
    }

    // The server recomputed the graph's latencies; the host hears of it only
    // when what reaches this client's ports changed.
    static void on_latency(jack_latency_callback_mode_t mode, void* arg) {
        auto* d = static_cast<JackDriver*>(arg);
        const int now = d->own_latency(mode);
        // What the server would do without a callback: the latency through
        // this client passes on to the ports of the other direction.
        const auto n = static_cast<jack_nframes_t>(now);
        jack_latency_range_t r{n, n};
        for (jack_port_t* p : mode == JackCaptureLatency ? d->out_ports_ : d->in_ports_)
            if (p) jack_port_set_latency_range(p, mode, &r);
        if (!d->host_message_.load()) return;
        const int i = mode == JackCaptureLatency ? 0 : 1;
        if (d->own_latency_[i].exchange(now) != now) d->notify(kLatenciesChanged);
    }

    // The largest latency reaching this client's ports of one direction.
    int own_latency(jack_latency_callback_mode_t mode) const {
        int most = 0;
        const auto& ports = mode == JackCaptureLatency ? in_ports_ : out_ports_;
        for (jack_port_t* p : ports) {
            if (!p) continue;
            jack_latency_range_t r{};
            jack_port_get_latency_range(p, mode, &r);
            most = std::max(most, static_cast<int>(r.max));
        }
        return most;
    }

    // Set from the first start on, when the host takes resync requests.
    void notify_lost() { call_host(resync_message_, kResyncRequest); }

    void notify(long selector) { call_host(host_message_, selector); }

    // Counted before the callback is read (both sequentially consistent):
    // dispose_buffers either sees the count or this sees its null.
    void call_host(const std::atomic<long (*)(long, long, void*, double*)>& callback,
                   long selector) {
        notifying_.fetch_add(1);
        if (auto message = callback.load()) message(selector, 0, nullptr, nullptr);
        notifying_.fetch_sub(1, std::memory_order_release);
    }

    static std::int64_t now_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static constexpr std::int64_t kLateNoticeNs = 200'000'000;

    // The server went away or dropped the client. Called as from a signal
    // handler: only the flags.
    static void on_shutdown(jack_status_t, const char*, void* arg) {
        auto* d = static_cast<JackDriver*>(arg);
        d->gone_.store(true, std::memory_order_release);
        d->broken_.store(true, std::memory_order_release);
    }

    std::string name_;
    jack::Settings settings_;
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, kChannels> in_ports_{}, out_ports_{};
    bool active_ = false;

    // Set while the stream is stopped, read by the process callback.
    int size_ = 0;
    Callbacks callbacks_;
    bool time_info_ = false;
    bool resync_ = false;
    std::atomic<long (*)(long, long, void*, double*)> resync_message_{nullptr};
    // The host's message callback while buffers exist, for the server's
    // notifications.
    std::atomic<long (*)(long, long, void*, double*)> host_message_{nullptr};
    // Calls into the host under way on the server's threads.
    std::atomic<int> notifying_{0};
    std::atomic<int> period_{0};
    std::array<std::atomic<int>, 2> own_latency_{};
    std::atomic<std::int64_t> stopped_at_ns_{0};
    std::string error_;
    std::array<bool, 2 * kChannels> created_{};
    std::vector<std::int32_t> storage_;
    std::array<std::array<std::int32_t*, kChannels>, 2> in_{}, out_{};

    // The process callback's own.
    int half_ = 0;
    bool first_cycle_ = true;
    jack_nframes_t last_cycle_start_ = 0;
    std::int64_t frames_ = 0;

    std::atomic<bool> running_{false}, busy_{false}, broken_{false}, gone_{false};
    StreamClock clock_;
};

std::unique_ptr<Driver> make_jack_driver(std::string_view name) {
    return std::make_unique<JackDriver>(name);
}

}  // namespace

void register_jack_backend() {
    register_backend(kJackBackend, make_jack_driver);
}

}  // namespace audio
