// The spectrum window's tick at 192 kHz: the newest block copied from
// capture ring 0, both windows, the transform into the 1000 display codes,
// and the redraw of the channel-A panel into a 1920 x 1080 backing image.
// Goal: under 5 ms, so that the display never lags the tone; the first tick
// after the window opens included.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "modes/spectrum.h"
#include "platform/ui/draw.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

void ensure_application() {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_spectrum";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

std::vector<std::int32_t>& ring() {
    static std::vector<std::int32_t> r(131072);
    return r;
}

void load_spectrum(int tone) {
    ensure_application();
    set_setup_start_values();
    reset_graph_state();
    if (!g_typedb.loaded.curves.upper_limit_x) alloc_curve_buffers();
    g_typedb.loaded.setup.POINT[0] = 500;
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    std::strcpy(g_settings.global_settings[8], "OFF");
    graph::init_graph_font(0);
    g_graph.view.single_panel = 1;
    g_graph.view.selected_curve = 3;
    g_graph.view.view_kind = 2;
    if (!window_graph_sources().spectrum_curve)
        install_spectrum_source(engine_state.fft_display_codes);
    engine_state.sample_rate = 192000;
    engine_state.slot_start_freq[0] = tone;
    for (int i = 0; i < 131072; ++i)
        ring()[i] = static_cast<std::int32_t>(
            100000 * std::sin(2 * std::numbers::pi * tone * i / 192000.0) + (i * 7919 % 201) - 100);
    engine_state.capture_buffers[0] = ring().data();
    engine_state.ring[0].position.store(131072);
    build_fft_frequency_axis(g_typedb.loaded);
}

void draw_tick(QImage& image, int N) {
    fft_compute_codes(N);
    g_graph.client_rect = {0, 0, image.width(), image.height()};
    ui::DrawContext dc(&image);
    graph::DrawCanvas canvas(dc);
    paint_graph_view(g_typedb.loaded, canvas, 0, 0, 1);
    benchmark::DoNotOptimize(image.constBits());
}

// The window opened (transform planned, windows made) and its first tick,
// once in a fresh program: nothing is planned before.
void open_and_first_tick(benchmark::State& state) {
    load_spectrum(100);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        const int N = choose_fft_size();
        prepare_fft(N);
        draw_tick(image, N);
    }
    engine_state.capture_buffers[0] = nullptr;
}
BENCHMARK(open_and_first_tick)->Iterations(1)->Unit(benchmark::kMillisecond);

void tick(benchmark::State& state) {
    load_spectrum(static_cast<int>(state.range(0)));
    const int N = choose_fft_size();
    prepare_fft(N);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) draw_tick(image, N);
    engine_state.capture_buffers[0] = nullptr;
    state.SetLabel("N = " + std::to_string(N));
}
// 1 kHz takes 16384 samples; 100 Hz the longest block, 65536.
BENCHMARK(tick)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
