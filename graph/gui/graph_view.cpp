#include "graph/gui/graph_view.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <utility>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "platform/ui/draw.h"

namespace graph {

namespace {

// The readout line ends a little inside the right edge.
constexpr int kReadoutMargin = 10;

// What a paint changes that belongs to the picture on the screen.
struct ScreenRecords {
    std::int16_t cursor_saved, quick_redraw, delta_reference, last_single_panel;
    CursorBox box, restore_box;
    std::unique_ptr<PixelBlock> background;
    RecordedCurve recorded;
    std::int16_t cursor_marks[4], line_marks[2], marker_lines[2], include_marks[2][4];
    std::int16_t mark_points[4], mark_x[4], line_mark_x[2], marker_line_x[2], include_mark_x[2][4];

    ScreenRecords() {
        cursor_saved = g_graph.cursor_saved;
        quick_redraw = g_graph.quick_redraw;
        delta_reference = g_graph.delta_reference;
        last_single_panel = g_graph.last_single_panel;
        box = g_graph.cursor_box;
        restore_box = g_graph.cursor_restore_box;
        background = std::move(g_graph.cursor_background);
        recorded = g_graph.recorded_curve;
        copy(cursor_marks, g_graph.cursor_marks);
        copy(line_marks, g_graph.line_marks);
        copy(marker_lines, g_graph.marker_lines);
        copy(include_marks, g_graph.include_marks);
        copy(mark_points, g_graph.window_mark_points);
        copy(mark_x, g_graph.window_mark_x);
        copy(line_mark_x, g_graph.line_mark_x);
        copy(marker_line_x, g_graph.marker_line_x);
        copy(include_mark_x, g_graph.include_mark_x);
    }
    ~ScreenRecords() {
        g_graph.cursor_saved = cursor_saved;
        g_graph.quick_redraw = quick_redraw;
        g_graph.delta_reference = delta_reference;
        g_graph.last_single_panel = last_single_panel;
        g_graph.cursor_box = box;
        g_graph.cursor_restore_box = restore_box;
        g_graph.cursor_background = std::move(background);
        g_graph.recorded_curve = recorded;
        copy(g_graph.cursor_marks, cursor_marks);
        copy(g_graph.line_marks, line_marks);
        copy(g_graph.marker_lines, marker_lines);
        copy(g_graph.include_marks, include_marks);
        copy(g_graph.window_mark_points, mark_points);
        copy(g_graph.window_mark_x, mark_x);
        copy(g_graph.line_mark_x, line_mark_x);
        copy(g_graph.marker_line_x, marker_line_x);
        copy(g_graph.include_mark_x, include_mark_x);
    }
    template <class T, std::size_t N>
    static void copy(T (&to)[N], const T (&from)[N]) {
        std::memcpy(to, from, sizeof to);
    }
};

}  // namespace

void GraphView::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    const QImage* image = backing_image();
    const int width = image && !image->isNull() ? image->width() : 800;
    const int height = image && !image->isNull() ? image->height() : 600;
    dc.set_map_mode(ui::MapMode::Isotropic);
    dc.set_window_ext({width, height});
    dc.set_viewport_ext({info.draw_rect.width(), std::abs(info.draw_rect.height())});
    ScreenRecords keep;
    const GraphClientRect client = g_graph.client_rect;
    const std::int16_t readout = g_graph.readout_right;
    g_graph.client_rect = {0, 0, width, height};
    g_graph.readout_right = static_cast<std::int16_t>(width - kReadoutMargin);
    DrawCanvas canvas(dc);
    paint_graph_view(canvas, window_kind_, chain_step_);
    g_graph.client_rect = client;
    g_graph.readout_right = readout;
}

void GraphView::on_draw(QImage* image) {
    g_graph.client_rect = {0, 0, image->width(), image->height()};
    g_graph.readout_right = static_cast<std::int16_t>(image->width() - kReadoutMargin);
    ui::DrawContext dc(image);
    DrawCanvas canvas(dc);
    paint_graph_view(canvas, window_kind_, chain_step_);
}

void GraphView::command_redraw() {
    QImage* image = backing_image();
    if (!image || image->isNull()) return;
    {
        ui::DrawContext dc(image);
        DrawCanvas canvas(dc);
        redraw_graph_view(canvas, window_kind_, chain_step_);
    }
    refresh();
}

}  // namespace graph
