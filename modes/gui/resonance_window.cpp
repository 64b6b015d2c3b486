#include "modes/gui/resonance_window.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string>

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
#include "modes/resonance_mode.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "run/resonance.h"
#include "run/run_links.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "typedb/globals.h"

namespace {

auto& gv = g_graph_view_state;
auto& rm = modes_state.resonance_mode;

std::string two_decimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Writes the panels' texts: labels in the label colours, values in the
// colours of their verdict.
class Panels {
  public:
    Panels(graph::Canvas& dc, int w, int h) : dc_(dc), w_(w) {
        cw_ = g_graph_char_width;
        m_ = dc.max_char_width();
        row1_ = h - g_graph_char_height - 65;
        row2_ = row1_ + g_graph_char_height;
        labels();
    }
    ~Panels() {
        dc_.set_text_colour(text_);
        dc_.set_bk_colour(bk_);
    }

    void labels() {
        dc_.set_text_colour(graph::g_background_colour);
        dc_.set_bk_colour(graph::colour_white);
    }
    void judged(char verdict) {
        if (verdict == '1') {
            dc_.set_text_colour(graph::colour_yellow);
            dc_.set_bk_colour(graph::colour_red);
        } else if (verdict == '0') {
            dc_.set_text_colour(graph::colour_white);
            dc_.set_bk_colour(graph::colour_dark_green);
        }
    }
    // A column at w * sixths / 6 + offset cw, at least `least` cw; false
    // when `need` cw do not fit.
    bool column(int sixths, int offset, int least, int need, int& x) const {
        x = std::max(w_ * sixths / 6 + offset * cw_, least * cw_);
        return x + need * cw_ < w_;
    }
    void limits(int x, const LimitTexts& t, int label_dx = 0, int value_dx = 5) {
        out(x + label_dx * cw_, row1_, "hi =     ");
        out(x + label_dx * cw_, row2_, "lo =     ");
        out(x + value_dx * cw_, row1_, t.high);
        out(x + value_dx * cw_, row2_, t.low);
    }
    void out(int x, int y, const std::string& text) { dc_.text_out(x, y, text); }

    int cw_ = 0, m_ = 0, row1_ = 0, row2_ = 0;

  private:
    graph::Canvas& dc_;
    int w_;
    graph::Rgb text_ = dc_.set_text_colour(graph::g_background_colour);
    graph::Rgb bk_ = dc_.set_bk_colour(graph::colour_white);
};

void draw_value_panels(graph::Canvas& dc, int w, int h) {
    const TypeSetup& t = g_setup;
    const std::string rq = format_rq_text();
    std::snprintf(rm.rq_text, sizeof rm.rq_text, "%s", rq.c_str());
    if (rm.r_on == 1) {
        after_r_dialog();
        rm.partial_redraw = 0;
    }
    const ResonanceVerdicts v = resonance_verdicts();
    Panels p(dc, w, h);
    const int cw = p.cw_;
    const std::string blanks7(7, ' '), blanks11(11, ' ');
    int x = 0;
    if (rm.q_on == 1) {
        if (p.column(1, -1, 9, 10, x))
            p.limits(x, limit_texts(t.Q_HIGH[0][0], t.Q_LOW[0][0], 0.01, 2));
        if (p.column(1, -12, 4, 8, x)) {
            p.out(x, p.row1_, "Q = ");
            p.out(x - p.m_, p.row2_, blanks11);
            if (t.Q_TYPE[0][0] == 5 || t.Q_TYPE[0][0] == 6) {
                p.out(x - p.m_, p.row2_, "Re =      ");
                p.out(x + 4 * cw, p.row2_, two_decimals(measured_re()));
            }
            p.judged(v.q);
            p.out(x + 4 * cw, p.row1_, blanks7);
            p.out(x + 4 * cw, p.row1_, rm.q_text);
            p.labels();
        }
    }
    if (rm.qr_on == 1) {
        if (p.column(2, 0, 18, 8, x))
            p.limits(x, limit_texts(t.QR_HIGH[0][0], t.QR_LOW[0][0], 1, 1), 1, 6);
        if (p.column(2, -12, 27, 9, x)) {
            p.out(x - cw, p.row1_, "Rq = ");
            p.judged(v.rq);
            p.out(x + 3 * cw, p.row1_, blanks7);
            p.out(x + 3 * cw, p.row1_, rm.rq_text);
            p.labels();
        }
    }
    if (rm.r_on == 1) {
        if (p.column(3, 1, 18, 9, x))
            p.limits(x, limit_texts(t.R_HIGH[0][0], t.R_LOW[0][0], 0.1, 2));
        if (p.column(3, -12, 27, 9, x)) {
            p.out(x, p.row1_, "R = ");
            p.judged(v.r);
            p.out(x + 4 * cw, p.row1_, blanks7);
            p.out(x + 4 * cw, p.row1_, rm.r_text);
            p.labels();
        }
    }
    if (rm.f_on == 1) {
        if (p.column(4, -12, 18, 9, x)) {
            p.out(x, p.row1_, "F =    ");
            p.judged(v.f);
            p.out(x + 4 * cw, p.row1_, rm.f_text);
            p.labels();
        }
        if (p.column(4, 1, 27, 9, x))
            p.limits(x, limit_texts(t.F_HIGH[0][0], t.F_LOW[0][0], 0.1, 1));
    }
    if (rm.ebp_on == 1) {
        if (p.column(5, -8, 31, 9, x)) {
            p.out(x - 2 * cw, p.row2_, blanks11);
            if (t.EBP_TYPE[0][0] == 2) {
                p.out(x - 2 * cw, p.row2_, " Re =      ");
                p.out(x + 4 * cw, p.row2_, two_decimals(measured_re()));
            }
            p.out(x - 2 * cw, p.row1_, "EBP =         ");
            p.judged(v.ebp);
            p.out(x + 4 * cw, p.row1_, rm.ebp_text);
            p.labels();
        }
        if (p.column(5, 4, 32, 9, x))
            p.limits(x, limit_texts(t.EBP_HIGH[0][0], t.EBP_LOW[0][0], 0.01, 1));
    }
}

}  // namespace

