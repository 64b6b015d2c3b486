/*
 * Shows the pulse response with a time grid and lets the user move a cursor and set the low and
 * high marks at it. Toolbar commands and digit keys end in the same view methods, which pass the
 * loaded type to the pulse functions and then redraw. The cursor and the speed flag live in the
 * shared pulse mode state, from which paint reads them again each time. The frame opens the pulse
 * state before it makes its view and closes it in its destructor, handing back the point count it
 * was given.
 */
#include "modes/gui/pulse_window.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "modes/pulse_window.h"
#include "resources/modes3_ids.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& pm = modes_state.pulse_mode;

// Vertical divisions of the time grid by range code: 5 ms, 1 ms at 3 ms.
int time_divisions(int puls_freq) {
    // Any code outside 1 to 5 falls to 15 divisions, so the result is never zero and can be
    // divided by.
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

TstView8::TstView8()
    : SubmodeView({pm.fast_cursor, pm.focus_lost},
                  {.panels = false, .group = 0, .every_panel = true, .middle_needs_panel = false}) {
    on_digit(1, [this] { low_mark(); });
    on_digit(2, [this] { high_mark(); });
    on_digit(4, [this] { reset_marks(); });
}

// The redraw depends on the answer of pulse_low_mark: a false result leaves the picture as it is.
// high_mark works the same way, while reset_marks redraws in every case.
void TstView8::low_mark() {
    if (pulse_low_mark(g_typedb.loaded)) redraw();
}

void TstView8::high_mark() {
    if (pulse_high_mark(g_typedb.loaded)) redraw();
}

void TstView8::reset_marks() {
    pulse_reset_marks(g_typedb.loaded);
    redraw();
}

void TstView8::cursor_step(int dir) {
    pulse_cursor_step(g_typedb.loaded, dir);
    redraw();
}

// The panel number is ignored: the column is looked up in the group of panel 0, whichever panel
// was hit.
void TstView8::submode_click(int, int x) {
    // A click on no column keeps the cursor where it is.
    if (pulse_cursor_to(
            g_typedb.loaded,
            graph::point_in_group_column(gv.panels[0].group, x, g_typedb.loaded.setup.POINT[0])))
        redraw();
}

void TstView8::paint(graph::Canvas& canvas, int w, int h) {
    canvas.select_graph_font();
    // Both line marks go back to -1 and the cursor background is dropped before plotting, so
    // nothing remembered from the previous picture is carried into this one.
    g_graph.line_marks[0] = g_graph.line_marks[1] = -1;
    discard_cursor_background();
    draw_panel_axes(g_typedb.loaded, canvas, gv.panel_count, 1, 43, w, h, 0, 0, 16, 0);
    PlotRequest r;
    r.view_kind = 7;
    r.cursor_point = pm.cursor;
    r.selected_group = 0;
    r.selected_curve = 16;
    r.single_panel = 1;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    submode::draw_fast_label(canvas, pm.fast_cursor == 1);

    const int left = gv.area_left1, right = gv.area_right2;
    const int top = gv.area_top1 + 1, bottom = gv.area_bottom2 - 1;
    const int freq = g_typedb.loaded.setup.PULS_FREQ[0][0];
    const graph::GraphPen grid{graph::LineStyle::Solid, graph::graph_line_width(),
                               graph::colour_grey};
    const graph::GraphPen old_pen = canvas.select_pen(grid);
    // The grid step is kept as a double and cut to whole pixels only when a line is drawn, so
    // rounding does not add up across the width. With a width of 600 and code 2 the step is 150
    // and lines fall at left + 1, 151, 301 and 451; the next, 601, is outside and ends the loop.
    // The loop is entered only for a width above 1, so the step is then above zero.
    const double dx = static_cast<double>(right - left) / time_divisions(freq);
    for (double a = 1; static_cast<int>(a) < right - left; a += dx) {
        canvas.move_to(left + static_cast<int>(a), top);
        canvas.line_to(left + static_cast<int>(a), bottom);
    }
    // One horizontal line at mid-height, measured up from the bottom: a height of 200 gives 101
    // pixels above it. An area of 2 pixels or less gets no line.
    const double a = 1 + (bottom - top) / 2.0;
    if (static_cast<int>(a) < bottom - top) {
        canvas.move_to(left, bottom - static_cast<int>(a));
        canvas.line_to(right, bottom - static_cast<int>(a));
    }
    // The grid pen was selected over the caller's pen, which has to go back before the canvas is
    // used further. The text colours and the font below are put back in the same way.
    canvas.select_pen(old_pen);

    const graph::Rgb text = canvas.set_text_colour(graph::colour_white);
    const graph::Rgb bk = canvas.set_bk_colour(graph::colour_dark_grey);
    const std::string label = pulse_time_label(freq, g_typedb.loaded.setup.POINT[0], pm.cursor);
    // Placed from the right edge by a room of twelve widest characters and 5 pixels: at a width of
    // 800 and 10 pixels a character the label starts at 675.
    canvas.text_out(w - 12 * canvas.max_char_width() - 5, 1, label);
    canvas.set_bk_colour(bk);
    canvas.set_text_colour(text);
    canvas.restore_font();
}

// --- Frame

TstFrame8::TstFrame8()
    : SubmodeFrame(IDR_PULSE_WINDOW, " Z950 - Edit - Puls window Mode", pm.focus_lost) {
    // The value returned here is needed by close_pulse_window in the destructor, so it has to be
    // kept unchanged while the window is open.
    saved_points_ = open_pulse_window(g_typedb.loaded, gv.cursor_point);
    auto owned = std::make_unique<TstView8>();
    // The pointer is taken before the move, because `owned` is empty afterwards; set_view takes
    // over the ownership and view_ only refers to the view.
    view_ = owned.get();
    set_view(std::move(owned));
    create_bars(ids::pulse_toolbar::kToolbar);

    TstView8& v = *view_;
    // Each row ties a command id to a view method and, where one is named, to a flag of the pulse
    // mode state; only the reset command has such a flag.
    static constexpr CommandRow<TstView8, PulseModeState> kCommands[] = {
        {ID_PULSE_LOW_MARK, &TstView8::low_mark, nullptr},
        {ID_PULSE_HIGH_MARK, &TstView8::high_mark, nullptr},
        {ID_PULSE_RESET, &TstView8::reset_marks, &PulseModeState::reset_on},
        {ID_PULSE_INVERT, &TstView8::invert_graphics, nullptr},
        {ID_PULSE_PRINT, &TstView8::print, nullptr},
        {ID_PULSE_LEFT, &TstView8::cursor_left, nullptr},
        {ID_PULSE_RIGHT, &TstView8::cursor_right, nullptr},
    };
    add_command_rows(*this, v, pm, kCommands);
    speed_commands(v, ID_PULSE_NORMAL, ID_PULSE_FAST);
    close_commands(ID_PULSE_PRINT_SETUP, ID_PULSE_EXIT);
}

TstFrame8::~TstFrame8() {
    close_pulse_window(g_typedb.loaded, saved_points_);
}

void start_tst8_window(ui::Window& opener) {
    // The frame is a local, so close_pulse_window runs when open_mode_window returns and the
    // function ends.
    TstFrame8 frame;
    open_mode_window(opener, frame);
}
