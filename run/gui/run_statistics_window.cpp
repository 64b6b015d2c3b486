/*
 * Shows the running statistics of one chain step of the current system, and holds the parts the
 * results window shares: system lookup, printed header, command binding, scroll view host and page
 * printing. A step command loads the step's type into g_typedb.loaded, stores the step in the run
 * record and invalidates; RunView2::on_draw then builds the table anew from that state. The frame
 * keeps the run view's size from its opening and puts it back when it goes.
 */
#include "run/gui/run_statistics_window.h"
#include "app/dialog_resource.h"
#include "resources/run_views_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/gui/placement.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "platform/sys/date_stamp.h"
#include "run/resonance.h"
#include "run/run_entry.h"
#include "run/run_screen_source.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/stat_commands.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

int stat_system() {
    return engine_state.run_record.system >= 0 && engine_state.run_record.system < SYSTEM_COUNT
               ? engine_state.run_record.system
               : 0;
}

std::string stat_print_header(const char* stamp, char report) {
    std::string h = "Z950 - Statistics Results ";
    h += report;
    h.append(38, ' ');
    h += "Date: ";
    h += sys::stamp_date_text(stamp);
    return h;
}

ScrollViewHost::ScrollViewHost(std::unique_ptr<ui::Window> inner) : inner_(std::move(inner)) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner_->widget());
}

void ScrollViewHost::invalidate() {
    ui::View::invalidate();
    // The inner window draws the content, so it has to be invalidated along with the host.
    inner_->invalidate();
}

void bind_stat_commands(ui::Frame& frame, const int (&step_ids)[4], int print_id,
                        ui::Printable& view, std::function<void(int)> step) {
    for (int k = 0; k < 4; ++k) {
        // The handlers outlive this call, so they hold copies of step and k; view below is held by
        // reference and must live as long as the frame's commands.
        frame.on_command(step_ids[k], [step, k] { step(k); });
        frame.on_update(step_ids[k],
                        [k](ui::CommandState& st) { st.enable(run_state.step_enabled[k] != 0); });
    }
    frame.on_command(print_id, [&view] { ui::print_view(view); });
    frame.on_command(ID_STAT_PRINT_SETUP, [] { ui::print_setup(); });
}

void print_stat_page(CLogScrollView& view, ui::DrawContext& dc, ui::PrintInfo& info,
                     ui::Rect& page_rect, char report, int header_column, int char_width) {
    // Setting 0 takes 11 and 2, setting 4 takes 33 and 4; a setting outside 0 to 4 is clamped. The
    // same pair goes to both axes, so the proportions stay.
    static constexpr int kScale[5][2] = {{11, 2}, {12, 2}, {34, 5}, {15, 2}, {33, 4}};
    ui::Font previous = dc.select_font(rundisplay::stat_bold_font());
    dc.set_map_mode(ui::MapMode::Isotropic);
    const ui::TextMetrics tm = dc.text_metrics();
    const auto& f = kScale[std::clamp(g_settings.font_size_setting, 0, 4)];
    dc.scale_window_ext(f[0], f[1], f[0], f[1]);
    const int column = char_width > 0 ? char_width : tm.max_char_width;
    dc.text_out({header_column * column, 0}, stat_print_header(sys::make_date_stamp(), report));
    dc.select_font(previous);
    page_rect = info.draw_rect;
    // The sign of the height is turned: a rectangle running down to -15120 gives the positive
    // 15120 that on_initial_update also sets.
    view.SetScrollSizes({page_rect.width(), -page_rect.height()});
    // The qualified name calls the base class directly; a virtual call would reach the view's own
    // on_print, which calls this function again.
    view.ui::ScrollView::on_print(dc, info);
}

RunView2::RunView2() = default;

void RunView2::on_initial_update() {
    SetScrollSizes({11520, 15120});
}

void RunView2::on_draw(ui::DrawContext& dc) {
    const int s = stat_system();
    int step = 0;
    if (g_settings.chain_on) {
        step = engine_state.run_record.stat_step;
        // A step out of range leaves the view blank, and so does a later step whose unit_count is
        // 0; step 0 is drawn even without units.
        if (step < 0 || step >= CHAIN_STEPS) return;
        if (step > 0 && run_state.run_stats.unit_count[step][s][0] <= 0) return;
    }
    const rundisplay::StepStatistics st = step_statistics(s, step);
    rundisplay::paint_stat_table(
        dc, rundisplay::build_stat_table(g_typedb.loaded, st, s, step, run_state.q_x100));
}

bool RunView2::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void RunView2::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    print_stat_page(*this, dc, info, page_rect_, 'A', 5);
}

RunFrame2::RunFrame2()
    : ui::Frame(IDR_RUN_STATISTICS),
      saved_run_view_height_(run_state.run_view_height),
      saved_run_view_width_(run_state.run_view_width) {
    set_text("Run Statistics");
    auto view = std::make_unique<RunView2>();
    stat_view_ = view.get();
    set_view(std::make_unique<ScrollViewHost>(std::move(view)));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(ids::run_statistics_toolbar::kToolbar));
    create_status_bar();
    bind_stat_commands(*this, {ID_STAT_FIRST, ID_STAT_SECOND, ID_STAT_THIRD, ID_STAT_LAST},
                       ID_STAT_PRINT, *stat_view_, [this](int k) { step_command(k); });
    on_command(ID_STAT_EXIT, [this] {
        // Put back before close(), so that code run by the closing already finds the old size; the
        // destructor covers other ways out.
        run_state.run_view_height = saved_run_view_height_;
        run_state.run_view_width = saved_run_view_width_;
        close();
    });
    set_stat_step_enabling();
    stat_view_->on_initial_update();
}

RunFrame2::~RunFrame2() {
    run_state.run_view_height = saved_run_view_height_;
    run_state.run_view_width = saved_run_view_width_;
    const int s = stat_system();
    // The last of steps 0 to 2 with a positive point count wins: counts of 100, 0 and 250 leave
    // POINT at 250. With none above 0, POINT stays as it is.
    for (int k = 0; k < 3; ++k)
        if (run_state.step_channel_layout.points[k][0] > 0)
            g_typedb.loaded.setup.POINT[s] = run_state.step_channel_layout.points[k][0];
}

void RunFrame2::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

void RunFrame2::step_command(int k) {
    load_chain_step(g_typedb.loaded, stat_system(), k);
    if (k == 0) run_state.serial_step_flags[0] = 1;
    if (k == 3) run_state.serial_step_flags[3] = 0;
    engine_state.run_record.stat_step = k;
    set_stat_step_enabling();
    update_commands();
    view()->invalidate();
}

void start_run_statistics_window(ui::Window& caller) {
    RunFrame2 frame;
    open_mode_window(caller, frame);
}
