/*
 * Lets the user set the resonance limits at a cursor on the impedance view's curve and shows the
 * measured Q, Rq, R, F and EBP values with their limits below it. Commands and digit keys share
 * the view's methods, which hand the loaded type and the cursor point to the resonance functions
 * and then redraw. Each paint plots the curve first and then writes the value panels that the mode
 * state has switched on, coloured by verdict. The frame holds the pulse window back and settles
 * the cursor before the view is made.
 */
#include "modes/gui/resonance_window.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "modes/resonance_mode.h"
#include "resources/modes3_ids.h"
#include "run/links.h"
#include "run/resonance.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& rm = modes_state.resonance_mode;

// Rounds to two places, so 3.456 gives "3.46". The text is cut at 31 characters, the room in the
// buffer.
std::string two_decimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Writes the panels' texts: labels in the label colours, values in the
// colours of their verdict.
class Panels {
  public:
    // The caller's colours are already saved by the member initialisers when this body runs, so
    // labels() may change them. The rows are counted up from the bottom: a height of 600 and a
    // character height of 16 give 519 and 535.
    Panels(graph::Canvas& dc, int w, int h) : dc_(dc), w_(w) {
        cw_ = g_graph.char_width;
        m_ = dc.max_char_width();
        row1_ = h - g_graph.char_height - 65;
        row2_ = row1_ + g_graph.char_height;
        labels();
    }
    // Gives the canvas back its colours on leaving the scope, whichever panels were drawn.
    ~Panels() {
        dc_.set_text_colour(text_);
        dc_.set_bk_colour(bk_);
    }

    void labels() {
        dc_.set_text_colour(graph::g_background_colour);
        dc_.set_bk_colour(graph::colour_white);
    }
    // '1' gives yellow on red and '0' white on dark green. Any other verdict leaves the current
    // colours, so an unjudged value looks like a label. Callers go back to labels() after the
    // value, or the next label would take the verdict's colours.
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
        // With a width of 1200 and cw 10, column(2, -12, 27, 9) gives 400 - 120 = 280. At a width
        // of 600 the sum is only 80, so the minimum of 270 applies, and the test is 270 + 90 <
        // 600. x is set even when the answer is false.
        x = std::max(w_ * sixths / 6 + offset * cw_, least * cw_);
        return x + need * cw_ < w_;
    }
    // The labels end in blanks that reach under the values, so the values have to be written after
    // them.
    void limits(int x, const LimitTexts& t, int label_dx = 0, int value_dx = 5) {
        out(x + label_dx * cw_, row1_, "hi =     ");
        out(x + label_dx * cw_, row2_, "lo =     ");
        out(x + value_dx * cw_, row1_, t.high);
        out(x + value_dx * cw_, row2_, t.low);
    }
    void out(int x, int y, const std::string& text) { dc_.text_out(x, y, text); }

    int cw_ = 0, m_ = 0, row1_ = 0, row2_ = 0;

  private:
    // dc_ must stay declared before text_ and bk_: members are initialised in the order of
    // declaration, and those two use it to set the first colours and keep the old ones.
    graph::Canvas& dc_;
    int w_;
    graph::Rgb text_ = dc_.set_text_colour(graph::g_background_colour);
    graph::Rgb bk_ = dc_.set_bk_colour(graph::colour_white);
};

