/*
 * Guards one audio driver with a small state machine and passes calls on to it only when its state
 * allows them. The state climbs from loaded through initialised and prepared to running by way of
 * init, create_buffers and start, and stop, dispose_buffers and exit lead back down. A step up is
 * recorded only when the driver reports ok. The foreground works on the shared Host record, while
 * the calls open to the audio callback reach the driver through an atomic pointer that is set as
 * long as buffers exist.
 */
#include "platform/audio/host.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/driver.h"
#include "platform/audio/driver_list.h"

namespace audio {
namespace {

// The order matters: ready() compares states with <, so a new state has to be placed by how far
// the driver has come.
enum class State { loaded, initialised, prepared, running };

struct Host {
    std::unique_ptr<Driver> driver;
    State state = State::loaded;
    // Why the last load failed; error_text shows it only while no driver is loaded.
    std::string load_failure;
};

Host& host() {
    static Host h;
    return h;
}

// The driver once it has been initialised, else nullptr.
Driver* ready(State at_least) {
    Host& h = host();
    // A driver further on than asked also passes: ready(State::initialised) returns one that is
    // running, but ready(State::prepared) gives nullptr for one that is only initialised.
    if (!h.driver || h.state < at_least) return nullptr;
    return h.driver.get();
}

// A driver query with an input and an output count; either pointer may be null.
Result get_input_output(int* input, int* output, Result (Driver::*query)(int&, int&)) {
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    int i = 0, o = 0;
    Result r = (d->*query)(i, o);
    // The counts are written even when the query fails, as 0 unless the driver set them; without
    // an initialised driver the caller's values stay untouched.
    if (input) *input = i;
    if (output) *output = o;
    return r;
}

// The driver for the two calls the callback may make: read without the
// foreground's bookkeeping, which never changes while a stream runs.
std::atomic<Driver*> g_streaming{nullptr};

}  // namespace

bool load_driver(const char* name) {
    // The old driver goes before the name is looked at, so a failed load, or a null name, leaves
    // no driver at all.
    remove_current_driver();
    Host& h = host();
    h.load_failure.clear();
    if (!name) return false;
    std::vector<std::string> problems;
    auto backend = find_backend(name, &problems);
    if (!backend) {
        // A line of the list that could not be used is reported ahead of the missing name, since
        // that line may be the one meant for this driver.
        h.load_failure = problems.empty()
                             ? std::string(kDriverListFile) + ": no line for \"" + name + "\""
                             : std::string(kDriverListFile) + " " + problems.front();
        return false;
    }
    auto d = make_backend(*backend, name);
    if (!d) {
        h.load_failure = std::string(kDriverListFile) + ": no backend \"" + *backend + "\"";
        return false;
    }
    host().driver = std::move(d);
    host().state = State::loaded;
    return true;
}

void remove_current_driver() {
    Host& h = host();
    if (!h.driver) return;
    // Each call lowers the state by one step, so a running driver passes through all three tests
    // in turn. Inside this namespace exit() is the host's own function, not the C library's, which
    // would end the program.
    if (h.state == State::running) stop();
    if (h.state == State::prepared) dispose_buffers();
    if (h.state == State::initialised) exit();
    h.driver.reset();
}

Result init(DriverInfo* info) {
    Host& h = host();
    if (!h.driver) return Result::not_present;
    if (!info) return Result::invalid_parameter;
    // A repeated init answers ok without asking the driver, and leaves info as the caller passed
    // it.
    if (h.state != State::loaded) return Result::ok;
    Result r = h.driver->init(*info);
    if (r == Result::ok) h.state = State::initialised;
    return r;
}

Result exit() {
    Host& h = host();
    if (!h.driver) return Result::not_present;
    if (h.state == State::running) stop();
    if (h.state == State::prepared) dispose_buffers();
    // A driver that was never initialised gets no exit call, yet the result is still ok.
    if (h.state == State::initialised) h.driver->exit();
    h.state = State::loaded;
    return Result::ok;
}

Result get_channels(int* inputs, int* outputs) {
    return get_input_output(inputs, outputs, &Driver::get_channels);
}

Result get_buffer_size(int* min, int* max, int* preferred, int* granularity) {
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    int a = 0, b = 0, c = 0, g = 0;
    Result r = d->get_buffer_size(a, b, c, g);
    if (min) *min = a;
    if (max) *max = b;
    if (preferred) *preferred = c;
    if (granularity) *granularity = g;
    return r;
}

Result can_sample_rate(double rate) {
    Driver* d = ready(State::initialised);
    return d ? d->can_sample_rate(rate) : Result::not_present;
}

Result get_sample_rate(double* rate) {
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    if (!rate) return Result::invalid_parameter;
    return d->get_sample_rate(*rate);
}

Result set_sample_rate(double rate) {
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    // Only a running stream blocks the change; with buffers made but not started, the driver
    // decides.
    if (host().state == State::running) return Result::invalid_mode;
    return d->set_sample_rate(rate);
}

Result output_ready() {
    Driver* d = g_streaming.load(std::memory_order_acquire);
    // Asked at open, before the buffers, whether the driver supports it; no
    // callback runs then, so the foreground's bookkeeping can be read.
    if (!d) d = ready(State::initialised);
    return d ? d->output_ready() : Result::not_present;
}

Result create_buffers(BufferInfo* infos, int count, int buffer_size, const Callbacks* callbacks) {
    Host& h = host();
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    // Existing buffers must be disposed of before new ones are made.
    if (h.state != State::initialised) return Result::invalid_mode;
    if (!infos || count <= 0 || !callbacks) return Result::invalid_parameter;
    Result r = d->create_buffers(infos, count, buffer_size, *callbacks);
    if (r == Result::ok) {
        h.state = State::prepared;
        // Set before start can be called, so the first callback already finds the driver. The
        // release store pairs with the acquire loads in output_ready and get_sample_position.
        g_streaming.store(d, std::memory_order_release);
    }
    return r;
}

Result dispose_buffers() {
    Host& h = host();
    Driver* d = ready(State::prepared);
    if (!d) return h.driver ? Result::invalid_mode : Result::not_present;
    if (h.state == State::running) stop();
    // Cleared before the driver drops its buffers, so a get_sample_position call that begins after
    // this gets not_present.
    g_streaming.store(nullptr, std::memory_order_release);
    d->dispose_buffers();
    h.state = State::initialised;
    return Result::ok;
}

Result get_channel_info(ChannelInfo* info) {
    Driver* d = ready(State::initialised);
    if (!d) return Result::not_present;
    if (!info) return Result::invalid_parameter;
    return d->get_channel_info(*info);
}

Result get_latencies(int* input, int* output) {
    return get_input_output(input, output, &Driver::get_latencies);
}

Result get_sample_position(std::int64_t* position, std::int64_t* system_time_ns) {
    Driver* d = g_streaming.load(std::memory_order_acquire);
    // Unlike the other queries this one needs buffers, not just an initialised driver.
    if (!d) return Result::not_present;
    std::int64_t p = 0, t = 0;
    Result r = d->get_sample_position(p, t);
    if (position) *position = p;
    if (system_time_ns) *system_time_ns = t;
    return r;
}

Result start() {
    Host& h = host();
    Driver* d = ready(State::prepared);
    if (!d) return h.driver ? Result::invalid_mode : Result::not_present;
    if (h.state == State::running) return Result::ok;
    Result r = d->start();
    // The driver may call back before this line runs; calls from the callback use g_streaming and
    // do not depend on the state.
    if (r == Result::ok) h.state = State::running;
    return r;
}

Result stop() {
    Host& h = host();
    Driver* d = ready(State::prepared);
    if (!d) return h.driver ? Result::invalid_mode : Result::not_present;
    if (h.state == State::running) d->stop();
    // The buffers stay in place, so start can follow without create_buffers. Stopping a prepared
    // driver changes nothing and answers ok.
    h.state = State::prepared;
    return Result::ok;
}

bool stop_is_synchronous() {
    const Host& h = host();
    return h.driver && h.driver->stops_synchronously();
}

bool buffers_still_coming() {
    Host& h = host();
    return h.driver && h.state == State::running && h.driver->buffers_still_coming();
}

Result control_panel() {
    // Loaded is the lowest state, so the dialog can be opened even before init.
    Driver* d = ready(State::loaded);
    return d ? d->control_panel() : Result::not_present;
}

std::string error_text() {
    Host& h = host();
    return h.driver ? h.driver->error_text() : h.load_failure;
}

}  // namespace audio
