#include "run/gui/run_cursor_window.h"
#include "resources/run_cursor_ids.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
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
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;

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
    for (int g = 0; g < 4; ++g)
        if (g_typedb.loaded.setup.group_enabled[s][g] == 1) groups[n++] = g;
    return n;
}

// The graph state the window opens with.
void open_graph_state() {
    const int system = shown_system();
    int groups[4];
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

// A software option's first character, as p39 keeps its choice.
char& first_char(int key) {
    return g_settings.global_settings[key][0];
}

bool option_on(int key) {
    const char c = g_settings.global_settings[key][1];
    return c == 'n' || c == 'N';
}

}  // namespace

RunView3::RunView3() : GraphCursorView({}, kRunCursorView, shown_step()) {
    saved_hide_flags_ = g_graph.display_select;
}

RunView3::~RunView3() {
    on_destroy();
}

void RunView3::on_create() {
    int groups[4];
    const int panels = laid_out_groups(groups);
    enabled_.open(panels > 0 ? panels : gv.panel_count, gv.fast_cursor != 0);
    enabled_.power_on = 1;
    enabled_.power_off = 0;
    enabled_.calibrate =
        option_on(21) && g_typedb.loaded.has_comp_curve[shown_step()][shown_system()] == 1 ? 1 : 0;
    display_mode_ = 0;
    saved_reference_choice_ = first_char(39);
}

void RunView3::on_destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (gv.tone_on == 1) {
        gv.tone_on = 0;
        dispatch_with_repaint(kTestTone);
    }
    g_graph.display_select = saved_hide_flags_;
    first_char(39) = saved_reference_choice_;
    rescale_check_ = 0;
}

// --- Dispatch

void RunView3::dispatch(int code) {
    set_display_variant(g_typedb.loaded.c2_available[shown_system()] != 1 ? 1 : 0);
    if (rescale_check_ == 1) request_rescale();
    send(code);
    rescale_check_ = 0;
}

void RunView3::full_repaint() {
    gv.view_kind = 0;
    invalidate();
}

void RunView3::dispatch_with_repaint(int code) {
    dispatch(code);
    full_repaint();
}

void RunView3::repaint_cursor() {
    set_display_variant(g_typedb.loaded.c2_available[shown_system()] != 1 ? 1 : 0);
    send(kRepaint);
}

// --- Commands

void RunView3::calibrate_command() {
    gv.mouse_selected = 0;
    set_display_variant(g_typedb.loaded.c2_available[shown_system()] != 1 ? 1 : 0);
    if (rescale_check_ == 1) request_rescale();
    // Every curve is shown while it runs; the flags come back afterwards.
    calibrate();
    rescale_check_ = 0;
    full_repaint();
}

void RunView3::power_on() {
    gv.mouse_selected = 0;
    gv.tone_on = 1;
    dispatch_with_repaint(kTestTone);
    enabled_.power_on = 0;
    enabled_.power_off = 1;
}

void RunView3::power_off() {
    gv.mouse_selected = 0;
    gv.tone_on = 0;
    dispatch_with_repaint(kTestTone);
    enabled_.power_off = 0;
    enabled_.power_on = 1;
}

void RunView3::power_toggle() {
    gv.tone_on = static_cast<std::int16_t>(1 - gv.tone_on);
    dispatch_with_repaint(kTestTone);
    std::swap(enabled_.power_on, enabled_.power_off);
}

void RunView3::invert_graphics() {
    g_settings.print_scheme = 1 - g_settings.print_scheme;
    rescale_check_ = 0;
    invalidate();
}

void RunView3::print() {
    print_view();
}

void RunView3::zoom_in() {
    gv.mouse_selected = 0;
    if (enabled_.take_zoom_in(gv.single_panel)) dispatch_with_repaint(kZoomIn);
    rescale_check_ = 1;
}

void RunView3::zoom_out() {
    gv.mouse_selected = 0;
    dispatch_with_repaint(kZoomOut);
    enabled_.zoomed_out();
    rescale_check_ = 1;
}

void RunView3::normal_speed() {
    gv.mouse_selected = 0;
    dispatch(kFastMode);
    enabled_.set_speed(false);
}

void RunView3::fast_speed() {
    gv.mouse_selected = 0;
    dispatch(kFastMode);
    enabled_.set_speed(true);
}

void RunView3::speed_toggle() {
    dispatch(kFastMode);
    enabled_.toggle_speed();
}

void RunView3::next_channel() {
    dispatch(kNextPanel);
    gv.mouse_selected = 0;
}

void RunView3::cursor_left() {
    dispatch(kCursorLeft);
}

void RunView3::cursor_right() {
    dispatch(kCursorRight);
}

void RunView3::next_curve() {
    rescale_check_ = 1;
    dispatch(kNextCurve);
}

void RunView3::previous_curve() {
    rescale_check_ = 1;
    dispatch(kPreviousCurve);
}