void draw_value_panels(graph::Canvas& dc, int w, int h) {
    const TypeSetup& t = g_typedb.loaded.setup;
    const std::string rq = format_rq_text(g_typedb.loaded);
    // Formatted again at each paint and kept in the mode state, which is where the Rq panel reads
    // it. The copy is cut to the size of the buffer.
    std::snprintf(rm.rq_text, sizeof rm.rq_text, "%s", rq.c_str());
    // Runs before the verdicts are taken and before the R text is printed, so both follow from the
    // state it leaves.
    if (rm.r_on == 1) after_r_dialog(g_typedb.loaded);
    const ResonanceVerdicts v = resonance_verdicts(g_typedb.loaded);
    Panels p(dc, w, h);
    const int cw = p.cw_;
    const std::string blanks7(7, ' '), blanks11(11, ' ');
    int x = 0;
    // Each quantity has two columns, one for the value and one for the limits, and each is tested
    // for room on its own. A narrow window can therefore show one without the other.
    if (rm.q_on == 1) {
        if (p.column(1, -1, 9, 10, x))
            p.limits(x, limit_texts(t.Q_HIGH[0][0], t.Q_LOW[0][0], 0.01, 2));
        if (p.column(1, -12, 4, 8, x)) {
            p.out(x, p.row1_, "Q = ");
            p.out(x - p.m_, p.row2_, blanks11);
            // Q types 5 and 6 also show the measured Re in the second row; for other types the
            // blanks written just before leave that place empty.
            if (t.Q_TYPE[0][0] == 5 || t.Q_TYPE[0][0] == 6) {
                p.out(x - p.m_, p.row2_, "Re =      ");
                p.out(x + 4 * cw, p.row2_, two_decimals(measured_re()));
            }
            // The verdict colours are set before the blanks, so the whole seven-character field
            // takes the verdict's background and a shorter text leaves no rest of a longer one.
            p.judged(v.q);
            p.out(x + 4 * cw, p.row1_, blanks7);
            p.out(x + 4 * cw, p.row1_, rm.q_text);
            p.labels();
        }
    }
    if (rm.qr_on == 1) {
        // Labels and values of the limits sit one character further right than in the other
        // panels, at 1 and 6 instead of 0 and 5.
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
            // Re appears under EBP for type 2 only. The second row has been blanked above, so
            // another type shows nothing there.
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

TstView6::TstView6() : SubmodeView({rm.fast_cursor, rm.focus_lost}, {.panels = false, .group = 2}) {
    on_digit(1, [this] { low_limit(); });
    on_digit(2, [this] { high_limit(); });
    on_digit(4, [this] { reset_limits(); });
    on_digit(6, [this] { low2_limit(); });
    on_digit(7, [this] { high2_limit(); });
    on_digit(9, [this] { reset2_limits(); });
}

// The limit is taken at the cursor point of the shared graph view, so cursor_step and
// submode_click decide where this and the other three limit commands act.
void TstView6::low_limit() {
    resonance_low_limit(g_typedb.loaded, gv.cursor_point);
    redraw();
}

void TstView6::high_limit() {
    resonance_high_limit(g_typedb.loaded, gv.cursor_point);
    redraw();
}

void TstView6::reset_limits() {
    resonance_reset_limits(g_typedb.loaded);
    redraw();
}

void TstView6::low2_limit() {
    r_low_limit(g_typedb.loaded, gv.cursor_point);
    redraw();
}

void TstView6::high2_limit() {
    r_high_limit(g_typedb.loaded, gv.cursor_point);
    redraw();
}

void TstView6::reset2_limits() {
    r_reset_limits(g_typedb.loaded);
    redraw();
}

// The result of the dialog is not looked at: after_f_dialog and the redraw run however it was
// closed. The Q, EBP and R commands follow the same pattern.
void TstView6::f_set() {
    qsmqfset dialog(f_limit_resource(), this);
    dialog.run_modal();
    after_f_dialog(g_typedb.loaded);
    redraw();
}

void TstView6::q_set() {
    qsm_qset dialog(q_limit_resource(), this);
    dialog.run_modal();
    after_q_dialog(g_typedb.loaded);
    redraw();
}

void TstView6::ebp_set() {
    testdialogs::run_ebp_test(this);
    after_ebp_dialog(g_typedb.loaded);
    redraw();
}

void TstView6::r_set() {
    testdialogs::run_r_test(this);
    after_r_dialog(g_typedb.loaded);
    redraw();
}

void TstView6::qr_set() {
    // No step follows the dialog here, because the redraw formats the Rq text and takes the
    // verdicts again.
    testdialogs::run_qr_set(this);
    redraw();
}

void TstView6::cursor_step(int dir) {
    // resonance_cursor_step returns the new point, which is stored before after_cursor_move so
    // that the update sees it.
    gv.cursor_point =
        static_cast<std::int16_t>(resonance_cursor_step(g_typedb.loaded, gv.cursor_point, dir));
    after_cursor_move();
}

void TstView6::submode_click(int panel, int x) {
    // The clicked panel becomes the active one even if the click hits no column and the cursor
    // stays.
    gv.active_panel = static_cast<std::int16_t>(panel);
    const int p = graph::point_in_group_column(2, x, g_typedb.loaded.setup.POINT[0]);
    // A click on no column keeps the cursor where it is.
    if (p < 0) return;
    gv.cursor_point = static_cast<std::int16_t>(p);
    after_cursor_move();
}

void TstView6::paint(graph::Canvas& canvas, int w, int h) {
    layout_graph_panels(g_typedb.loaded, canvas, 3, 0, 0, 0, 0, 0, 0, 0);
    discard_cursor_background();
    reset_cursor_marks();
    PlotRequest r;
    r.view_kind = 0;
    r.cursor_point = gv.cursor_point;
    // The same group, 2, is used by submode_click to turn a position into a point; the two have to
    // agree, or a click would land on a different point from the one drawn there.
    r.selected_group = 2;
    r.selected_curve = 3;
    r.single_panel = 3;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.channel_c_view = 1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    // The font has to be selected before the value panels, which take their character width from
    // the canvas, and is restored as the last step.
    canvas.select_graph_font();
    submode::draw_fast_label(canvas, rm.fast_cursor == 1);
    draw_value_panels(canvas, w, h);
    canvas.restore_font();
}

// --- Frame

TstFrame6::TstFrame6()
    : SubmodeFrame(IDR_RESONANCE_WINDOW, " Z950 - Edit - Resonance Mode", rm.focus_lost) {
    // The plotter draws no pulse window while this window is open.
    pulse_hold_.hold();
    // The cursor point is settled before the view exists, because painting and the limit commands
    // read it from the shared view state.
    gv.cursor_point =
        static_cast<std::int16_t>(open_resonance_mode(g_typedb.loaded, gv.cursor_point));
    auto owned = std::make_unique<TstView6>();
    view_ = owned.get();
    set_view(std::move(owned));
    create_bars(ids::resonance_toolbar::kToolbar);

    TstView6& v = *view_;
    // The flags in the third column are the same ones that draw_value_panels tests, so the F, Q,
    // EBP, R and QR commands are tied to the state of their panels.
    static constexpr CommandRow<TstView6, ResonanceModeState> kCommands[] = {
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
    add_command_rows(*this, v, rm, kCommands);
    speed_commands(v, ID_RES_NORMAL, ID_RES_FAST);
    close_commands(ID_RES_PRINT_SETUP, ID_RES_EXIT);
}

TstFrame6::~TstFrame6() {
    // Ends the hold begun in the constructor, so the plotter may draw the pulse window again once
    // this window is gone.
    pulse_hold_.release();
}

void start_tst6_window(ui::Window& opener) {
    TstFrame6 frame;
    open_mode_window(opener, frame);
}
