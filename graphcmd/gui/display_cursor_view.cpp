/*
 * Sends the cursor windows' graph commands with their display variant and, when asked, a check of
 * the panel scale. rescale_check_ is a request for one command, and a send uses it up. Methods
 * that want the check in their own command therefore set it before sending, while the zooms set it
 * afterwards to leave it for the next one. Zoom, inversion and the dialog also have the view
 * painted anew.
 */
#include "graphcmd/gui/display_cursor_view.h"

#include "app/dialog_resource.h"
#include "app/gui/placement.h"
#include "graph/graph_state.h"
#include "graphcmd/commands.h"
#include "graphcmd/display_mode.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace graphcmd {

namespace {

auto& gv = g_graph.view;

}  // namespace

char& DisplayCursorView::reference_choice() {
    return g_settings.global_settings[39][0];
}

void DisplayCursorView::SendGraphCommand(int code) {
    set_display_variant(display_variant());
    if (rescale_check_ == 1) request_rescale();
    send(code);
    rescale_check_ = 0;
}

void DisplayCursorView::SendGraphCommandAndRedraw(int code) {
    SendGraphCommand(code);
    // A command may leave another view_kind behind, as the statistics curves leave 3; the full
    // repaint starts from 0.
    gv.view_kind = 0;
    invalidate();
}

void DisplayCursorView::zoom_in() {
    gv.mouse_selected = 0;
    if (zoom_items().take_zoom_in(gv.single_panel)) SendGraphCommandAndRedraw(kZoomIn);
    rescale_check_ = 1;
}

void DisplayCursorView::zoom_out() {
    gv.mouse_selected = 0;
    SendGraphCommandAndRedraw(kZoomOut);
    zoom_items().zoomed_out();
    rescale_check_ = 1;
}

void DisplayCursorView::next_curve() {
    rescale_check_ = 1;
    SendGraphCommand(kNextCurve);
}

void DisplayCursorView::previous_curve() {
    rescale_check_ = 1;
    SendGraphCommand(kPreviousCurve);
}

void DisplayCursorView::invert_graphics() {
    g_settings.print_scheme = g_settings.print_scheme == 0 ? 1 : 0;
    rescale_check_ = 0;
    invalidate();
}

void DisplayCursorView::after_dialog() {
    rescale_check_ = 1;
    invalidate();
}

void DisplayCursorView::select_display_closed(bool ch_a_hide, const std::function<void()>& apply) {
    if (gv.show_overlays == 0 && !ch_a_hide) {
        // With a best fit the reference choice is 'U' while the curves show. The old choice is
        // saved before the command that shows them and put back before the one that hides them.
        if (g_typedb.loaded.has_best_fit == 1) {
            saved_reference_choice_ = reference_choice();
            reference_choice() = 'U';
        }
        SendGraphCommandAndRedraw(kStatisticsCurves);
    } else if (gv.show_overlays == 1 && ch_a_hide) {
        if (g_typedb.loaded.has_best_fit == 1) reference_choice() = saved_reference_choice_;
        SendGraphCommandAndRedraw(kStatisticsCurves);
    }
    if (apply) apply();
    // `apply` may change the flags, so the mode is worked out after it. after_dialog comes last
    // because the commands above clear rescale_check_.
    display_mode_ = static_cast<short>(display_mode_from_flags(display_mode_));
    after_dialog();
}

// --- Frame

DisplayCursorFrame::DisplayCursorFrame(int resource, const char* caption,
                                       std::unique_ptr<DisplayCursorView> view,
                                       const int (&toolbar)[3])
    : ui::Frame(resource), cursor_view_(view.get()) {
    set_text(caption);
    // cursor_view_ was taken in the initialiser list, before the view is moved away here.
    set_view(std::move(view));
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(toolbar));
    create_status_bar();
}

void DisplayCursorFrame::on_size(int size_type, int, int) {
    cursor_view_->set_frame_resized(true);
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized) invalidate();
    keep_dialog_placement(*this, placement_calls_);
}

}  // namespace graphcmd
