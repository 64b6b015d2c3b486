/*
 * Runs the Convert, Scale Window and Tolerance sub-modes with one view and one frame class, where
 * the mode value picks the resource, title, toolbar, commands and some drawing settings. The view
 * saves the shared graph state when it is built, changes it in on_create and puts it back in
 * on_destroy. Commands work on the loaded type and then invalidate the view, and on_draw paints
 * the selected group alone. What is drawn besides the limits depends on a draw mode, which the
 * conversions and the loading or deleting of a tolerance set.
 */
#include "modes/gui/limit_submode_windows.h"
#include "app/dialog_resource.h"

#include <QImage>

#include "app/app_state.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "platform/ui/draw.h"
#include "platform/ui/print.h"
#include "resources/modes2_ids.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/tolerance_dialogs.h"
#include "setupeditor/tolerance_names.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& em = modes_state.edit_mode;

}  // namespace

// --- View

LimitSubmodeView::LimitSubmodeView(LimitSubmode mode) : graph::GraphView(0, 0), mode_(mode) {
    set_screen_layout(graph::ScreenLayout(graph::ScreenLayout::Readout::Opener, 0));
    // The state has to be taken here, before on_create calls show_selected_family, or the changed
    // display would be saved as the one to return to.
    saved_.take();
}

LimitSubmodeView::~LimitSubmodeView() {
    on_destroy();
}

void LimitSubmodeView::on_create() {
    show_selected_family(mode_);
    draw_mode_ = 0;
    if (mode_ == LimitSubmode::Tolerance) em.tolerance_draw_mode = 0;
}

// Called from the destroy listener, the frame's destructor and the view's own destructor, so the
// flag lets the state go back just once. A later second run would overwrite what the Edit window
// has set since.
void LimitSubmodeView::on_destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Scale Window's ranges and windows are its result.
    saved_.put_back(mode_ != LimitSubmode::ScaleWindow);
    if (mode_ == LimitSubmode::Tolerance) em.tolerance_draw_mode = 0;
}

void LimitSubmodeView::invert_graphics() {
    submode::invert_scheme(*this);
}

void LimitSubmodeView::print() {
    submode::print(*this, *this);
}

// With selected group 2 the layout and the plot both use panel 3, as panels count from 1 and
// groups from 0. A missing or null image draws nothing.
void LimitSubmodeView::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int g = gv.selected_group;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    layout_graph_panels(g_typedb.loaded, canvas, g + 1, 0, 0, 0, g, 0, 0, 0);
    discard_cursor_background();
    PlotRequest r;
    // Tolerance keeps its draw mode in the shared edit state, where Load and Delete set it; the
    // other modes use the view's own, set by the conversions.
    r.view_kind = mode_ == LimitSubmode::Tolerance ? em.tolerance_draw_mode : draw_mode_;
    r.cursor_point = mode_ == LimitSubmode::Tolerance ? 0 : gv.cursor_point;
    r.selected_group = g;
    r.selected_curve = mode_ == LimitSubmode::ScaleWindow ? gv.selected_curve : 0;
    r.single_panel = g + 1;
    r.line_start_mark = -1;
    r.channel_c_view = gv.channel_c_view;
    // Only Tolerance leaves the cursor readout on, and its cursor point is fixed at 0 above.
    r.no_cursor_readout = mode_ == LimitSubmode::Tolerance ? 0 : 1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
}

// The first and last page are both 1, so the print job is always a single page.
bool LimitSubmodeView::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void LimitSubmodeView::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frames

namespace {

int frame_resource(LimitSubmode mode) {
    switch (mode) {
        case LimitSubmode::Convert:
            return IDR_CONVERT;
        case LimitSubmode::ScaleWindow:
            return IDR_SCALE_WINDOW;
        default:
            return IDR_TOLERANCE;
    }
}

}  // namespace

// The view is handed over before on_create runs, and the mode's branch registers its commands
// before update_commands, which can then apply their enable flags to the menu and toolbar.
LimitSubmodeFrame::LimitSubmodeFrame(LimitSubmode mode)
    : ui::Frame(frame_resource(mode)), mode_(mode) {
    auto owned = std::make_unique<LimitSubmodeView>(mode);
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    create_status_bar();
    view_->on_create();
    add_destroy_listener([this] { view_->on_destroy(); });
    on_command(ID_SUBMODE_PRINT_SETUP, [] { ui::print_setup(); });
    switch (mode) {
        case LimitSubmode::Convert:
            set_text(" Z950 - Edit - Convert Mode");
            create_toolbar(dialog_resource(ids::convert_toolbar::kToolbar));
            convert_commands();
            break;
        case LimitSubmode::ScaleWindow:
            set_text(" Z950 - Edit - Scale  Window mode");
            create_toolbar(dialog_resource(ids::scale_window_toolbar::kToolbar));
            scale_commands();
            break;
        case LimitSubmode::Tolerance:
            set_text(" Z950 - Edit - Tolerance Mode");
            create_toolbar(dialog_resource(ids::tolerance_toolbar::kToolbar));
            tolerance_commands();
            break;
    }
    update_commands();
}

// The body runs before the base class is destroyed, so view_ can still be used here. The pulse
// hold that convert_commands took ends with the frame.
LimitSubmodeFrame::~LimitSubmodeFrame() {
    view_->on_destroy();
    pulse_hold_.release();
}

void LimitSubmodeFrame::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_calls_);
}

