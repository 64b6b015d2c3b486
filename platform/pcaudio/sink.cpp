/*
 * Holds the one process-wide factory in an atomic; until one is set, opening a sink gives nullptr.
 */
#include "platform/pcaudio/sink.h"

#include <atomic>

namespace pcaudio {
namespace {
std::atomic<SinkFactory> g_factory{nullptr};
}  // namespace

std::unique_ptr<Sink> open_default_sink() {
    SinkFactory f = g_factory.load();
    return f ? f() : nullptr;
}

SinkFactory set_sink_factory(SinkFactory factory) {
    return g_factory.exchange(factory);
}

}  // namespace pcaudio
