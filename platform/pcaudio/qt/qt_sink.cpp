/*
 * Plays interleaved float samples on the default output device through Qt Multimedia in push mode.
 * start() opens a QAudioSink and keeps the QIODevice it hands back, and write() pushes bytes into
 * that device. Frames become bytes with the channel count given to start(), at 4 bytes a sample.
 * Installing only registers the factory; the device is looked up when a sink is opened.
 */
#include "platform/pcaudio/qt/qt_sink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include "platform/pcaudio/sink.h"

namespace pcaudio {
namespace {

class QtSink final : public Sink {
  public:
    explicit QtSink(const QAudioDevice& device) : device_(device) {}
    ~QtSink() override { QtSink::stop(); }

    DeviceFormat format() const override {
        const QAudioFormat f = device_.preferredFormat();
        DeviceFormat d;
        d.rate = f.sampleRate();
        d.channels = f.channelCount();
        switch (f.sampleFormat()) {
            case QAudioFormat::Float:
                d.kind = SampleKind::float32;
                break;
            case QAudioFormat::Int16:
            case QAudioFormat::Int32:
            case QAudioFormat::UInt8:
                d.kind = SampleKind::integer_pcm;
                break;
            default:
                d.kind = SampleKind::other;
                break;
        }
        return d;
    }

    bool start(int rate, int channels) override {
        QAudioFormat f;
        f.setSampleRate(rate);
        f.setChannelCount(channels);
        f.setSampleFormat(QAudioFormat::Float);
        if (!device_.isFormatSupported(f)) return false;
        channels_ = channels;
        sink_ = std::make_unique<QAudioSink>(device_, f);
        io_ = sink_->start();
        return io_ != nullptr;
    }

    int buffer_frames() const override {
        // 4 bytes a float: 16384 bytes of stereo are 16384 / 8 = 2048 frames. Without a stream the
        // answer is 0.
        return sink_ && channels_ > 0 ? static_cast<int>(sink_->bufferSize() / (4 * channels_)) : 0;
    }

    int writable_frames() override {
        return sink_ && channels_ > 0 ? static_cast<int>(sink_->bytesFree() / (4 * channels_)) : 0;
    }

    bool write(const float* interleaved, int frames) override {
        if (!io_) return false;
        const qint64 bytes = static_cast<qint64>(frames) * channels_ * 4;
        // Only a negative result is a failure; a short write still returns true, so ask
        // writable_frames() first.
        return io_->write(reinterpret_cast<const char*>(interleaved), bytes) >= 0;
    }

    void stop() override {
        if (sink_) sink_->stop();
        // The device belongs to the QAudioSink, so the pointer is dropped before its owner goes. A
        // second stop() finds both null.
        io_ = nullptr;
        sink_.reset();
    }

  private:
    QAudioDevice device_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    int channels_ = 0;
};

std::unique_ptr<Sink> open_qt_sink() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    return std::make_unique<QtSink>(device);
}

}  // namespace

void install_qt_sink() {
    set_sink_factory(&open_qt_sink);
}

}  // namespace pcaudio
