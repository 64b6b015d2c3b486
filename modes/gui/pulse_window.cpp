#include "modes/gui/pulse_window.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/held_key.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "modes/pulse_window.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace {

auto& gv = g_graph_view_state;
auto& pm = modes_state.pulse_mode;

// Vertical divisions of the time grid by range code: 5 ms, 1 ms at 3 ms.
int time_divisions(int puls_freq) {
    switch (puls_freq) {
        case 1:
            return 6;
        case 2:
            return 4;
        case 3:
            return 3;
        case 4:
            return 2;
        case 5:
            return 3;
        default:
            return 15;
    }
}

}  // namespace

TstView8::TstView8() {
    fast_item_on_ = pm.fast_cursor == 0 ? 1 : 0;
    normal_item_on_ = 1 - fast_item_on_;
}

void TstView8::redraw() {
    invalidate();
    draw_now();
}

void TstView8::low_mark() {
    if (pulse_low_mark()) redraw();
}

void TstView8::high_mark() {
    if (pulse_high_mark()) redraw();
}

void TstView8::reset_marks() {
    pulse_reset_marks();
    redraw();
}

void TstView8::cursor_left() {
    pulse_cursor_step(-1);
    redraw();
}

void TstView8::cursor_right() {
    pulse_cursor_step(+1);
    redraw();
}

void TstView8::toggle_fast() {
    pm.fast_cursor = pm.fast_cursor == 1 ? 0 : 1;
    fast_item_on_ = pm.fast_cursor == 0 ? 1 : 0;
    normal_item_on_ = 1 - fast_item_on_;
    redraw();
}

void TstView8::invert_graphics() {
    submode::invert_scheme(*this);
}

void TstView8::print() {
    submode::print(*this, *this);
}

void TstView8::on_key_down(int vk, int, int) {
    switch (vk) {
        case '0':
        case ui::VK_NUMPAD0:
            toggle_fast();
            return;
        case '1':
        case ui::VK_NUMPAD0 + 1:
            low_mark();
            return;
        case '2':
        case ui::VK_NUMPAD0 + 2:
            high_mark();
            return;
        case '4':
        case ui::VK_NUMPAD0 + 4:
            reset_marks();
            return;
        default:
            break;
    }
    switch (poll_held_key()) {
        case 75:
            cursor_left();
            return;
        case 77:
            cursor_right();
            return;
        default:
            return;
    }
}

void TstView8::on_mouse(const ui::MouseEvent& e) {
    const int x = e.pos.x, y = e.pos.y;
    if (!submode::in_plot_area(x, y)) return;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    if (e.kind == ui::MouseEvent::Down && e.button == ui::kMouseLeft &&
        (e.flags & ui::kMouseLeft)) {
        for (int i = 0; i < count; ++i) {
            if (gv.panels[i].group != 0) continue;
            // A click on no column keeps the cursor where it is.
            if (pulse_cursor_to(submode::point_in_column(gv.panels[0].group, x, g_setup.POINT[0])))
                redraw();
        }
    } else if (e.kind == ui::MouseEvent::DoubleClick && e.button == ui::kMouseMiddle &&
               e.flags == ui::kMouseMiddle) {
        toggle_fast();
    }
}

void TstView8::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    g_graph_client_rect = {0, 0, w, h};
    g_graph_view_width = static_cast<std::int16_t>(w + 4);
    g_graph_view_height = static_cast<std::int16_t>(h + 48);
    gv.system = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    canvas.select_graph_font();
    // Every paint starts on a blank image: the drawing is always the full one.
    pm.partial_redraw = 0;
    g_line_marks[0] = g_line_marks[1] = -1;
    discard_cursor_background();
    draw_panel_axes(canvas, gv.panel_count, 1, 43, w + 4, h + 48, 0, 0, 16, 0);
    PlotRequest r;
    r.view_kind = 7;
    r.cursor_point = pm.cursor;
    r.selected_group = 0;
    r.selected_curve = 16;
    r.single_panel = 1;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(canvas, r);
    submode::draw_fast_label(canvas, pm.fast_cursor == 1);

    const int left = gv.area_left1, right = gv.area_right2;
    const int top = gv.area_top1 + 1, bottom = gv.area_bottom2 - 1;
    const int freq = g_setup.PULS_FREQ[0][0];
    const graph::GraphPen grid{graph::LineStyle::Solid, graph::graph_line_width(),
                               graph::colour_grey};
    const graph::GraphPen old_pen = canvas.select_pen(grid);
    const double dx = static_cast<double>(right - left) / time_divisions(freq);
    for (double a = 1; static_cast<int>(a) < right - left; a += dx) {
        canvas.move_to(left + static_cast<int>(a), top);
        canvas.line_to(left + static_cast<int>(a), bottom);
    }
    const double a = 1 + (bottom - top) / 2.0;
    if (static_cast<int>(a) < bottom - top) {
        canvas.move_to(left, bottom - static_cast<int>(a));
        canvas.line_to(right, bottom - static_cast<int>(a));
    }
    canvas.select_pen(old_pen);

    const graph::Rgb text = canvas.set_text_colour(graph::colour_white);
    const graph::Rgb bk = canvas.set_bk_colour(graph::colour_dark_grey);
    const std::string label = pulse_time_label(freq, g_setup.POINT[0], pm.cursor);
    canvas.text_out(g_graph_view_width - 12 * canvas.max_char_width() - 5, 1, label);
    canvas.set_bk_colour(bk);
    canvas.set_text_colour(text);
    canvas.restore_font();
}

bool TstView8::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TstView8::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TstFrame8::TstFrame8() : ui::Frame(IDR_PULSE_WINDOW) {
    set_text(" Z950 - Edit - Puls window Mode");
    saved_points_ = open_pulse_window(gv.cursor_point);
    auto owned = std::make_unique<TstView8>();
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(200, 939, 67));
    create_status_bar();

    TstView8& v = *view_;
    on_command(ID_PULSE_LOW_MARK, [&v] { v.low_mark(); });
    on_command(ID_PULSE_HIGH_MARK, [&v] { v.high_mark(); });
    on_command(ID_PULSE_RESET, [&v] { v.reset_marks(); });
    on_update(ID_PULSE_RESET, [](ui::CommandState& st) { st.enable(pm.reset_on == 1); });
    on_command(ID_PULSE_INVERT, [&v] { v.invert_graphics(); });
    on_command(ID_PULSE_PRINT, [&v] { v.print(); });
    on_command(ID_PULSE_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_PULSE_EXIT, [this] { close(); });
    on_command(ID_PULSE_NORMAL, [&v] { v.toggle_fast(); });
    on_update(ID_PULSE_NORMAL, [&v](ui::CommandState& st) { st.enable(v.normal_item_on() == 1); });
    on_command(ID_PULSE_FAST, [&v] { v.toggle_fast(); });
    on_update(ID_PULSE_FAST, [&v](ui::CommandState& st) { st.enable(v.fast_item_on() == 1); });
    on_command(ID_PULSE_LEFT, [&v] { v.cursor_left(); });
    on_command(ID_PULSE_RIGHT, [&v] { v.cursor_right(); });
}

TstFrame8::~TstFrame8() {
    close_pulse_window(saved_points_);
}

void TstFrame8::on_size(int size_type, int, int) {
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) {
        pm.focus_lost = 1;
        invalidate();
    }
    keep_dialog_placement(*this, placement_calls_);
}

void start_tst8_window(ui::Window& opener) {
    TstFrame8 frame;
    open_mode_window(opener, frame);
}
