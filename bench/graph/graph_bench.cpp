// A four-panel graph with 500-point curves and limits drawn into a
// 1920 x 1080 backing image: the full redraw of a paint and a cursor move.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstring>

#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// Qt needs a QGuiApplication before fonts and text can be used. The static local builds it on the
// first call, and later calls reuse it; it is never deleted, so it lives until the process ends.
void ensure_application() {
    static QGuiApplication* app = [] {
        // Has to precede the constructor, which picks the platform plugin; offscreen needs no
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv, so they must outlive this lambda.
        static int argc = 1;
        static char name[] = "bench_graph";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

void load_graph() {
    ensure_application();
    set_setup_start_values();
    reset_graph_state();
    // Allocates only while the pointer is null, so a repeated call refills the buffers it already
    // has.
    if (!g_typedb.loaded.curves.upper_limit_x) alloc_curve_buffers();
    auto& su = g_typedb.loaded.setup;
    su.POINT[0] = 500;
    su.START_FREQ[0] = 20;
    su.END_FREQ[0] = 20000;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    for (int g = 0; g < 4; ++g) {
        su.group_enabled[0][g] = 1;
        // Upper limits run from 2800 to 3200, lower ones from 800 to 1200, and the data from 800
        // to 3200, so curves and limits overlap. The divisor 30 + 7g gives each panel its own
        // wavelength.
        for (int i = 0; i < 500; ++i) {
            g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<short>(3000 + 200 * std::sin(i / 50.0));
            g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<short>(1000 + 200 * std::sin(i / 50.0));
            g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] =
                static_cast<short>(2000 + 1200 * std::sin(i / (30.0 + g * 7)));
        }
    }
    // Flat lines outside the first pair, whose extremes are 3200 and 800.
    for (int i = 0; i < 500; ++i) {
        g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0) + i] = 3300;
        g_typedb.loaded.curves.lower_limit_x[limit_band2_offset(0) + i] = 700;
        g_typedb.loaded.curves.upper_limit_x[limit_band3_offset(0) + i] = 3500;
        g_typedb.loaded.curves.lower_limit_x[limit_band3_offset(0) + i] = 500;
    }
    std::strcpy(g_settings.global_settings[8], "OFF");
    graph::init_graph_font(0);
    g_graph.client_rect = {0, 0, 1920, 1080};
    g_graph.readout_right = 1900;
    auto& gv = g_graph.view;
    gv.selected_curve = 3;
    gv.selected_group = 0;
    // Mid-curve, and set again on each load because BM_CursorMove leaves it elsewhere.
    gv.cursor_point = 250;
    gv.line_start_mark = -1;
    gv.part_mark_point = -1;
}

void BM_FullRedraw(benchmark::State& state) {
    load_graph();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        // Clearing the image and building the context and canvas are inside the loop, so their
        // cost counts as part of the redraw.
        image.fill(Qt::white);
        ui::DrawContext dc(&image);
        graph::DrawCanvas canvas(dc);
        paint_graph_view(g_typedb.loaded, canvas, 0, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// One step of the cursor over channel A's data: the background under the
// cross put back, the selected panel's curves drawn again, the readout.
void BM_CursorMove(benchmark::State& state) {
    load_graph();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    ui::DrawContext dc(&image);
    graph::DrawCanvas canvas(dc);
    // One full paint before timing starts, so the cursor steps work on a finished picture.
    paint_graph_view(g_typedb.loaded, canvas, 0, 0);
    auto& gv = g_graph.view;
    gv.redraw_kind = 3;
    int step = 1;
    for (auto _ : state) {
        // Turns round at either end: from 250 up to 498, where step becomes -1 and the next point
        // is 497, then down to 1 and on to 2. The cursor thus stays within the 500 points.
        if (gv.cursor_point >= 498 || gv.cursor_point <= 1) step = -step;
        gv.cursor_point = static_cast<short>(gv.cursor_point + step);
        redraw_graph_view(g_typedb.loaded, canvas, 0, 0);
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The readout line alone, the text part of every cursor move.
void BM_ReadoutOnly(benchmark::State& state) {
    load_graph();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    ui::DrawContext dc(&image);
    graph::DrawCanvas canvas(dc);
    // The arguments stay fixed and the image is not refilled, so each pass draws over the one
    // before.
    for (auto _ : state) draw_cursor_readout(g_typedb.loaded, canvas, 100, 0, 2000, 0);
}
BENCHMARK(BM_ReadoutOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
