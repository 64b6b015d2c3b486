// The simulated station as a JACK client of its own, so that the program's
// link crosses a real audio server: the interface's inputs are the client's
// capture ports, its outputs the playback ports. The settings come from
// simulator.txt of the station folder; the reported latencies are the
// simulated interface's.
//
//   z950_jack_station [--server NAME] [--client NAME] [--station FOLDER]

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/jack/convert.h"
#include "platform/audio/sim/station.h"
#include "platform/sys/paths.h"

namespace {

using audio::sim::kInterfaceChannels;
constexpr int kMaxFrames = 8192;

std::atomic<bool> g_quit{false};
std::atomic<bool> g_gone{false};

struct Client {
    jack_client_t* jack = nullptr;
    audio::sim::Station* station = nullptr;
    int frames = 0;  // the period the station was prepared for
    std::array<jack_port_t*, kInterfaceChannels> capture{}, playback{};
    // The interface's side of the station, in its 32-bit samples.
    std::vector<std::int32_t> in_store, out_store;
    std::array<std::int32_t*, kInterfaceChannels> in{}, out{};
};

int process(jack_nframes_t frames, void* arg) {
    auto& c = *static_cast<Client*>(arg);
    std::array<float*, kInterfaceChannels> cap{};
    for (int ch = 0; ch < kInterfaceChannels; ++ch)
        cap[ch] = static_cast<float*>(jack_port_get_buffer(c.capture[ch], frames));
    if (static_cast<int>(frames) != c.frames) {  // a period it was not set up for: silence
        for (float* p : cap) std::fill(p, p + frames, 0.0f);
        return 0;
    }
    c.station->fill_inputs(c.in.data(), kInterfaceChannels, c.frames);
    for (int ch = 0; ch < kInterfaceChannels; ++ch) {
        audio::jack::to_float(c.in[ch], cap[ch], frames);
        auto* play = static_cast<const float*>(jack_port_get_buffer(c.playback[ch], frames));
        audio::jack::to_int32(play, c.out[ch], frames);
    }
    c.station->take_outputs(c.out.data(), kInterfaceChannels, c.frames);
    return 0;
}

// The ports stand for the interface's converters: their latencies are the
// simulated driver's, whatever they are connected to.
void latency(jack_latency_callback_mode_t mode, void* arg) {
    auto& c = *static_cast<Client*>(arg);
    audio::sim::Settings s = c.station->settings();
    bool capture = mode == JackCaptureLatency;
    auto n = static_cast<jack_nframes_t>(c.frames + (capture ? s.input_latency : s.output_latency));
    jack_latency_range_t r{n, n};
    for (jack_port_t* p : capture ? c.capture : c.playback)
        jack_port_set_latency_range(p, mode, &r);
}

void on_shutdown(jack_status_t, const char*, void*) {
    g_gone = true;
}
void on_signal(int) {
    g_quit = true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, name = "z950_station", folder = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--server")
            server = argv[i + 1];
        else if (key == "--client")
            name = argv[i + 1];
        else if (key == "--station")
            folder = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    sys::set_station_dir(folder);
    Client c;
    c.station = &audio::sim::station();
    for (const auto& p : c.station->settings_problems())
        std::fprintf(stderr, "simulator.txt: %s\n", p.c_str());

    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName |
                                               (server.empty() ? 0 : JackServerName));
    c.jack = server.empty() ? jack_client_open(name.c_str(), options, &status)
                            : jack_client_open(name.c_str(), options, &status, server.c_str());
    if (!c.jack) {
        std::fprintf(stderr, "no JACK server answers (status 0x%x)\n",
                     static_cast<unsigned>(status));
        return 1;
    }
    c.frames = static_cast<int>(jack_get_buffer_size(c.jack));
    if (c.frames <= 0 || c.frames > kMaxFrames) {
        std::fprintf(stderr, "period of %d frames not supported\n", c.frames);
        return 1;
    }
    c.in_store.assign(static_cast<size_t>(kInterfaceChannels * c.frames), 0);
    c.out_store.assign(static_cast<size_t>(kInterfaceChannels * c.frames), 0);
    auto flags = JackPortIsPhysical | JackPortIsTerminal;
    for (int ch = 0; ch < kInterfaceChannels; ++ch) {
        c.in[ch] = c.in_store.data() + ch * c.frames;
        c.out[ch] = c.out_store.data() + ch * c.frames;
        std::string n = std::to_string(ch + 1);
        c.capture[ch] = jack_port_register(c.jack, ("capture_" + n).c_str(),
                                           JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | flags, 0);
        c.playback[ch] = jack_port_register(c.jack, ("playback_" + n).c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | flags, 0);
        if (!c.capture[ch] || !c.playback[ch]) {
            std::fprintf(stderr, "ports could not be registered\n");
            return 1;
        }
    }
    // The server runs one of the loop's two connections a period late: the
    // station's own delay is shorter by as much, so that the loop is as long
    // as the reported latencies say.
    const double rate = jack_get_sample_rate(c.jack);
    audio::sim::Settings s = c.station->settings();
    if (int r = audio::sim::rate_index(rate); r >= 0) s.converter_delay[r] -= c.frames;
    c.station->configure(s);
    c.station->prepare(rate, c.frames, kInterfaceChannels);
    c.station->begin_stream();
    jack_set_process_callback(c.jack, process, &c);
    jack_set_latency_callback(c.jack, latency, &c);
    jack_on_info_shutdown(c.jack, on_shutdown, &c);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (jack_activate(c.jack) != 0) {
        std::fprintf(stderr, "the client could not be activated\n");
        return 1;
    }
    while (!g_quit && !g_gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!g_gone) {
        jack_deactivate(c.jack);
        c.station->end_stream();
    }
    jack_client_close(c.jack);
    return g_gone ? 1 : 0;
}
