/*
 * Paints the run tables into the image handed to on_draw, then the result area over them, and
 * flips one setting on F8. The unit's state is fetched once per paint and used for both layers, so
 * they show the same unit. The graphs are laid out in the rectangle that on_size stored, which
 * therefore has to be up to date before a paint.
 */
#include "rundisplay/gui/run_tables_view.h"

#include <QImage>
#include <cstring>
#include <utility>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "rundisplay/gui/run_painter.h"
#include "rundisplay/result_area.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace rundisplay {

namespace {
constexpr int kVkF8 = ui::VK_F1 + 7;
}

void toggle_impedance_rows() {
    // Both texts have four characters, so either one replaces the other completely.
    std::strcpy(g_settings.global_settings[81], impedance_rows_on() ? "OFF " : "ON  ");
}

RunTablesView::RunTablesView(StateSource source) : source_(std::move(source)) {}

RunPicture RunTablesView::draw_result_area(ui::DrawContext& dc, const RunGrid& grid,
                                           const RunScreenState& unit) {
    RunPicture area(grid);
    if (!g_rundisplay.flags.result_area && !g_rundisplay.flags.view_mode) return area;
    graph::DrawCanvas canvas(dc);
    rundisplay::draw_result_area(g_typedb.loaded, canvas, area, unit);
    return area;
}

void RunTablesView::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const RunGrid grid = run_grid_for_client(image->width(), image->height());
    ui::DrawContext dc(image);
    const RunScreenState unit = source_ ? source_() : RunScreenState{};
    paint_run_picture(dc, paint_run_tables(g_typedb.loaded, grid, unit));
    // The graphs reach `dc` while the argument is evaluated; the returned texts are painted after
    // that and so lie on top of them.
    paint_run_picture(dc, draw_result_area(dc, grid, unit));
}

// The result area's graph is laid out in the view's size; painting only
// reads it.
void RunTablesView::on_size(int, int cx, int cy) {
    g_graph.client_rect = {0, 0, cx, cy};
}

void RunTablesView::on_key_down(int vk, int, int) {
    if (vk != kVkF8) return;
    // A held key toggles once.
    if (f8_held_) return;
    f8_held_ = true;
    toggle_impedance_rows();
    invalidate();
}

void RunTablesView::on_key_up(int vk, int) {
    // Only the release arms the key again for its next toggle.
    if (vk == kVkF8) f8_held_ = false;
}

}  // namespace rundisplay