void LimitSubmodeFrame::convert_commands() {
    // No pulse panel is laid out while the window is open.
    pulse_hold_.hold();
    LimitSubmodeView& v = *view_;
    for (int id :
         {ID_CONVERT_UPPER_TO_DATA, ID_CONVERT_LOWER_TO_DATA, ID_CONVERT_DATA_TO_UPPER,
          ID_CONVERT_DATA_TO_LOWER, ID_CONVERT_DATA_MINUS_UPPER, ID_CONVERT_LOWER_MINUS_DATA})
        on_command(id, [&v, id] {
            // run_conversion returns the draw mode that shows its result, and it must be stored
            // before the repaint because on_draw passes it on as view_kind.
            v.set_draw_mode(run_conversion(g_typedb.loaded, id));
            v.invalidate();
        });
    on_command(ID_CONVERT_INVERT, [&v] { v.invert_graphics(); });
    on_command(ID_CONVERT_PRINT, [&v] { v.print(); });
    on_command(ID_CONVERT_EXIT, [this] { close(); });
}

void LimitSubmodeFrame::scale_commands() {
    LimitSubmodeView& v = *view_;
    struct Command {
        int id;
        ScaleCommand command;
    };
    for (const Command& c : {Command{ID_SCALE_RANGE_UP, ScaleCommand::RangeUp},
                             Command{ID_SCALE_RANGE_DOWN, ScaleCommand::RangeDown},
                             Command{ID_SCALE_WINDOW_UP, ScaleCommand::WindowUp},
                             Command{ID_SCALE_WINDOW_DOWN, ScaleCommand::WindowDown}})
        on_command(c.id, [&v, command = c.command] {
            // A command that returns false causes no repaint.
            if (scale_window_command(g_typedb.loaded, command)) v.invalidate();
        });
    on_command(ID_SCALE_INVERT, [&v] { v.invert_graphics(); });
    on_command(ID_SCALE_PRINT, [&v] { v.print(); });
    on_command(ID_SCALE_EXIT, [this] { close(); });
}

void LimitSubmodeFrame::tolerance_commands() {
    LimitSubmodeView& v = *view_;
    ToleranceState& s = tolerance_;
    // The flag is a pointer to a member of ToleranceState, captured by value because the handler
    // outlives this call. It is read from tolerance_ at each update, so an item follows later
    // changes of the state.
    auto enabled_by = [this](int id, int ToleranceState::*flag) {
        on_update(id, [this, flag](ui::CommandState& st) { st.enable(tolerance_.*flag == 1); });
    };
    on_command(ID_TOL_ADD, [&v] {
        // The block is worked out from the group and curve selected when the command runs, not
        // when it was registered. The next two commands pass the fixed blocks 6000 and 6500
        // instead, whatever is selected.
        add_tolerance(g_typedb.loaded, tolerance_block(gv.selected_group, gv.selected_curve));
        v.invalidate();
    });
    enabled_by(ID_TOL_ADD, &ToleranceState::add_on);
    on_command(ID_TOL_ADD2, [&v] {
        add_tolerance(g_typedb.loaded, 6000);
        v.invalidate();
    });
    enabled_by(ID_TOL_ADD2, &ToleranceState::add2_on);
    on_command(ID_TOL_ADD3, [&v] {
        add_tolerance(g_typedb.loaded, 6500);
        v.invalidate();
    });
    enabled_by(ID_TOL_ADD3, &ToleranceState::add3_on);
    on_command(ID_TOL_LOAD, [this, &v, &s] {
        ToleranceCurve dialog(tolerance_load_resource(), this);
        dialog.run_modal();
        // The draw mode turns to 6 only when the load succeeds; otherwise the picture keeps its
        // former mode. The load receives the state that holds the enable flags, so the commands
        // are updated afterwards.
        if (load_tolerance(g_typedb.loaded, s, dialog.tolerance_name)) em.tolerance_draw_mode = 6;
        v.invalidate();
        update_commands();
    });
    on_command(ID_TOL_SAVE, [this, &v] {
        TolCurSave dialog(tolerance_save_resource(), this);
        dialog.run_modal();
        save_tolerance(g_typedb.loaded, dialog.tolerance_name);
        v.invalidate();
    });
    on_command(ID_TOL_DELETE, [this, &v, &s] {
        // A successful delete returns to draw mode 0, the one on_create starts with, so the
        // picture no longer uses the mode set by Load.
        if (delete_tolerance(s, this)) em.tolerance_draw_mode = 0;
        v.invalidate();
        update_commands();
    });
    enabled_by(ID_TOL_DELETE, &ToleranceState::delete_on);
    on_command(ID_TOL_INVERT, [&v] { v.invert_graphics(); });
    on_command(ID_TOL_PRINT, [&v] { v.print(); });
    on_command(ID_TOL_EXIT, [this] { close(); });
}

namespace {

// Without an opener nothing is built, so the shared state stays untouched. The frame is a local:
// it is destroyed when open_mode_window returns, and its destructor puts the state back if the
// destroy listener has not done so.
void run_submode(ui::Window* opener, LimitSubmode mode) {
    if (!opener) return;
    LimitSubmodeFrame frame(mode);
    open_mode_window(*opener, frame);
}

}  // namespace

void start_tst3_window(ui::Window* opener) {
    run_submode(opener, LimitSubmode::Convert);
}

void start_tst4_window(ui::Window* opener) {
    run_submode(opener, LimitSubmode::ScaleWindow);
}

void start_tst5_window(ui::Window* opener) {
    run_submode(opener, LimitSubmode::Tolerance);
}
