// The "sim" backend: the simulated station's audio interface as a driver.
// Its thread runs one buffer half per cycle: inputs from the station, the
// host's callback, outputs to the station; paced to the buffer period, or
// as fast as it can.

#include "platform/audio/sim/driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/driver.h"
#include "platform/audio/driver_list.h"
#include "platform/audio/sim/station.h"

namespace audio {
namespace {

using Clock = std::chrono::steady_clock;

// Cuts the text to N - 1 characters, and the zero fill supplies the terminator: with N = 4,
// "abcdef" becomes "abc".
template <size_t N>
void copy_text(std::array<char, N>& dst, std::string_view src) {
    dst.fill('\0');
    std::memcpy(dst.data(), src.data(), std::min(src.size(), N - 1));
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// One thread lives from create_buffers to dispose_buffers and serves every start in between. start
// moves state_ from idle to requested, the thread moves it to streaming and back to idle, and stop
// waits for idle. mutex_ guards state_, quit_, late_ and asked_; running_ and delivers_ are
// atomics, so the stream loop can test for a stop without the lock.
class SimDriver final : public Driver {
  public:
    SimDriver(sim::Station& station, std::string_view name) : station_(station), name_(name) {}
    ~SimDriver() override { dispose_buffers(); }

    Result init(DriverInfo& info) override {
        copy_text(info.name, name_);
        info.version = 1;
        // Problems in the settings file do not fail the init: the first one is put in
        // error_message and the result can still be ok.
        auto problems = station_.settings_problems();
        copy_text(info.error_message,
                  problems.empty() ? std::string()
                                   : std::string(sim::kSettingsFile) + " " + problems.front());
        if (station_.take_init_failure()) {
            copy_text(info.error_message, "The simulated interface does not answer.");
            return Result::hw_malfunction;
        }
        // Rate and channel counts are copied here and stay as they are if the station's settings
        // change later; the preferred buffer size is read afresh on each query.
        sim::Settings s = station_.settings();
        rate_ = s.sample_rate;
        inputs_ = s.input_channels;
        outputs_ = s.output_channels;
        return Result::ok;
    }

    void exit() override {}

    Result get_channels(int& inputs, int& outputs) override {
        inputs = inputs_;
        outputs = outputs_;
        return Result::ok;
    }

    // Within this range create_buffers takes powers of two alone: 64 and 128 pass, 96 does not.
    Result get_buffer_size(int& min, int& max, int& preferred, int& granularity) override {
        min = kMinBuffer;
        max = kMaxBuffer;
        preferred = station_.settings().buffer_size;
        granularity = -1;
        return Result::ok;
    }

    Result can_sample_rate(double rate) override {
        return sim::rate_index(rate) >= 0 ? Result::ok : Result::invalid_parameter;
    }

    Result get_sample_rate(double& rate) override {
        rate = rate_;
        return Result::ok;
    }

    Result set_sample_rate(double rate) override {
        if (sim::rate_index(rate) < 0) return Result::invalid_parameter;
        rate_ = rate;
        // With buffers in place the station was prepared for the old rate, so it has to be
        // prepared again.
        if (!buffers_.empty()) station_.prepare(rate_, size_, outputs_);
        return Result::ok;
    }

    Result output_ready() override { return Result::ok; }

    // Size, callbacks and channels are checked before the old buffers are disposed of, so a
    // request refused for one of these leaves the earlier set working.
    Result create_buffers(BufferInfo* infos, int count, int size, const Callbacks& cb) override {
        if (size < kMinBuffer || size > kMaxBuffer || (size & (size - 1)) != 0)
            return Result::invalid_parameter;
        if (!cb.buffer_switch && !cb.buffer_switch_time_info) return Result::invalid_parameter;
        // One slot per channel, inputs first: with 6 inputs, output 2 has slot 8. A channel listed
        // twice finds its slot taken and is refused.
        std::vector<bool> taken(static_cast<size_t>(inputs_ + outputs_), false);
        for (int i = 0; i < count; ++i) {
            const BufferInfo& b = infos[i];
            int limit = b.is_input ? inputs_ : outputs_;
            if (b.channel < 0 || b.channel >= limit) return Result::invalid_parameter;
            size_t slot = static_cast<size_t>(b.is_input ? b.channel : inputs_ + b.channel);
            if (taken[slot]) return Result::invalid_parameter;
            taken[slot] = true;
        }
        dispose_buffers();
        size_ = size;
        callbacks_ = cb;
        // A host that takes time information gets it with every buffer.
        time_info_ = cb.buffer_switch_time_info && cb.message &&
                     cb.message(kSelectorSupported, kSupportsTimeInfo, nullptr, nullptr) == 1 &&
                     cb.message(kSupportsTimeInfo, 0, nullptr, nullptr) == 1;
        // A host that gave just the time-information callback but does not confirm support for it
        // leaves nothing to call. The old buffers are already gone at this point.
        if (!time_info_ && !cb.buffer_switch) return Result::invalid_parameter;
        resync_ =
            cb.message && cb.message(kSelectorSupported, kResyncRequest, nullptr, nullptr) == 1;

        // Each channel gets one block for both halves, so at size 64 the second half starts at
        // sample 64. The pointers handed to the host point into these blocks, which must not be
        // resized until dispose_buffers. A count of 0 leaves buffers_ empty, and start then
        // returns invalid_mode.
        buffers_.assign(static_cast<size_t>(count), std::vector<std::int32_t>(2 * size, 0));
        // Channels the host did not ask for keep a null pointer, and the station receives these
        // arrays with the nulls in them.
        in_[0].assign(inputs_, nullptr);
        in_[1].assign(inputs_, nullptr);
        out_[0].assign(outputs_, nullptr);
        out_[1].assign(outputs_, nullptr);
        for (int i = 0; i < count; ++i) {
            BufferInfo& b = infos[i];
            for (int h = 0; h < 2; ++h) {
                std::int32_t* half = buffers_[i].data() + h * size;
                b.buffers[h] = half;
                (b.is_input ? in_[h] : out_[h])[b.channel] = half;
            }
        }
        created_.assign(taken.begin(), taken.end());
        station_.prepare(rate_, size_, outputs_);
        // An earlier dispose_buffers left this true, and the new thread would exit at once. No
        // lock is needed, as no thread runs yet.
        quit_ = false;
        thread_ = std::thread([this] { run(); });
        return Result::ok;
    }

    void dispose_buffers() override {
        // A joinable thread is the sign that buffers exist, so repeated calls and the destructor's
        // call do nothing more.
        if (!thread_.joinable()) return;
        // The stream must end first: the thread looks at quit_ between streams, not within one.
        // Call this from another thread than the driver's, since it joins that thread.
        stop();
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
        buffers_.clear();
        created_.clear();
    }

    Result get_channel_info(ChannelInfo& info) override {
        int limit = info.is_input ? inputs_ : outputs_;
        if (info.channel < 0 || info.channel >= limit) return Result::invalid_parameter;
        size_t slot = static_cast<size_t>(info.is_input ? info.channel : inputs_ + info.channel);
        // Before create_buffers and after dispose_buffers created_ is empty, so the size test
        // makes every channel inactive.
        info.active = slot < created_.size() && created_[slot];
        info.group = 0;
        info.type = SampleType::int32_lsb;
        copy_text(info.name, std::string(info.is_input ? "Input " : "Output ") +
                                 std::to_string(info.channel + 1));
        return Result::ok;
    }

    Result get_latencies(int& input, int& output) override {
        sim::Settings s = station_.settings();
        // Before buffers exist the size from the settings is used, afterwards the created one:
        // size 64 with an input latency of 10 gives 74.
        int n = buffers_.empty() ? s.buffer_size : size_;
        input = n + s.input_latency;
        output = n + s.output_latency;
        return Result::ok;
    }

    Result get_sample_position(std::int64_t& position, std::int64_t& system_time_ns) override {
        return clock_.read(position, system_time_ns);
    }

    Result start() override {
        if (buffers_.empty()) return Result::invalid_mode;
        sim::Settings s = station_.settings();
        pacing_ = s.pacing;
        station_.begin_stream();
        // A negative limit means no limit, and 0 means that not one buffer arrives, so delivers_
        // starts out false.
        stall_after_ = station_.buffer_limit();
        delivers_.store(stall_after_ != 0, std::memory_order_release);
        clock_.restart();
        // Has to be true before the state becomes requested, or the thread could enter stream(),
        // see false and leave at once. The plain fields set above reach the thread through the
        // mutex_ handover below.
        running_.store(true, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            late_ = station_.late_start();
            asked_ = false;
            state_ = State::requested;
        }
        cv_.notify_all();
        return Result::ok;
    }

    // After stop returns no callback runs.
    void stop() override {
        // A call from a callback returns without stopping the stream, because waiting for idle on
        // the driver's own thread would never end.
        if (std::this_thread::get_id() == thread_.get_id()) return;
        // Cleared before mutex_ is taken, with the notify made under the lock: a thread that has
        // just read the old value is then already waiting and gets woken.
        running_.store(false, std::memory_order_release);
        std::unique_lock lock(mutex_);
        if (state_ == State::requested) state_ = State::idle;  // the thread had not begun
        cv_.notify_all();
        cv_.wait(lock, [this] { return state_ == State::idle; });
        lock.unlock();
        station_.end_stream();
    }

    bool stops_synchronously() const override { return true; }

    // The question has a side effect: it sets asked_, which releases a thread held back by a late
    // start. The answer turns false after a stop or once the stream has stalled.
    bool buffers_still_coming() override {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
        }
        cv_.notify_all();
        return running_.load(std::memory_order_acquire) &&
               delivers_.load(std::memory_order_acquire);
    }

    Result control_panel() override {
        sim::PanelOpener open = sim::panel_opener();
        if (!open) return Result::not_present;
        open(station_);
        return Result::ok;
    }

  private:
    static constexpr int kMinBuffer = 32;
    static constexpr int kMaxBuffer = 8192;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return state_ == State::requested || quit_; });
            if (quit_) return;
            state_ = State::streaming;
            // A late start: the machine runs this thread only after the host
            // has waited for its first buffer and asked about it.
            if (late_)
                cv_.wait(lock,
                         [this] { return asked_ || !running_.load(std::memory_order_acquire); });
            // Released while streaming, so that stop and buffers_still_coming can take the lock.
            lock.unlock();
            stream();
            lock.lock();
            state_ = State::idle;
            cv_.notify_all();
        }
    }

    // One started stream, until stop.
    void stream() {
        const double period = size_ / rate_;
        auto begin = Clock::now();
        std::int64_t count = 0, paced_from = 0;
        int half = 0;
        while (running_.load(std::memory_order_acquire)) {
            // With a limit of 3, halves 0, 1 and 0 are delivered; the thread then sleeps until
            // stop instead of ending the stream itself.
            if (stall_after_ >= 0 && count >= stall_after_) {
                // The interface has stopped delivering: wait for stop.
                delivers_.store(false, std::memory_order_release);
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return !running_.load(std::memory_order_acquire); });
                break;
            }
            cycle(half, count);
            half ^= 1;
            ++count;
            if (pacing_ == sim::Pacing::realtime) {
                // Counted from a fixed start rather than from the last wake-up, so delays do not
                // add up: at 128 frames and 96000 Hz the fourth cycle is due 4 ms after begin. A
                // lag of up to a second is caught up by cycles that do not wait.
                auto due =
                    begin + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>((count - paced_from) * period));
                auto now = Clock::now();
                if (now - due > std::chrono::seconds(1)) {  // far behind: start afresh
                    begin = now;
                    paced_from = count;
                    continue;
                }
                // A stop ends the wait at once, as an interface stops
                // between two buffers.
                std::unique_lock lock(mutex_);
                cv_.wait_until(lock, due,
                               [this] { return !running_.load(std::memory_order_acquire); });
            }
        }
    }

    // The order matters: position and inputs must be in place before the host's callback, and the
    // outputs can be taken only after it has written them. The position is the first frame of this
    // half, so count 2 at size 128 gives 256.
    void cycle(int half, std::int64_t count) {
        clock_.publish(count * size_, now_ns());
        station_.fill_inputs(in_[half].data(), inputs_, size_);
        clock_.switch_buffer(callbacks_, time_info_, half, rate_);
        station_.take_outputs(out_[half].data(), outputs_, size_);
        // resync_ is tested second, so take_lost_buffer is called in each cycle even when the host
        // takes no resync requests. resync_ also implies that the message callback is set.
        if (station_.take_lost_buffer() && resync_)
            callbacks_.message(kResyncRequest, 0, nullptr, nullptr);
    }

    sim::Station& station_;
    std::string name_;
    double rate_ = 96000;
    int inputs_ = 6, outputs_ = 6;
    int size_ = 0;
    Callbacks callbacks_;
    bool time_info_ = false;
    bool resync_ = false;  // the host takes resync requests
    std::vector<std::vector<std::int32_t>> buffers_;
    // Indexed by half, then by channel; the pointers lead into buffers_.
    std::array<std::vector<std::int32_t*>, 2> in_, out_;
    std::vector<bool> created_;
    sim::Pacing pacing_ = sim::Pacing::realtime;
    std::int64_t stall_after_ = -1;

    enum class State { idle, requested, streaming };
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    State state_ = State::idle;
    bool quit_ = false;
    bool late_ = false, asked_ = false;  // this start's, under mutex_
    std::atomic<bool> running_{false};
    // False once the stream has stopped delivering (faults stalls and cut).
    std::atomic<bool> delivers_{false};
    StreamClock clock_;
};

std::unique_ptr<Driver> make_sim_driver(std::string_view name) {
    sim::Station& s = sim::station();
    // No driver is made when the station simulates an interface that is not there, so callers must
    // expect null.
    if (s.settings().fault == sim::Fault::not_found) return nullptr;
    return std::make_unique<SimDriver>(s, name);
}

}  // namespace

void register_sim_backend() {
    register_backend(kSimBackend, make_sim_driver);
}

}  // namespace audio
