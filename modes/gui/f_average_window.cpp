/*
 * Shows channel A's measured curve alone and marks the band of the F-Ave test on it, with the band
 * average, reference, group and limits as text near the bottom edge. The cursor, the selected
 * curve and the enable flags live in the shared mode state, which the f_average functions change.
 * Commands and mouse clicks call those functions and then have the view refreshed. Each paint asks
 * f_average_panel for the texts again, so the view itself keeps only the raw average. The frame
 * opens the mode state before the view's first states are set, and closes it once when the window
 * goes.
 */
#include "modes/gui/f_average_window.h"

#include <QImage>
#include <algorithm>
#include <string>

#include "app/app_state.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "curves/curves_state.h"
#include "graph/colours.h"
#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/f_average_mode.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "resources/modes5_ids.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/group_dialog.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& fm = modes_state.f_average_mode;
constexpr graph::Rgb kBlack{0, 0, 0};

// '1' gives yellow on red, '0' white on dark green, and any other character, such as the '*'
// passed for a reference, black on white. The colours stay set on the canvas after the call.
void verdict_colours(graph::Canvas& dc, char verdict) {
    if (verdict == '1') {
        dc.set_text_colour(graph::colour_yellow);
        dc.set_bk_colour(graph::colour_red);
    } else if (verdict == '0') {
        dc.set_text_colour(graph::colour_white);
        dc.set_bk_colour(graph::colour_dark_green);
    } else {
        dc.set_text_colour(kBlack);
        dc.set_bk_colour(graph::colour_white);
    }
}

// A level over ten cleared characters.
void level_value(graph::Canvas& dc, int x, int y, const std::string& text, char verdict) {
    // The blanks go out in neutral colours first, so a shorter text leaves no tail of a longer one
    // and the verdict's background covers only the text itself.
    verdict_colours(dc, '*');
    dc.text_out(x, y, std::string(10, ' '));
    verdict_colours(dc, verdict);
    dc.text_out(x, y, text);
}

// Each column starts eight characters left of a quarter, half or three quarters of the width, is
// held at a least offset, and is left out when the width check fails. With w = 800 and characters
// 8 wide, a valid band puts x1 at 200 - 64 = 136, x2 at 336 and x3 at 536. Without a valid band
// the caller's band_average keeps its old value.
void draw_panel(graph::Canvas& dc, int w, int h, int& band_average) {
    const int cw = g_graph.char_width;
    const int row1 = h - g_graph.char_height - 65, row2 = row1 + g_graph.char_height;
    // The setters return the colour that was set before, and the last two lines of the function
    // put both back.
    const graph::Rgb text = dc.set_text_colour(graph::colour_white);
    const graph::Rgb bk = dc.set_bk_colour(graph::colour_white);
    const FAveragePanel p = f_average_panel(g_typedb.loaded);
    if (!p.band_valid) {
        const std::string blanks(19, ' ');
        if (const int x1 = std::max(w / 4 - 8 * cw, 4 * cw); x1 + 8 * cw < w) {
            dc.text_out(x1, row1, blanks);
            dc.text_out(x1, row2, blanks);
        }
        if (const int x2 = std::max(w / 2 - 8 * cw, 20 * cw); x2 + 12 * cw < w)
            dc.text_out(x2, row1, blanks);
        if (const int x3 = std::max(3 * w / 4 - 8 * cw, 32 * cw); x3 + 12 * cw < w) {
            dc.text_out(x3 + 5 * cw, row1, blanks);
            dc.text_out(x3 + 5 * cw, row2, blanks);
        }
    } else {
        band_average = p.band_average;
        const auto labels = [&dc] {
            dc.set_text_colour(graph::g_background_colour);
            dc.set_bk_colour(graph::colour_white);
        };
        // level_value leaves the verdict's colours behind, so the label colours are set again
        // before the next label.
        labels();
        if (const int x1 = std::max(w / 4 - 8 * cw, cw); x1 + 16 * cw < w) {
            dc.text_out(x1, row2, "F-Ave:");
            level_value(dc, x1 + 6 * cw, row2, p.level, p.verdict);
            labels();
            if (p.has_reference) {
                dc.text_out(x1, row1, "Ref:");
                level_value(dc, x1 + 6 * cw, row1, p.reference, '*');
                labels();
            }
        }
        if (const int x2 = std::max(w / 2 - 8 * cw, 20 * cw); p.has_reference && x2 + 96 < w) {
            dc.text_out(x2, row1, "Group:");
            dc.text_out(x2 + 6 * cw, row1, p.group);
        }
        if (const int x3 = std::max(3 * w / 4 - 8 * cw, 32 * cw); x3 + 12 * cw < w) {
            dc.text_out(x3 - 3 * cw, row1, "Upper:");
            dc.text_out(x3 - 3 * cw, row2, "Lower:");
            dc.text_out(x3 + 5 * cw, row1, p.upper);
            dc.text_out(x3 + 5 * cw, row2, p.lower);
        }
    }
    dc.set_bk_colour(bk);
    dc.set_text_colour(text);
}

}  // namespace

TstView9::TstView9() : SubmodeView({fm.fast_cursor, fm.focus_lost}, {.panels = false}) {
    on_digit(1, [this] { low_mark(); });
    on_digit(2, [this] { high_mark(); });
    on_digit(4, [this] { reset_markers(); });
}

