/*
 * Shows the reject report of one chain step at a time in a window of its own and prints it. The
 * frame's constructor puts the view into a ScrollViewHost, binds the step commands to show_step
 * and, with chaining on, loads the type of the step shown first. show_step stores the step in
 * engine_state.run_record.stat_step, loads that step's type and invalidates the view; on_draw then
 * reads step and type back from that shared state, so both must be set before the repaint.
 */
#include "run/gui/run_results_window.h"
#include "resources/run_results_ids.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/placement.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "run/gui/run_statistics_window.h"
#include "run/results_report.h"
#include "run/run_state.h"
#include "run/serial_numbers.h"
#include "run/stat_commands.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// The stored step is clamped for showing but not written back: with chaining on, a stat_step of -1
// shows step 0 and one past the end shows the last step.
int shown_step() {
    return g_settings.chain_on != 0
               ? std::clamp(engine_state.run_record.stat_step, 0, CHAIN_STEPS - 1)
               : 0;
}

}  // namespace

RunView5::RunView5() = default;

void RunView5::on_initial_update() {
    SetScrollSizes({11520, 15120});
}

// Draws from memory only: the step's type was loaded when the step was chosen.
void RunView5::on_draw(ui::DrawContext& dc) {
    // The metrics belong to the selected font, so they are read before the previous font goes
    // back; on_print later places the header by this char_width_.
    const ui::Font previous = dc.select_font(rundisplay::stat_font());
    const ui::TextMetrics tm = dc.text_metrics();
    line_height_ = tm.height + tm.external_leading;
    char_width_ = static_cast<short>(tm.max_char_width);
    dc.select_font(previous);
    rundisplay::paint_stat_table(dc, build_results_report(results_report_data(
                                         g_typedb.loaded, stat_system(), shown_step())));
}

bool RunView5::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void RunView5::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    print_stat_page(*this, dc, info, page_rect_, 'B', 8, char_width_);
}

RunFrame5::RunFrame5() : ui::Frame(IDR_RUN_RESULTS) {
    set_text("Run Statistics Results");
    auto view = std::make_unique<RunView5>();
    results_view_ = view.get();
    set_view(std::make_unique<ScrollViewHost>(std::move(view)));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(ids::run_results_toolbar::kToolbar[std::clamp(g_app.toolbar_variant, 0, 2)]);
    create_status_bar();
    bind_stat_commands(*this,
                       {ID_RESULTS_FIRST, ID_RESULTS_SECOND, ID_RESULTS_THIRD, ID_RESULTS_LAST},
                       ID_RESULTS_PRINT, *results_view_, [this](int k) { show_step(k); });
    on_command(ID_RESULTS_EXIT, [this] { close(); });
    on_command(ID_RESULTS_EXIT_BUTTON, [this] { close(); });
    set_stat_step_enabling();
    if (g_settings.chain_on != 0) {
        load_chain_step(g_typedb.loaded, stat_system(), shown_step());
        if (shown_step() == 0) run_state.serial_step_flags[0] = 0;
    }
    results_view_->on_initial_update();
}

void RunFrame5::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

void RunFrame5::show_step(int k) {
    set_stat_step_enabling();
    // Must precede invalidate(): on_draw takes its step from here through shown_step().
    engine_state.run_record.stat_step = k;
    if (g_settings.chain_on != 0) {
        load_chain_step(g_typedb.loaded, stat_system(), k);
        if (k == 0) run_state.serial_step_flags[0] = 0;
    }
    update_commands();
    view()->invalidate();
}

void start_run_results_window(ui::Window& caller) {
    RunFrame5 frame;
    open_mode_window(caller, frame);
    caller.update_window();
}