TstView6::TstView6() {
    fast_item_on_ = rm.fast_cursor == 0 ? 1 : 0;
    normal_item_on_ = 1 - fast_item_on_;
}

void TstView6::redraw() {
    invalidate();
    draw_now();
}

void TstView6::low_limit() {
    resonance_low_limit(gv.cursor_point);
    redraw();
}

void TstView6::high_limit() {
    resonance_high_limit(gv.cursor_point);
    redraw();
}

void TstView6::reset_limits() {
    resonance_reset_limits();
    redraw();
}

void TstView6::low2_limit() {
    r_low_limit(gv.cursor_point);
    redraw();
}

void TstView6::high2_limit() {
    r_high_limit(gv.cursor_point);
    redraw();
}

void TstView6::reset2_limits() {
    r_reset_limits();
    redraw();
}

void TstView6::f_set() {
    qsmqfset dialog(f_limit_resource(), this);
    dialog.run_modal();
    after_f_dialog();
    redraw();
}

void TstView6::q_set() {
    qsm_qset dialog(q_limit_resource(), this);
    dialog.run_modal();
    after_q_dialog();
    redraw();
}

void TstView6::ebp_set() {
    testdialogs::run_ebp_test(this);
    after_ebp_dialog();
    redraw();
}

void TstView6::r_set() {
    testdialogs::run_r_test(this);
    after_r_dialog();
    redraw();
}

void TstView6::qr_set() {
    testdialogs::run_qr_set(this);
    rm.partial_redraw = 1;
    redraw();
}

void TstView6::after_cursor_move() {
    rm.partial_redraw = rm.focus_lost == 1 ? 0 : 1;
    rm.focus_lost = 0;
    redraw();
}

void TstView6::cursor_left() {
    gv.cursor_point = static_cast<std::int16_t>(resonance_cursor_step(gv.cursor_point, -1));
    after_cursor_move();
}

void TstView6::cursor_right() {
    gv.cursor_point = static_cast<std::int16_t>(resonance_cursor_step(gv.cursor_point, +1));
    after_cursor_move();
}

void TstView6::toggle_fast() {
    rm.fast_cursor = static_cast<std::int16_t>(1 - rm.fast_cursor);
    fast_item_on_ = rm.fast_cursor == 0 ? 1 : 0;
    normal_item_on_ = 1 - fast_item_on_;
    redraw();
}

void TstView6::invert_graphics() {
    submode::invert_scheme(*this);
}

void TstView6::print() {
    submode::print(*this, *this);
}

