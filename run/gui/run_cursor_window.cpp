/*
 * Shows one system and chain step's curves under a movable cursor and lets the operator switch a
 * tone, calibrate, change speed and print. start_run_cursor_window saves the shared graph state,
 * runs RunFrame3 until it closes, then puts that state back. The frame fills g_graph.view before
 * it calls the view's on_create, because the first command states are derived from it. Commands
 * then change flags in g_graph.view and send graph commands, and on_draw lays out and draws the
 * picture from the same flags. Closing goes through on_destroy, which turns the tone off and
 * restores the hide flags.
 */
#include "run/gui/run_cursor_window.h"
#include "resources/run_cursor_ids.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "curves/limits.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "graph/colours.h"
#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/grid.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "graphcmd/commands.h"
#include "graphcmd/links.h"
#include "platform/ui/print.h"
#include "run/run_screen_source.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "testdialogs/gui/select_display_dialog.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// A reference, so writes through it change the shared graph state itself.
auto& gv = g_graph.view;

// The result is used as an array index, so a record value outside the range is pulled to the
// nearest end; -1 gives 0.
int shown_system() {
    return std::clamp<int>(engine_state.run_record.system, 0, SYSTEM_COUNT - 1);
}

int shown_step() {
    return std::clamp<int>(engine_state.run_record.stat_step, 0, CHAIN_STEPS - 1);
}

// The channels the layout gives a panel, in panel order; the layout of the
// Run Mode window may not have run for this unit yet.
int laid_out_groups(int* groups) {
    const int s = get_active_system_slot();
    int n = 0;
    // With groups 0 and 2 enabled this writes 0, 2 and returns 2. With none enabled the array
    // stays unwritten, so callers must test the count before reading groups[0]. The array needs
    // room for four entries.
    for (int g = 0; g < 4; ++g)
        if (g_typedb.loaded.setup.group_enabled[s][g] == 1) groups[n++] = g;
    return n;
}

// The graph state the window opens with.
void open_graph_state() {
    const int system = shown_system();
    int groups[4];
    // The cursor starts at half the system's point count, 50 for 100 points. The condition fills
    // groups before groups[0] is read; with no group enabled, panel 0 keeps its group.
    graph::open_cursor_view(system, g_typedb.loaded.setup.POINT[system] / 2,
                            laid_out_groups(groups) > 0 ? groups[0] : gv.panels[0].group, 0);
    gv.show_overlays = 0;
    gv.selected_curve = 1;
    gv.stat_view = 1;
    gv.redraw_flag = 1;
    gv.active_panel = 0;
    gv.result_step = engine_state.run_record.stat_step;
    gv.replace_mode = 0;
}

// The second character decides: "On" and "on" count as on, "Off" does not.
bool option_on(int key) {
    const char c = g_settings.global_settings[key][1];
    return c == 'n' || c == 'N';
}

}  // namespace

// The view is built as an argument of the frame's base constructor, before open_graph_state runs,
// so the copy holds the flags from before the window's own set-up.
RunView3::RunView3() : DisplayCursorView({}, kRunCursorView, shown_step()) {
    saved_hide_flags_ = g_graph.display_select;
}

RunView3::~RunView3() {
    on_destroy();
}

void RunView3::on_create() {
    int groups[4];
    const int panels = laid_out_groups(groups);
    // With no group enabled for the system, the panel count already in the view is used instead.
    enabled_.open(panels > 0 ? panels : gv.panel_count, gv.fast_cursor != 0);
    enabled_.power_on = 1;
    enabled_.power_off = 0;
    // Calibrate needs option 21 and a has_comp_curve entry of 1 for the shown step and system. It
    // is worked out here, once per opening.
    enabled_.calibrate =
        option_on(21) && g_typedb.loaded.has_comp_curve[shown_step()][shown_system()] == 1 ? 1 : 0;
    display_mode_ = 0;
    // on_destroy writes this value back, so on_create has to run before it.
    saved_reference_choice_ = reference_choice();
}

void RunView3::on_destroy() {
    // Both the frame's destructor and the view's come here; the first call does the work and the
    // second returns.
    if (destroyed_) return;
    destroyed_ = true;
    // The flag is cleared before the command goes out, the same order as in switch_tone and
    // power_toggle. A tone that is already off sends nothing.
    if (gv.tone_on == 1) {
        gv.tone_on = 0;
        SendGraphCommandAndRedraw(kTestTone);
    }
    g_graph.display_select = saved_hide_flags_;
    reference_choice() = saved_reference_choice_;
    rescale_check_ = 0;
}

// --- Dispatch

