#include "modes/gui/gain_adjust_window.h"

#include <QImage>
#include <algorithm>

#include "app/app_state.h"
#include "app/gui/held_key.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gain_adjust.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "typedb/globals.h"

namespace {

auto& gv = g_graph_view_state;
auto& gm = modes_state.gain_adjust_mode;

}  // namespace

TstView7::TstView7(int channel) : channel_(channel) {
    saved_.take();
}

TstView7::~TstView7() {
    put_back_display();
}

void TstView7::on_create() {
    g_display_select = DisplaySelect{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    gv.channel_c_view = 0;
    gv.selected_curve = 1;
    for (int g = 0; g < 4; ++g) g_setup.display_range[0][g] = g_setup.display_offset[0][g] = 0;
    int* shown[4] = {&g_display_select.ch_a, &g_display_select.ch_b, &g_display_select.ch_c,
                     &g_display_select.ch_d};
    *shown[channel_] = 0;
    fast_checked_ = gm.fast_cursor == 1 ? 1 : 0;
    normal_checked_ = 1 - fast_checked_;
}

void TstView7::put_back_display() {
    if (put_back_) return;
    put_back_ = true;
    saved_.put_back(true);
}

void TstView7::new_value() {
    qsmt19nv dialog(new_value_resource(), this);
    if (dialog.run_modal() == ui::IDOK) gain_adjust_new_value_done();
    invalidate();
}

void TstView7::reset_value() {
    gain_adjust_reset_value(channel_);
    invalidate();
}

void TstView7::move_data() {
    qsm19mv dialog(move_data_resource(), this);
    dialog.run_modal();
    invalidate();
}

void TstView7::reset_move() {
    gain_adjust_reset_move(channel_);
    invalidate();
}

void TstView7::after_cursor_move() {
    gm.partial_redraw = gm.focus_lost == 1 ? 0 : 1;
    gm.focus_lost = 0;
    invalidate();
    draw_now();
}

void TstView7::cursor_left() {
    gv.cursor_point = static_cast<std::int16_t>(gain_adjust_cursor_step(gv.cursor_point, -1));
    after_cursor_move();
}

void TstView7::cursor_right() {
    gv.cursor_point = static_cast<std::int16_t>(gain_adjust_cursor_step(gv.cursor_point, +1));
    after_cursor_move();
}

void TstView7::toggle_fast() {
    gm.fast_cursor = static_cast<std::int16_t>(1 - gm.fast_cursor);
    fast_checked_ = gm.fast_cursor == 1 ? 1 : 0;
    normal_checked_ = 1 - fast_checked_;
    invalidate();
    draw_now();
}

void TstView7::invert_graphics() {
    submode::invert_scheme(*this);
}

void TstView7::print() {
    submode::print(*this, *this);
}

void TstView7::on_key_down(int vk, int, int) {
    switch (submode::digit_key(vk)) {
        case 0:
            toggle_fast();
            return;
        case 1:
            new_value();
            return;
        case 2:
            // As the greyed menu item: no scale step to take back.
            if (gm.reset_value_on == 1) reset_value();
            return;
        case 3:
            move_data();
            return;
        case 4:
            reset_move();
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

void TstView7::on_mouse(const ui::MouseEvent& e) {
    if (e.kind != ui::MouseEvent::Down || e.button != ui::kMouseLeft) return;
    const int x = e.pos.x, y = e.pos.y;
    if (!submode::in_plot_area(x, y)) return;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    for (int i = 0; i < count; ++i) {
        if (gv.panels[i].group != channel_) continue;
        // A click on no column keeps the cursor where it is.
        const int p = submode::point_in_column(channel_, x, g_setup.POINT[0]);
        if (p < 0) return;
        gv.cursor_point = static_cast<std::int16_t>(p);
        after_cursor_move();
        return;
    }
}

void TstView7::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    g_graph_client_rect = {0, 0, w, h};
    g_graph_view_width = static_cast<std::int16_t>(w + 4);
    g_graph_view_height = static_cast<std::int16_t>(h + 48);
    gv.system = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // Every paint starts on a blank image: the drawing is always the full one.
    gm.partial_redraw = 0;
    layout_graph_panels(canvas, channel_ + 1, 0, 0, 0, channel_, 0, 0, 0);
    discard_cursor_background();
    PlotRequest r;
    r.cursor_point = gv.cursor_point;
    r.selected_group = channel_;
    r.selected_curve = 1;
    r.single_panel = channel_ + 1;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(canvas, r);
    canvas.select_graph_font();
    submode::draw_fast_label(canvas, gm.fast_cursor == 1);
    canvas.restore_font();
}

bool TstView7::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TstView7::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TstFrame7::TstFrame7(int channel) : ui::Frame(IDR_GAIN_ADJUST_WINDOW) {
    set_text(" Z950 - Edit - Gain - Adjust Mode");
    auto owned = std::make_unique<TstView7>(channel);
    view_ = owned.get();
    set_view(std::move(owned));
    open_gain_adjust_mode(channel);
    view_->on_create();
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(195, 65, 938));
    create_status_bar();
    add_destroy_listener([this] { view_->put_back_display(); });

    TstView7& v = *view_;
    on_command(ID_GAIN_NEW_VALUE, [&v] { v.new_value(); });
    on_command(ID_GAIN_RESET_VALUE, [&v] { v.reset_value(); });
    on_update(ID_GAIN_RESET_VALUE, [](ui::CommandState& st) { st.enable(gm.reset_value_on == 1); });
    on_command(ID_GAIN_MOVE_DATA, [&v] { v.move_data(); });
    on_update(ID_GAIN_MOVE_DATA, [this](ui::CommandState& st) { st.enable(move_data_on_ == 1); });
    on_command(ID_GAIN_RESET_MOVE, [&v] { v.reset_move(); });
    on_update(ID_GAIN_RESET_MOVE, [this](ui::CommandState& st) { st.enable(reset_move_on_ == 1); });
    on_command(ID_GAIN_INVERT, [&v] { v.invert_graphics(); });
    on_command(ID_GAIN_PRINT, [&v] { v.print(); });
    on_command(ID_GAIN_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_GAIN_EXIT, [this] { close(); });
    on_command(ID_GAIN_NORMAL, [&v] { v.toggle_fast(); });
    on_update(ID_GAIN_NORMAL, [&v](ui::CommandState& st) { st.check(v.normal_checked() == 1); });
    on_command(ID_GAIN_FAST, [&v] { v.toggle_fast(); });
    on_update(ID_GAIN_FAST, [&v](ui::CommandState& st) { st.check(v.fast_checked() == 1); });
    on_command(ID_GAIN_LEFT, [&v] { v.cursor_left(); });
    on_command(ID_GAIN_RIGHT, [&v] { v.cursor_right(); });
}

void TstFrame7::on_size(int size_type, int, int) {
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) {
        gm.focus_lost = 1;
        invalidate();
    }
    keep_dialog_placement(*this, placement_calls_);
}

void start_tst7_window(ui::Window& opener) {
    const int g = g_graph_view_state.selected_group;
    if (!gain_adjust_channel(g)) return;
    TstFrame7 frame(g);
    open_mode_window(opener, frame);
}
