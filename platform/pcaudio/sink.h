#pragma once
// The computer's own audio output as the program uses it: one float stream
// on the default output device, fed by pushing interleaved frames.

#include <memory>

namespace pcaudio {

enum class SampleKind { float32, integer_pcm, other };

// The default device's own (mix) format.
struct DeviceFormat {
    int rate = 0;
    int channels = 0;
    SampleKind kind = SampleKind::float32;
};

class Sink {
  public:
    virtual ~Sink() = default;
    virtual DeviceFormat format() const = 0;
    // Opens a float stream of `channels` at `rate`; false when the device refuses.
    virtual bool start(int rate, int channels) = 0;
    // Frames the stream buffers in all, and that fit into it now.
    virtual int buffer_frames() const = 0;
    virtual int writable_frames() = 0;
    virtual bool write(const float* interleaved, int frames) = 0;
    virtual void stop() = 0;
};

using SinkFactory = std::unique_ptr<Sink> (*)();

// The default output device; nullptr when there is none (or no backend is
// installed): the caller's sound then goes nowhere.
std::unique_ptr<Sink> open_default_sink();
// Installs the backend; returns the previous one.
SinkFactory set_sink_factory(SinkFactory factory);

}  // namespace pcaudio