int RunView3::display_variant() const {
    return g_typedb.loaded.c2_available[shown_system()] != 1 ? 1 : 0;
}

void RunView3::full_repaint() {
    gv.view_kind = 0;
    invalidate();
}

void RunView3::repaint_cursor() {
    set_display_variant(display_variant());
    send(kRepaint);
}

// --- Commands

void RunView3::calibrate_command() {
    gv.mouse_selected = 0;
    set_display_variant(display_variant());
    if (rescale_check_ == 1) request_rescale();
    // Every curve is shown while it runs; the flags come back afterwards.
    calibrate();
    // Cleared before the repaint, so that the paint that follows skips the second layout in
    // on_draw.
    rescale_check_ = 0;
    full_repaint();
}

void RunView3::switch_tone(bool on) {
    gv.mouse_selected = 0;
    gv.tone_on = on ? 1 : 0;
    SendGraphCommandAndRedraw(kTestTone);
    // Just the opposite command stays available, so the same one cannot be chosen twice in a row.
    enabled_.power_on = on ? 0 : 1;
    enabled_.power_off = on ? 1 : 0;
}

void RunView3::power_toggle() {
    // The subtraction flips the flag only as long as it holds 0 or 1.
    gv.tone_on = static_cast<std::int16_t>(1 - gv.tone_on);
    SendGraphCommandAndRedraw(kTestTone);
    // Swapping is enough because on_create starts the two items with opposite values.
    std::swap(enabled_.power_on, enabled_.power_off);
}

void RunView3::print() {
    print_view();
}

void RunView3::normal_speed() {
    gv.mouse_selected = 0;
    // The same command as in fast_speed; the two methods differ in the state they hand to
    // set_speed.
    SendGraphCommand(kFastMode);
    enabled_.set_speed(false);
}

void RunView3::fast_speed() {
    gv.mouse_selected = 0;
    SendGraphCommand(kFastMode);
    enabled_.set_speed(true);
}

void RunView3::speed_toggle() {
    SendGraphCommand(kFastMode);
    enabled_.toggle_speed();
}

void RunView3::next_channel() {
    SendGraphCommand(kNextPanel);
    gv.mouse_selected = 0;
}

void RunView3::cursor_left() {
    SendGraphCommand(kCursorLeft);
}

void RunView3::cursor_right() {
    SendGraphCommand(kCursorRight);
}

void RunView3::select_display() {
    SelectEditDisplayR23 dialog(gv.system, shown_step(),
                                dialog_resource(ids::select_display::kDialog));
    dialog.run_modal();
    // Apply runs only if select_display_closed calls the callback. The callback holds the dialog
    // by reference, so it must be used before this method returns.
    select_display_closed(dialog.ch_a_hide(), [&dialog] { dialog.Apply(); });
}

// --- Keys

bool RunView3::own_key(graph::GraphKey k) {
    // False leaves every key but HeldP unhandled here.
    if (k != graph::GraphKey::HeldP) return false;
    power_toggle();
    return true;
}

// --- Paint and print

void RunView3::on_draw(QImage* image) {
    // Returning here leaves rescale_check_ and frame_resized_ as they are, for the next paint that
    // has an image.
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    const int step = shown_step();
    // Integer column unit, multiplied before dividing to keep precision: a width of 1276 gives
    // 1280 * 8 / 640 = 16, and the type name below then starts at 41 * 16 - 13 = 643.
    const int cu = (w + 4) * 8 / 640;
    // A resize cancels a pending rescale check.
    if (frame_resized_ == 1) rescale_check_ = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // The layer hands every paint a blank image: what a curves-only paint
    // would keep is kept by the image itself, so each paint draws in full.
    layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0, gv.selected_group, 0, 1,
                        step);
    // The second layout passes the selected curve where the first passes 0. It runs when no stored
    // scale can be read or when the two scales differ at all, as the doubles are compared exactly.
    if (rescale_check_ == 1) {
        double stored = 0, now = 0;
        if (!stored_grid_scale(g_typedb.loaded, gv.selected_group, 1, step, stored, now) ||
            stored != now)
            layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0,
                                gv.selected_group, gv.selected_curve, 1, step);
    }
    // The image is new, so a background kept from an earlier picture would no longer match it.
    discard_cursor_background();
    PlotRequest r = plot_request_from_view_state(0, 0, 0, 1, step);
    r.channel_c_view = display_mode_;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    draw_curve_legend(g_typedb.loaded, canvas, gv.selected_curve, gv.selected_group, gv.system,
                      step);

    canvas.select_graph_font();
    draw_fast_cursor_label(canvas);
    const graph::Rgb bk = canvas.set_bk_colour(graph::colour_white);
    const graph::Rgb text = canvas.set_text_colour(graph::g_background_colour);
    const char* name = g_typedb.loaded.type_name[shown_system()];
    // The length is bounded by NAME_SIZE, so a name that fills its field without a terminating
    // zero is not read past the end.
    canvas.text_out(41 * cu - 13, 0, shown_type_name({name, strnlen(name, NAME_SIZE)}));
    canvas.set_text_colour(text);
    canvas.set_bk_colour(bk);
    canvas.restore_font();

    rundisplay::RunPicture row(rundisplay::run_grid_for_client(w, h));
    // With the chain switched off, -1 is passed in place of a step.
    rundisplay::draw_compact_result_row(g_typedb.loaded, row,
                                        rundisplay::panel_geometry_from_graph(),
                                        current_run_screen_state(g_typedb.loaded), gv.single_panel,
                                        g_settings.chain_on == 0 ? -1 : step);
    rundisplay::paint_run_picture(dc, row);

    // Both flags serve one paint and are cleared after their last use above.
    rescale_check_ = 0;
    frame_resized_ = 0;
}

