/*
 * Feeds key presses and mouse events to the view's cursor input and prints the window from a
 * stored picture. A key goes first to the view's own keys, then to the cursor. Printing depends on
 * order: the picture is saved before the print dialog starts, and the page is later filled from
 * it.
 */
#include "graphcmd/gui/graph_cursor_view.h"

#include "app/app_state.h"
#include "app/gui/held_key.h"
#include "app/gui/view_image.h"
#include "graph/gui/graph_keys.h"
#include "platform/ui/print.h"
#include "typedb/typedb_state.h"

namespace graphcmd {

GraphCursorView::GraphCursorView(const graph::GraphCursorInput::Rules& rules, int view_kind,
                                 int chain_step, int spectrum)
    : GraphCommandView(view_kind, chain_step, spectrum), cursor_(rules) {}

bool GraphCursorView::take_key(graph::GraphKey k) {
    return own_key(k) || cursor_.key(k, *this);
}

void GraphCursorView::on_key_down(int vk, int, int) {
    // When nothing takes the pressed key, the key polled as held down gets a second try.
    if (!take_key(graph::pressed_graph_key(vk))) take_key(graph::held_graph_key(poll_held_key()));
}

void GraphCursorView::on_mouse(const ui::MouseEvent& e) {
    cursor_.mouse(g_typedb.loaded, graph::pointer_event(e), *this);
}

bool GraphCursorView::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void GraphCursorView::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

void GraphCursorView::print_view() {
    save_view_image(this, g_app.home_path);
    ui::print_view(*this);
}

}  // namespace graphcmd