void TstView6::on_key_down(int vk, int, int) {
    switch (submode::digit_key(vk)) {
        case 0:
            toggle_fast();
            return;
        case 1:
            low_limit();
            return;
        case 2:
            high_limit();
            return;
        case 4:
            reset_limits();
            return;
        case 6:
            low2_limit();
            return;
        case 7:
            high2_limit();
            return;
        case 9:
            reset2_limits();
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

void TstView6::on_mouse(const ui::MouseEvent& e) {
    const int x = e.pos.x, y = e.pos.y;
    if (!submode::in_plot_area(x, y)) return;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    for (int i = 0; i < count; ++i) {
        if (gv.panels[i].group != 2) continue;
        if (e.kind == ui::MouseEvent::Down && e.button == ui::kMouseLeft &&
            (e.flags & ui::kMouseLeft)) {
            gv.active_panel = static_cast<std::int16_t>(i);
            const int p = submode::point_in_column(2, x, g_setup.POINT[0]);
            // A click on no column keeps the cursor where it is.
            if (p < 0) return;
            gv.cursor_point = static_cast<std::int16_t>(p);
            after_cursor_move();
        } else if (e.kind == ui::MouseEvent::DoubleClick && e.button == ui::kMouseMiddle &&
                   e.flags == ui::kMouseMiddle) {
            toggle_fast();
        }
        return;
    }
}

void TstView6::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    g_graph_client_rect = {0, 0, w, h};
    g_graph_view_width = static_cast<std::int16_t>(w + 4);
    g_graph_view_height = static_cast<std::int16_t>(h + 48);
    gv.system = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // Every paint starts on a blank image: the drawing is always the full one.
    rm.partial_redraw = 0;
    layout_graph_panels(canvas, 3, 0, 0, 0, 0, 0, 0, 0);
    discard_cursor_background();
    reset_cursor_marks();
    PlotRequest r;
    r.view_kind = 0;
    r.cursor_point = gv.cursor_point;
    r.selected_group = 2;
    r.selected_curve = 3;
    r.single_panel = 3;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.channel_c_view = 1;
    r.part_mark_point = -1;
    draw_graph_curves(canvas, r);
    canvas.select_graph_font();
    submode::draw_fast_label(canvas, rm.fast_cursor == 1);
    draw_value_panels(canvas, w + 4, h + 48);
    canvas.restore_font();
}

bool TstView6::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TstView6::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TstFrame6::TstFrame6() : ui::Frame(IDR_RESONANCE_WINDOW) {
    set_text(" Z950 - Edit - Resonance Mode");
    // The plotter draws no pulse window while this window is open.
    saved_puls_on_ = g_setup.PULS_ON[0][0];
    g_setup.PULS_ON[0][0] = 0;
    gv.cursor_point = static_cast<std::int16_t>(open_resonance_mode(gv.cursor_point));
    auto owned = std::make_unique<TstView6>();
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(2567, 2568, 2569));
    create_status_bar();

    TstView6& v = *view_;
    struct Command {
        int id;
        void (TstView6::*run)();
        int ResonanceModeState::*enabled;
    };
    static constexpr Command kCommands[] = {
        {ID_RES_LOW_LIMIT, &TstView6::low_limit, nullptr},
        {ID_RES_HIGH_LIMIT, &TstView6::high_limit, nullptr},
        {ID_RES_RESET, &TstView6::reset_limits, &ResonanceModeState::reset_on},
        {ID_RES_LOW2_LIMIT, &TstView6::low2_limit, nullptr},
        {ID_RES_HIGH2_LIMIT, &TstView6::high2_limit, nullptr},
        {ID_RES_RESET2, &TstView6::reset2_limits, &ResonanceModeState::reset2_on},
        {ID_RES_F_SET, &TstView6::f_set, &ResonanceModeState::f_on},
        {ID_RES_Q_SET, &TstView6::q_set, &ResonanceModeState::q_on},
        {ID_RES_EBP, &TstView6::ebp_set, &ResonanceModeState::ebp_on},
        {ID_RES_R_SET, &TstView6::r_set, &ResonanceModeState::r_on},
        {ID_RES_QR, &TstView6::qr_set, &ResonanceModeState::qr_on},
        {ID_RES_INVERT, &TstView6::invert_graphics, nullptr},
        {ID_RES_PRINT, &TstView6::print, nullptr},
        {ID_RES_LEFT, &TstView6::cursor_left, nullptr},
        {ID_RES_RIGHT, &TstView6::cursor_right, nullptr},
    };
    for (const Command& c : kCommands) {
        on_command(c.id, [&v, run = c.run] { (v.*run)(); });
        if (c.enabled)
            on_update(c.id, [e = c.enabled](ui::CommandState& st) { st.enable(rm.*e == 1); });
    }
    on_command(ID_RES_NORMAL, [&v] { v.toggle_fast(); });
    on_update(ID_RES_NORMAL, [&v](ui::CommandState& st) { st.enable(v.normal_item_on() == 1); });
    on_command(ID_RES_FAST, [&v] { v.toggle_fast(); });
    on_update(ID_RES_FAST, [&v](ui::CommandState& st) { st.enable(v.fast_item_on() == 1); });
    on_command(ID_RES_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_RES_EXIT, [this] { close(); });
}

TstFrame6::~TstFrame6() {
    g_setup.PULS_ON[0][0] = saved_puls_on_;
}

void TstFrame6::on_size(int size_type, int, int) {
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) {
        rm.focus_lost = 1;
        invalidate();
    }
    keep_dialog_placement(*this, placement_calls_);
}

void start_tst6_window(ui::Window& opener) {
    TstFrame6 frame;
    open_mode_window(opener, frame);
}
