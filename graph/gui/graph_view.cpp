#include "graph/gui/graph_view.h"

#include <QImage>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "platform/ui/draw.h"

namespace graph {

namespace {

// The readout line ends a little inside the right edge.
constexpr int kReadoutMargin = 10;

}  // namespace

void GraphView::on_draw(QImage* image) {
    g_graph_client_rect = {0, 0, image->width(), image->height()};
    g_readout_right = static_cast<std::int16_t>(image->width() - kReadoutMargin);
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
