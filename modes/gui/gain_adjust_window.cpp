/*
 * Shows one level channel with its limits and measured curve, and lets the user change its scale
 * step or move its data. The channel is fixed when the view is built and picks the panel, the
 * group and the functions' target throughout. Commands change the loaded type through dialogs or
 * the gain_adjust functions and then invalidate, so paint draws from the changed data. The cursor
 * is the shared one of the graph view, not a copy owned by this mode.
 */
#include "modes/gui/gain_adjust_window.h"

#include <QImage>
#include <algorithm>

#include "app/app_state.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "curves/curves_state.h"
#include "graph/graph_state.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gain_adjust.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "resources/modes5_ids.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& gm = modes_state.gain_adjust_mode;

}  // namespace

TstView7::TstView7(int channel)
    : SubmodeView(
          {gm.fast_cursor, gm.focus_lost},
          {.panels = false, .group = channel, .left_needs_flag = false, .middle_toggles = false}),
      channel_(channel) {
    on_digit(1, [this] { new_value(); });
    // As the greyed menu item: no scale step to take back.
    on_digit(2, [this] {
        if (gm.reset_value_on == 1) reset_value();
    });
    on_digit(3, [this] { move_data(); });
    on_digit(4, [this] { reset_move(); });
}

// All channels are hidden with 1 and the adjusted one is then shown with 0, so channel_ = 3 clears
// ch_d. The table has four entries and the index is not checked here: channel_ must be 0 to 3.
void TstView7::on_create() {
    g_graph.display_select = DisplaySelect{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    gv.channel_c_view = 0;
    gv.selected_curve = 1;
    for (int g = 0; g < 4; ++g) g_curves.full_scale[g] = 1;
    int* shown[4] = {&g_graph.display_select.ch_a, &g_graph.display_select.ch_b,
                     &g_graph.display_select.ch_c, &g_graph.display_select.ch_d};
    *shown[channel_] = 0;
}

void TstView7::new_value() {
    qsmt19nv dialog(new_value_resource(), this);
    // Only OK applies the new value, while the repaint also follows a cancel.
    if (dialog.run_modal() == ui::IDOK) gain_adjust_new_value_done();
    invalidate();
}

void TstView7::reset_value() {
    gain_adjust_reset_value(g_typedb.loaded, channel_);
    invalidate();
}

void TstView7::move_data() {
    qsm19mv dialog(move_data_resource(), this);
    dialog.run_modal();
    invalidate();
}

void TstView7::reset_move() {
    gain_adjust_reset_move(g_typedb.loaded, channel_);
    invalidate();
}

// The step function returns the new point and leaves storing it to the caller, unlike the
// F-Average mode, where the cursor moves inside the mode state.
void TstView7::cursor_step(int dir) {
    gv.cursor_point =
        static_cast<std::int16_t>(gain_adjust_cursor_step(g_typedb.loaded, gv.cursor_point, dir));
    after_cursor_move();
}

void TstView7::submode_click(int, int x) {
    // A click on no column keeps the cursor where it is.
    const int p = graph::point_in_group_column(channel_, x, g_typedb.loaded.setup.POINT[0]);
    if (p < 0) return;
    gv.cursor_point = static_cast<std::int16_t>(p);
    after_cursor_move();
}

void TstView7::paint(graph::Canvas& canvas, int, int) {
    // The panel number is the channel plus 1, so channel 3 is laid out as panel 4, while the group
    // arguments keep the plain 3.
    layout_graph_panels(g_typedb.loaded, canvas, channel_ + 1, 0, 0, 0, channel_, 0, 0, 0);
    discard_cursor_background();
    PlotRequest r;
    r.cursor_point = gv.cursor_point;
    r.selected_group = channel_;
    r.selected_curve = 1;
    r.single_panel = channel_ + 1;
    r.selected_only = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    canvas.select_graph_font();
    submode::draw_fast_label(canvas, gm.fast_cursor == 1);
    canvas.restore_font();
}

// --- Frame

TstFrame7::TstFrame7(int channel)
    : SubmodeFrame(IDR_GAIN_ADJUST_WINDOW, " Z950 - Edit - Gain - Adjust Mode", gm.focus_lost) {
    auto owned = std::make_unique<TstView7>(channel);
    view_ = owned.get();
    set_view(std::move(owned));
    // The mode is opened before on_create changes the shared display and before the toolbar and
    // command rows are set up, as the rows take their flags from the mode state.
    open_gain_adjust_mode(g_typedb.loaded, channel);
    view_->on_create();
    create_bars(ids::gain_adjust_toolbar::kToolbar);
    add_destroy_listener([this] { view_->put_back_display(); });

    TstView7& v = *view_;
    static constexpr CommandRow<TstView7, GainAdjustModeState> kCommands[] = {
        {ID_GAIN_NEW_VALUE, &TstView7::new_value, nullptr},
        {ID_GAIN_RESET_VALUE, &TstView7::reset_value, &GainAdjustModeState::reset_value_on},
        {ID_GAIN_INVERT, &TstView7::invert_graphics, nullptr},
        {ID_GAIN_PRINT, &TstView7::print, nullptr},
        {ID_GAIN_LEFT, &TstView7::cursor_left, nullptr},
        {ID_GAIN_RIGHT, &TstView7::cursor_right, nullptr},
    };
    add_command_rows(*this, v, gm, kCommands);
    // The two Move items stay out of the table because their enable flags are members of the
    // frame, and the table can only point into GainAdjustModeState.
    on_command(ID_GAIN_MOVE_DATA, [&v] { v.move_data(); });
    on_update(ID_GAIN_MOVE_DATA, [this](ui::CommandState& st) { st.enable(move_data_on_ == 1); });
    on_command(ID_GAIN_RESET_MOVE, [&v] { v.reset_move(); });
    on_update(ID_GAIN_RESET_MOVE, [this](ui::CommandState& st) { st.enable(reset_move_on_ == 1); });
    speed_commands(v, ID_GAIN_NORMAL, ID_GAIN_FAST, true);
    close_commands(ID_GAIN_PRINT_SETUP, ID_GAIN_EXIT);
}

void start_tst7_window(ui::Window& opener) {
    const int g = g_graph.view.selected_group;
    // The group is checked before the frame exists, since its constructor already opens the mode
    // and changes the display.
    if (!gain_adjust_channel(g)) return;
    TstFrame7 frame(g);
    open_mode_window(opener, frame);
}