// A 0 in display_select shows a channel and a 1 hides it. These are shared globals, which is why
// put_back_display has to run when the window goes.
void TstView9::on_create() {
    g_graph.display_select = DisplaySelect{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int g = 0; g < 4; ++g) g_curves.full_scale[g] = 1;
}

void TstView9::low_mark() {
    f_average_low_mark(g_typedb.loaded);
    redraw();
}

void TstView9::high_mark() {
    f_average_high_mark(g_typedb.loaded);
    redraw();
}

void TstView9::reset_markers() {
    f_average_reset_markers(g_typedb.loaded);
    redraw();
}

void TstView9::include() {
    f_average_include(g_typedb.loaded);
    redraw();
}

void TstView9::group() {
    open_group_dialog();
    redraw();
}

// The dialog's result code is not looked at, so the redraw follows a cancel as well.
void TstView9::limits() {
    GetAveTestLimit dialog(ave_limit_resource(), this);
    dialog.run_modal();
    redraw();
}

void TstView9::cursor_step(int dir) {
    f_average_cursor_step(g_typedb.loaded, dir);
    after_cursor_move();
}

// The mouse rules get the mode's group on each event, before the base class handles it, so a
// change of fm.mode_group since the last event counts at once.
void TstView9::on_mouse(const ui::MouseEvent& e) {
    cursor_input().rules().group = fm.mode_group;
    SubmodeView::on_mouse(e);
}

// The pixel is looked up in the columns of group 0 whatever panel is passed in, and the view
// follows only when f_average_cursor_to reports true.
void TstView9::submode_click(int, int x) {
    // A click on no column keeps the cursor where it is.
    if (f_average_cursor_to(g_typedb.loaded,
                            graph::point_in_group_column(0, x, g_typedb.loaded.setup.POINT[0])))
        after_cursor_move();
}

void TstView9::paint(graph::Canvas& canvas, int w, int h) {
    layout_graph_panels(g_typedb.loaded, canvas, 1, 0, 0, 0, 0, 0, 0, 0);
    // What was kept of the cursor and marker lines belongs to the previous picture, so it is
    // dropped before the curves are drawn anew.
    discard_cursor_background();
    reset_marker_lines();
    PlotRequest r;
    r.view_kind = fm.mark_kind;
    r.cursor_point = fm.cursor_point;
    r.selected_group = fm.mode_group;
    r.selected_curve = fm.mode_curve_code;
    // Panels count from 1 here while groups count from 0, so group 0 asks for panel 1.
    r.single_panel = fm.mode_group + 1;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    canvas.select_graph_font();
    submode::draw_fast_label(canvas, fm.fast_cursor == 1);
    canvas.restore_font();
    draw_curve_legend(g_typedb.loaded, canvas, fm.mode_curve_code, fm.mode_group, 0, 0);
    fm.first_draw = 0;
    canvas.select_graph_font();
    draw_panel(canvas, w, h, band_average_);
    canvas.restore_font();
}

// --- Frame

TstFrame9::TstFrame9()
    : SubmodeFrame(IDR_F_AVERAGE_WINDOW, " Z950 - Edit - F-Average Mode", fm.focus_lost) {
    // The raw pointer is taken before set_view receives the ownership; afterwards the frame
    // reaches its view only through view_.
    auto owned = std::make_unique<TstView9>();
    view_ = owned.get();
    set_view(std::move(owned));
    open_f_average_mode(g_typedb.loaded, gv.cursor_point);
    view_->on_create();
    create_bars(ids::f_average_toolbar::kToolbar);
    add_destroy_listener([this] { put_back(); });

    TstView9& v = *view_;
    // The third column names the mode state's flag that enables the item; nullptr marks an item
    // without one.
    static constexpr CommandRow<TstView9, FAverageModeState> kCommands[] = {
        {ID_FAVE_LOW_MARK, &TstView9::low_mark, nullptr},
        {ID_FAVE_HIGH_MARK, &TstView9::high_mark, nullptr},
        {ID_FAVE_RESET, &TstView9::reset_markers, &FAverageModeState::reset_on},
        {ID_FAVE_INCLUDE, &TstView9::include, &FAverageModeState::include_on},
        {ID_FAVE_GROUP, &TstView9::group, &FAverageModeState::group_on},
        {ID_FAVE_LIMITS, &TstView9::limits, &FAverageModeState::limits_on},
        {ID_FAVE_INVERT, &TstView9::invert_graphics, nullptr},
        {ID_FAVE_PRINT, &TstView9::print, nullptr},
        {ID_FAVE_LEFT, &TstView9::cursor_left, nullptr},
        {ID_FAVE_RIGHT, &TstView9::cursor_right, nullptr},
    };
    add_command_rows(*this, v, fm, kCommands);
    speed_commands(v, ID_FAVE_NORMAL, ID_FAVE_FAST);
    close_commands(ID_FAVE_PRINT_SETUP, ID_FAVE_EXIT);
}

TstFrame9::~TstFrame9() {
    put_back();
}

// Both the destroy listener and the destructor come here, and the flag lets only the first call
// act. A second run would write the old display over whatever was set since.
void TstFrame9::put_back() {
    if (put_back_) return;
    put_back_ = true;
    view_->put_back_display();
    close_f_average_mode(g_typedb.loaded);
}

void start_tst9_window(ui::Window& opener) {
    TstFrame9 frame;
    open_mode_window(opener, frame);
}
