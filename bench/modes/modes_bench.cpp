// The Edit window's graph at 1920 x 1080 with four panels: a cursor step and
// a limit point moved under the pointer, each drawn into the backing image as
// the window's commands draw them.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstring>

#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "graphcmd/commands.h"
#include "graphcmd/links.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

void ensure_application() {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_modes";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

void quiet_links() {
    GraphCmdLinks& l = g_graphcmd_links;
    l.set_tone_to_point = [](const LoadedType&, int, int) {};
    l.convert_level_offset = [](const LoadedType&, int, int) {};
    l.set_output_level_all = [](int, int, int) {};
    l.start_continuous_run = [] {};
    l.stop_run = [] {};
    l.draw_band_average_result = [](const LoadedType&, graph::Canvas&, int, int, int, int) {};
    l.draw_ave_results = [](const LoadedType&, graph::Canvas&, int, int, int, int) {};
    l.reference_measured = [] { return std::int16_t{1}; };
    l.measure_compensated = [] { return std::int16_t{0}; };
}

// Channel A..D with limits and data, the Edit window's state on channel A's
// upper limit at the middle point.
void load_edit_graph() {
    ensure_application();
    set_setup_start_values();
    reset_graph_state();
    quiet_links();
    if (!g_typedb.loaded.curves.upper_limit_x) alloc_curve_buffers();
    auto& su = g_typedb.loaded.setup;
    su.POINT[0] = 500;
    su.START_FREQ[0] = 20;
    su.END_FREQ[0] = 20000;
    for (int g = 0; g < 4; ++g) {
        su.group_enabled[0][g] = 1;
        for (int i = 0; i < 500; ++i) {
            g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<short>(3000 + 200 * std::sin(i / 50.0));
            g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<short>(1000 + 200 * std::sin(i / 50.0));
            g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] =
                static_cast<short>(2000 + 1200 * std::sin(i / (30.0 + g * 7)));
        }
    }
    std::strcpy(g_settings.global_settings[8], "OFF");
    graph::init_graph_font(0);
    g_graph.client_rect = {0, 0, 1920, 1080};
    g_graph.readout_right = 1900;
    auto& gv = g_graph.view;
    gv.system = 0;
    gv.selected_curve = 1;
    gv.selected_group = 0;
    gv.cursor_point = 250;
    gv.line_start_mark = -1;
    gv.part_mark_point = -1;
    gv.stat_view = 1;
    gv.record_x_span = 1;
}

struct EditImage {
    QImage image{1920, 1080, QImage::Format_RGB32};
    EditImage() {
        image.fill(Qt::white);
        ui::DrawContext dc(&image);
        graph::DrawCanvas canvas(dc);
        paint_graph_view(g_typedb.loaded, canvas, 0, 0);
    }
    void send(int code) {
        ui::DrawContext dc(&image);
        graph::DrawCanvas canvas(dc);
        run_graph_command(g_typedb.loaded, canvas, nullptr, kEditView, code, 0, 0, 0, 0, 0);
    }
};

void BM_EditCursorMove(benchmark::State& state) {
    load_edit_graph();
    EditImage view;
    auto& gv = g_graph.view;
    int code = kCursorRight;
    for (auto _ : state) {
        if (gv.cursor_point >= 498) code = kCursorLeft;
        if (gv.cursor_point <= 1) code = kCursorRight;
        view.send(code);
    }
}
BENCHMARK(BM_EditCursorMove)->Unit(benchmark::kMicrosecond);

// A drag in draw mode moves the point at the cursor one step a notch; the
// selected curve is drawn again around it.
void BM_LimitPointDrag(benchmark::State& state) {
    load_edit_graph();
    EditImage view;
    int n = 0;
    for (auto _ : state) view.send((n++ / 20) % 2 == 0 ? kPointsUp : kPointsDown);
}
BENCHMARK(BM_LimitPointDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
