// Without an output device (as on the test machines) the Qt backend opens
// no sink, and a device that is there plays a float stream it accepts.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "platform/pcaudio/qt/qt_sink.h"
#include "platform/pcaudio/sink.h"

TEST(QtSink, DefaultDeviceOrNothing) {
    int argc = 1;
    char name[] = "pcaudio_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(pcaudio::open_default_sink(), nullptr) << "no backend installed";
    pcaudio::install_qt_sink();
    auto sink = pcaudio::open_default_sink();
    if (!sink) GTEST_SKIP() << "no output device";
    const pcaudio::DeviceFormat f = sink->format();
    EXPECT_GT(f.channels, 0);
    if (!sink->start(f.rate, f.channels)) GTEST_SKIP() << "device takes no float stream";
    std::vector<float> silence(static_cast<std::size_t>(64 * f.channels), 0.0f);
    EXPECT_TRUE(sink->write(silence.data(), 64));
    sink->stop();
    pcaudio::set_sink_factory(nullptr);
}