// --- Frame

RunFrame3::RunFrame3()
    : DisplayCursorFrame(IDR_RUN_CURSOR, "Run - Cursor ", std::make_unique<RunView3>(),
                         ids::run_cursor_toolbar::kToolbar),
      view_(static_cast<RunView3*>(view())) {
    open_graph_state();
    // The view's first states follow the graph state the window opens with.
    view_->on_create();
    view_->set_frame_resized(false);

    RunView3& v = *view_;
    // Each row ties a command to a method and to the Enables member that holds its state; nullptr
    // names no such member.
    static constexpr CommandRow<RunView3, RunView3::Enables> kCommands[] = {
        {ID_CURSOR_CALIBRATE, &RunView3::calibrate_command, &RunView3::Enables::calibrate},
        {ID_CURSOR_POWER_ON, &RunView3::power_on, &RunView3::Enables::power_on},
        {ID_CURSOR_POWER_OFF, &RunView3::power_off, &RunView3::Enables::power_off},
        {ID_CURSOR_INVERT, &RunView3::invert_graphics, nullptr},
        {ID_CURSOR_PRINT, &RunView3::print, nullptr},
        {ID_CURSOR_SELECT_DISPLAY, &RunView3::select_display, nullptr},
        {ID_CURSOR_ZOOM_IN, &RunView3::zoom_in, &RunView3::Enables::zoom_in},
        {ID_CURSOR_ZOOM_OUT, &RunView3::zoom_out, &RunView3::Enables::zoom_out},
        {ID_CURSOR_NORMAL, &RunView3::normal_speed, &RunView3::Enables::normal},
        {ID_CURSOR_FAST, &RunView3::fast_speed, &RunView3::Enables::fast},
        {ID_CURSOR_NEXT_CH, &RunView3::next_channel, nullptr},
        {ID_CURSOR_LEFT, &RunView3::cursor_left, nullptr},
        {ID_CURSOR_RIGHT, &RunView3::cursor_right, nullptr},
        {ID_CURSOR_UP, &RunView3::next_curve, nullptr},
        {ID_CURSOR_DOWN, &RunView3::previous_curve, nullptr},
    };
    add_command_rows(*this, v, v.enables(), kCommands);
    on_command(ID_CURSOR_PRINT_SETUP, [] { ui::print_setup(); });
    // The destructor repeats the output call, which covers closing by other ways than this
    // command.
    on_command(ID_CURSOR_EXIT, [this] {
        g_graphcmd_links.set_output_level_all(-1, 0, shown_system());
        close();
    });
}

RunFrame3::~RunFrame3() {
    // Called while the frame is still whole, so a running tone is switched off before the output
    // call below.
    view_->on_destroy();
    g_graphcmd_links.set_output_level_all(-1, 0, shown_system());
}

void start_run_cursor_window(ui::Window& caller) {
    // The Run Mode view gets no resize when it comes back: its layout's
    // sizes come back with it.
    const GraphClientRect client = g_graph.client_rect;
    const std::int16_t readout = g_graph.readout_right;
    const GraphDisplay display = take_graph_display();
    {
        // The block ends the frame before the display is put back. Otherwise on_destroy would
        // write its own saved hide flags over the restored state.
        RunFrame3 frame;
        open_mode_window(caller, frame);
    }
    put_back_graph_display(display);
    g_graph.client_rect = client;
    g_graph.readout_right = readout;
}
