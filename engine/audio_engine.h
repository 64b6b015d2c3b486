#pragma once
// The audio engine: the driver connection, the real-time callback with its
// mode machine, and the runs (stepped, timed, continuous) with their waits.
// Every wait has a bound; when it runs out the link counts as broken.

#include <atomic>
#include <string_view>

#include "platform/audio/host.h"

struct LoadedType;

// 0 ready, 1 driver missing or connection set-up failed, 2 the driver would
// not initialise.
int open_instrument_audio(LoadedType& loaded);
void close_instrument_audio();

// One measuring run of `system` at chain `step`; returns when the callback
// reports the run done, with the stream still running: true, or false when
// the wait ran out and the link was taken as broken.
bool start_stepped_run(int system, int step);
// Waits for the end of the run, then stops the stream.
void wait_run_done();
// Outputs 1 to 4 play their tone for `seconds` (0..30).
void run_timed_output(float seconds);
// Outputs 1 to 4 play their tones until stop_run or finish_run; the result
// of the stream start (0 ok).
int start_continuous_run();
void finish_run();
void stop_run();
// Stops the stream; a driver that does not promise that its callbacks have
// ended when stop returns gets 10 ms more.
void stop_asio_and_settle();

// --- shared by the engine's operations ---

// Starts the stream; false when the driver refused.
bool start_asio_stream();
// The bound of a wait: `extra_samples` at the current rate plus the slack,
// the whole of which a test command may scale (sys::scaled_ms).
long link_wait_bound_ms(long long extra_samples);
// Sleeps until the callback has set `flag` (run_done) to 1; false when
// `bound_ms` passed first.
bool wait_flag(const std::atomic<int>& flag, long bound_ms);
// The link is broken: the operation's box, the driver closed, the buffers
// freed, and the program ended with exit code 1. On a worker the break is
// only marked and kept (the first one): the work unwinds, and the window that
// started it calls finish_broken_link on the GUI thread.
void take_broken_link_path(std::string_view message, std::string_view caption);
// The kept broken-link path, taken on the GUI thread; false when the link
// did not break. Returns only when a test has replaced the program's exit.
bool finish_broken_link();
// Reads the driver's latencies again when it said they changed, and the
// loop latency from them; between runs only.
void follow_driver_changes();
// The interface the measuring windows were laid out for reports one buffer
// and this many samples more in each direction.
inline constexpr int kLaidOutLatency = 32;
// How much later than through that interface the stimulus comes back by
// the latencies the driver reports: the capture windows move by as much.
int window_delay();
// Samples a run needs in capture ring 0 before it may finish.
long long required_run_length();

// The time a wait allows beyond the planned length (default 5 s; tests
// shorten it).
void set_link_wait_slack_ms(long ms);

// The callbacks as the driver sees them (tests and the benchmark drive them).
audio::TimeInfo* on_asio_buffer_switch(audio::TimeInfo* time, int half, bool direct);
void on_asio_buffer_switch_plain(int half, bool direct);
long on_asio_message(long selector, long value, void* message, double* opt);
// A rate other than the one set at open leaves every measurement without
// the unit's curves until the rate is back.
void on_asio_sample_rate_changed(double rate);