void RunView3::select_display() {
    SelectEditDisplayR23 dialog(gv.system, shown_step(),
                                dialog_resource(ids::select_display::kDialog));
    dialog.run_modal();
    select_display_closed(dialog.ch_a_hide(), [&dialog] { dialog.Apply(); });
}

void RunView3::select_display_closed(bool ch_a_hide, const std::function<void()>& apply) {
    if (gv.show_overlays == 0 && !ch_a_hide) {
        if (g_typedb.loaded.has_best_fit == 1) {
            saved_reference_choice_ = first_char(39);
            first_char(39) = 'U';
        }
        dispatch_with_repaint(kStatisticsCurves);
    }
    if (gv.show_overlays == 1 && ch_a_hide) {
        if (g_typedb.loaded.has_best_fit == 1) first_char(39) = saved_reference_choice_;
        dispatch_with_repaint(kStatisticsCurves);
    }
    if (apply) apply();
    set_display_mode();
    rescale_check_ = 1;
    invalidate();
}

void RunView3::set_display_mode() {
    const DisplaySelect& d = g_graph.display_select;
    const int c = d.ch_c, current = d.c2, bl = d.bl;
    if (c == 0 && current == 0)
        display_mode_ = 0;
    else if (c == 0 && current == 1)
        display_mode_ = 1;
    else if (c == 1 && current == 0)
        display_mode_ = bl == 1 ? 2 : bl == 0 ? 0 : display_mode_;
    else if (c == 1 && current == 1)
        display_mode_ = 1;
}

// --- Keys

bool RunView3::own_key(graph::GraphKey k) {
    if (k != graph::GraphKey::HeldP) return false;
    power_toggle();
    return true;
}

// --- Paint and print

void RunView3::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int w = image->width(), h = image->height();
    const int step = shown_step();
    const int cu = (w + 4) * 8 / 640;
    if (frame_resized_ == 1) rescale_check_ = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // The layer hands every paint a blank image: what a curves-only paint
    // would keep is kept by the image itself, so each paint draws in full.
    layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0, gv.selected_group, 0, 1,
                        step);
    if (rescale_check_ == 1) {
        double stored = 0, now = 0;
        if (!stored_grid_scale(g_typedb.loaded, gv.selected_group, 1, step, stored, now) ||
            stored != now)
            layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0,
                                gv.selected_group, gv.selected_curve, 1, step);
    }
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
    canvas.text_out(41 * cu - 13, 0, std::string(name, strnlen(name, NAME_SIZE)));
    canvas.set_text_colour(text);
    canvas.set_bk_colour(bk);
    canvas.restore_font();

    rundisplay::RunPicture row(rundisplay::run_grid_for_client(w, h));
    rundisplay::draw_compact_result_row(
        g_typedb.loaded, row, rundisplay::panel_geometry_from_graph(), current_run_screen_state(),
        gv.single_panel, g_settings.chain_on == 0 ? -1 : step);
    rundisplay::paint_run_picture(dc, row);

    rescale_check_ = 0;
    frame_resized_ = 0;
}

// --- Frame

RunFrame3::RunFrame3() : ui::Frame(IDR_RUN_CURSOR) {
    set_text("Run - Cursor ");
    auto owned = std::make_unique<RunView3>();
    view_ = owned.get();
    set_view(std::move(owned));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(ids::run_cursor_toolbar::kToolbar));
    create_status_bar();
    open_graph_state();
    // The view's first states follow the graph state the window opens with.
    view_->on_create();
    view_->set_frame_resized(false);

    RunView3& v = *view_;
    struct Command {
        int id;
        void (RunView3::*run)();
        int RunView3::Enables::*enabled;
    };
    static constexpr Command kCommands[] = {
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
    for (const Command& c : kCommands) {
        on_command(c.id, [&v, run = c.run] { (v.*run)(); });
        if (c.enabled)
            on_update(c.id, [&v, e = c.enabled](ui::CommandState& st) {
                st.enable(v.enables().*e != 0);
            });
    }
    on_command(ID_CURSOR_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_CURSOR_EXIT, [this] {
        g_graphcmd_links.set_output_level_all(-1, 0, shown_system());
        close();
    });
}

RunFrame3::~RunFrame3() {
    view_->on_destroy();
    g_graphcmd_links.set_output_level_all(-1, 0, shown_system());
}

void RunFrame3::on_size(int size_type, int, int) {
    if (view_) view_->set_frame_resized(true);
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) invalidate();
    keep_dialog_placement(*this, placement_count_);
}

void start_run_cursor_window(ui::Window& caller) {
    // The Run Mode view gets no resize when it comes back: its layout's
    // sizes come back with it.
    const GraphClientRect client = g_graph.client_rect;
    const std::int16_t readout = g_graph.readout_right;
    const GraphDisplay display = take_graph_display();
    {
        RunFrame3 frame;
        open_mode_window(caller, frame);
    }
    put_back_graph_display(display);
    g_graph.client_rect = client;
    g_graph.readout_right = readout;
}
