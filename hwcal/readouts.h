#pragma once
// The two live readouts of the hardware calibration: worker threads that
// measure again and again through the audio engine and show their latest
// value in ohm. The impedance readout plays 0.2 s of 1000 Hz per cycle and
// reads the RMS current; the Re readout plays one pulse train per cycle and
// reads the mean pulse level, averaged over its last five cycles.
//
// The window side installs how a text reaches its field (from the worker's
// thread, never blocking on the window's thread) and how a stop waits for the
// worker (serving the window's queued calls meanwhile).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "resources/hw_calibration_ids.h"

struct LoadedType;

// Shows `text` in the dialog field `control`; called on the worker's thread
// under the readout's lock, so it must hand the text over and return.
using ReadoutDisplay = std::function<void(int control, const std::string& text)>;
void set_readout_display(ReadoutDisplay display);
// Returns once `ended` is true; called on the thread that stops a readout.
using ReadoutWait = std::function<void(const std::function<bool()>& ended)>;
void set_readout_wait(ReadoutWait wait);
// Called on the worker's thread when its readout ended on a broken link: the
// window stops the readouts and takes the broken-link path on its thread.
void set_readout_broken_link(std::function<void()> report);

// A reading as shown: limited to 50.0, "%2.2f".
std::string readout_text(double ohm);
// Ohm of the 10 ohm load on output `channel` from x, the level ratio of
// channel C's RMS current as production records it, less the wiring
// production's Re takes off; 50 without signal.
double impedance_from_level(const LoadedType& loaded, double x, int channel);
// Level ratio of channel C's mean pulse level over the window production's
// Re takes: `w` holds n samples of the capture, the train arriving at s0,
// one pulse every `period` samples; 0 when the window is not all there.
double pulse_level_ratio(const std::int32_t* w, int n, int s0, int period);
// Ohm of the Re load from the level ratio as production records it: the
// impedance and load factors of system 0's output, then production's Re
// factor; 0 without signal.
double re_from_level(const LoadedType& loaded, double c);

// The mean of the last five values.
class ReAverage {
  public:
    void add(double v);
    // 0 before the first value.
    double mean() const;
    int count() const { return count_; }

  private:
    std::array<double, 5> values_{};
    int next_ = 0, count_ = 0;
};

// One readout's worker thread as the dialog keeps it.
class ReadoutThread {
  public:
    ReadoutThread(std::atomic<int>& stop_event, std::atomic<int>& run_flag)
        : stop_event_(stop_event), run_flag_(run_flag) {}
    ~ReadoutThread() { stop(); }
    ReadoutThread(const ReadoutThread&) = delete;
    ReadoutThread& operator=(const ReadoutThread&) = delete;

    // Event reset, run flag 1, `worker` started.
    void start(const LoadedType& loaded, void (*worker)(const LoadedType& loaded));
    // Signals the stop event and returns when the worker has ended; the field
    // keeps the last text. Nothing when it does not run.
    void stop();
    // 1 from the start to the end of the stop.
    bool running() const { return running_; }

  private:
    std::atomic<int>& stop_event_;
    std::atomic<int>& run_flag_;
    std::thread thread_;
    std::atomic<bool> ended_{true};
    bool running_ = false;
};

// The dialog's starts: system 0 prepared for output `output` and the channel
// set, or the Re field (0 Load = 20 ohm, 1 Load = 2 ohm) set; the dialog has
// called prepare_re_readout before the second.
void start_impedance_readout(LoadedType& loaded, ReadoutThread& t, int output);
void start_re_readout(const LoadedType& loaded, ReadoutThread& t, int field);

void impedance_readout_worker(const LoadedType& loaded);
void re_readout_worker(const LoadedType& loaded);
