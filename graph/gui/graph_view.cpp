/*
 * Shows the graph layer's pictures on the screen and on paper. Drawing takes its size, readout
 * position and system from g_graph, which the views share, so a ScreenLayout remembers the values
 * of one view and puts them in place when that view is sized or invalidated. Full paint and
 * command redraw both go through a DrawCanvas on the backing image. Printing sets the shared size
 * and readout for the page and puts them back afterwards.
 */
#include "graph/gui/graph_view.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <utility>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "platform/ui/draw.h"
#include "typedb/typedb_state.h"

namespace graph {

namespace {

// The readout line ends a little inside the right edge.
constexpr int kReadoutMargin = 10;

// What a paint changes that belongs to the picture on the screen.
struct ScreenRecords {
    std::int16_t cursor_saved, quick_redraw, delta_reference, last_single_panel;
    CursorBox cursor_box, cursor_restore_box;
    std::unique_ptr<PixelBlock> cursor_background;
    RecordedCurve recorded_curve;
    std::int16_t cursor_marks[4], line_marks[2], marker_lines[2], include_marks[2][4];
    std::int16_t window_mark_points[4], window_mark_x[4], line_mark_x[2], marker_line_x[2],
        include_mark_x[2][4];

    // Works as a guard: the records are taken from g_graph on construction and returned at the end
    // of the scope. The cursor background is moved, not copied, so g_graph holds none while the
    // page is painted.
    ScreenRecords() { move_records(g_graph, *this); }
    ~ScreenRecords() { move_records(*this, g_graph); }

    // The records have the same names here as in the graph state, so one list
    // serves both ways.
    template <class From, class To>
    static void move_records(From& from, To& to) {
        to.cursor_saved = from.cursor_saved;
        to.quick_redraw = from.quick_redraw;
        to.delta_reference = from.delta_reference;
        to.last_single_panel = from.last_single_panel;
        to.cursor_box = from.cursor_box;
        to.cursor_restore_box = from.cursor_restore_box;
        to.cursor_background = std::move(from.cursor_background);
        to.recorded_curve = from.recorded_curve;
        copy(to.cursor_marks, from.cursor_marks);
        copy(to.line_marks, from.line_marks);
        copy(to.marker_lines, from.marker_lines);
        copy(to.include_marks, from.include_marks);
        copy(to.window_mark_points, from.window_mark_points);
        copy(to.window_mark_x, from.window_mark_x);
        copy(to.line_mark_x, from.line_mark_x);
        copy(to.marker_line_x, from.marker_line_x);
        copy(to.include_mark_x, from.include_mark_x);
    }
    template <class T, std::size_t N>
    static void copy(T (&to)[N], const T (&from)[N]) {
        // N is deduced from both arrays, so a record whose length differs from its twin in the
        // graph state does not compile.
        std::memcpy(to, from, sizeof to);
    }
};

}  // namespace

ScreenLayout::ScreenLayout(Readout readout, int system)
    : readout_right_(g_graph.readout_right), readout_(readout), system_(system) {}

void ScreenLayout::resize(int cx, int cy) {
    // The backing image is at least one pixel each way.
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    client_ = {0, 0, cx, cy};
    if (readout_ == Readout::Own) readout_right_ = static_cast<std::int16_t>(cx - kReadoutMargin);
    sized_ = true;
    use();
}

void ScreenLayout::use() const {
    if (!sized_) return;
    g_graph.client_rect = client_;
    if (readout_ != Readout::None) g_graph.readout_right = readout_right_;
    if (system_ >= 0) g_graph.view.system = static_cast<std::int16_t>(system_);
}

void GraphView::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    const QImage* image = backing_image();
    const int width = image && !image->isNull() ? image->width() : 800;
    const int height = image && !image->isNull() ? image->height() : 600;
    dc.set_map_mode(ui::MapMode::Isotropic);
    dc.set_window_ext({width, height});
    // Isotropic mapping uses one scale both ways: an 800 by 600 picture on a 4000 by 6000 area is
    // scaled by 5 to 4000 by 3000. The sign of the height is dropped, as it tells direction and
    // not size.
    dc.set_viewport_ext({info.draw_rect.width(), std::abs(info.draw_rect.height())});
    ScreenRecords keep;
    const GraphClientRect client = g_graph.client_rect;
    const std::int16_t readout = g_graph.readout_right;
    g_graph.client_rect = {0, 0, width, height};
    g_graph.readout_right = static_cast<std::int16_t>(width - kReadoutMargin);
    DrawCanvas canvas(dc);
    paint_graph_view(g_typedb.loaded, canvas, window_kind_, chain_step_);
    g_graph.client_rect = client;
    g_graph.readout_right = readout;
}

void ScreenView::on_size(int, int cx, int cy) {
    screen_.resize(cx, cy);
}

void ScreenView::invalidate() {
    // The layout goes in first, because the paint that follows reads g_graph, where another view
    // may have left its own values.
    screen_.use();
    ui::View::invalidate();
}

void GraphView::on_draw(QImage* image) {
    ui::DrawContext dc(image);
    DrawCanvas canvas(dc);
    paint_graph_view(g_typedb.loaded, canvas, window_kind_, chain_step_);
}

void GraphView::command_redraw() {
    QImage* image = backing_image();
    if (!image || image->isNull()) return;
    {
        // The inner scope ends the drawing on the image before refresh() shows it.
        ui::DrawContext dc(image);
        DrawCanvas canvas(dc);
        redraw_graph_view(g_typedb.loaded, canvas, window_kind_, chain_step_);
    }
    refresh();
}

}  // namespace graph
