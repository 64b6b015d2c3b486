/*
 * Gives the sub-mode windows their common behaviour and leaves the cursor step and the drawing to
 * the derived view. Keys and mouse events go to the cursor input, which calls back into the view
 * as its target; digit keys with a command registered through on_digit are taken out before that.
 * The fast cursor and focus_lost are references into the sub-mode's own state, so view and frame
 * change them there.
 */
#include "modes/gui/submode_window.h"

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "app/gui/held_key.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "graph/gui/draw_canvas.h"
#include "graph/gui/graph_keys.h"
#include "modes/gui/submode_drawing.h"
#include "platform/ui/draw.h"
#include "typedb/typedb_state.h"

SubmodeView::SubmodeView(SubmodeFlags flags, const graph::GraphCursorInput::Rules& rules)
    : graph::ScreenView(graph::ScreenLayout(graph::ScreenLayout::Readout::Opener, 0)),
      flags_(flags),
      cursor_(rules) {}

void SubmodeView::redraw() {
    invalidate();
    draw_now();
}

void SubmodeView::after_cursor_move() {
    flags_.focus_lost = 0;
    redraw();
}

void SubmodeView::toggle_fast() {
    flags_.fast_cursor = static_cast<std::int16_t>(flags_.fast_cursor == 1 ? 0 : 1);
    redraw();
}

void SubmodeView::invert_graphics() {
    submode::invert_scheme(*this);
}

void SubmodeView::print() {
    submode::print(*this, *this);
}

void SubmodeView::on_digit(int d, std::function<void()> command) {
    // Digit 0 is refused here and falls through to the cursor input.
    if (d > 0 && d < 10) digits_[d] = std::move(command);
}

bool SubmodeView::take_key(graph::GraphKey k) {
    const int d = graph::digit_of(k);
    if (d > 0 && digits_[d]) {
        digits_[d]();
        return true;
    }
    return cursor_.key(k, *this);
}

void SubmodeView::on_key_down(int vk, int, int) {
    // The held key is polled only when the pressed one was not taken, so one event does not run
    // two commands.
    if (!take_key(graph::pressed_graph_key(vk))) take_key(graph::held_graph_key(poll_held_key()));
}

void SubmodeView::on_mouse(const ui::MouseEvent& e) {
    cursor_.mouse(g_typedb.loaded, graph::pointer_event(e), *this);
}

void SubmodeView::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // The layout counts a larger size than the image has: 800 by 600 is passed as 804 by 648.
    paint(canvas, w + 4, h + 48);
}

bool SubmodeView::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void SubmodeView::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

void HeldSubmodeDisplay::put_back() {
    // Called by the owner and again by the destructor; the flag lets the display be put back once.
    if (put_back_) return;
    put_back_ = true;
    saved_.put_back(true);
}

// --- Frame

SubmodeFrame::SubmodeFrame(int resource, const char* caption, int& focus_lost)
    : ui::Frame(resource), focus_lost_(focus_lost) {
    set_text(caption);
}

void SubmodeFrame::create_bars(const int (&toolbar)[3]) {
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(toolbar));
    create_status_bar();
}

void SubmodeFrame::speed_commands(SubmodeView& v, int normal_id, int fast_id, bool check) {
    on_command(normal_id, [&v] { v.toggle_fast(); });
    on_command(fast_id, [&v] { v.toggle_fast(); });
    if (check) {
        // fast_item_on is 1 while the cursor is normal, so it marks the Normal item here, whereas
        // below it enables Fast.
        on_update(normal_id, [&v](ui::CommandState& st) { st.check(v.fast_item_on() == 1); });
        on_update(fast_id, [&v](ui::CommandState& st) { st.check(v.normal_item_on() == 1); });
    } else {
        on_update(normal_id, [&v](ui::CommandState& st) { st.enable(v.normal_item_on() == 1); });
        on_update(fast_id, [&v](ui::CommandState& st) { st.enable(v.fast_item_on() == 1); });
    }
}

void SubmodeFrame::close_commands(int print_setup_id, int exit_id) {
    on_command(print_setup_id, [] { ui::print_setup(); });
    on_command(exit_id, [this] { close(); });
}

void SubmodeFrame::on_size(int size_type, int, int) {
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) {
        // Stays set until after_cursor_move clears it.
        focus_lost_ = 1;
        invalidate();
    }
    keep_dialog_placement(*this, placement_calls_);
}
