#include "run/gui/run_statistics_window.h"

#include <cstdio>
#include <cstring>

#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/gui/placement.h"
#include "engine/run_record.h"
#include "platform/sys/date_stamp.h"
#include "run/resonance.h"
#include "run/run_entry.h"
#include "run/run_screen_source.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/stat_commands.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace {

int shown_system() {
    return run_record.system >= 0 && run_record.system < SYSTEM_COUNT ? run_record.system : 0;
}

// The frame's view holds the scroll view, which is a window of its own.
class StatViewHost : public ui::View {
  public:
    explicit StatViewHost(RunView2*& view) : view_(std::make_unique<RunView2>()) {
        auto* layout = new QVBoxLayout(widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_->widget());
        view = view_.get();
    }
    void invalidate() override {
        ui::View::invalidate();
        view_->invalidate();
    }

  private:
    std::unique_ptr<RunView2> view_;
};

}  // namespace

std::string stat_print_header(const char* stamp) {
    std::string h = "Z950 - Statistics Results A";
    h.append(38, ' ');
    h += "Date: ";
    h.append(stamp, 2);
    h += '/';
    h.append(stamp + 2, 2);
    h += '/';
    h.append(stamp + 4, 2);
    return h;
}

RunView2::RunView2() = default;

void RunView2::on_initial_update() {
    SetScrollSizes({11520, 15120});
}

void RunView2::on_draw(ui::DrawContext& dc) {
    const int s = shown_system();
    int step = 0;
    if (g_chain_on) {
        step = run_record.stat_step;
        if (step < 0 || step >= CHAIN_STEPS) return;
        if (step > 0 && g_run_stats.unit_count[step][s][0] <= 0) return;
    }
    const rundisplay::StepStatistics st = step_statistics(s, step);
    rundisplay::paint_stat_table(dc, rundisplay::build_stat_table(st, s, step, g_unit_q_x100));
}

bool RunView2::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void RunView2::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    static constexpr int kScale[5][2] = {{11, 2}, {12, 2}, {34, 5}, {15, 2}, {33, 4}};
    ui::Font previous = dc.select_font(rundisplay::stat_font());
    dc.set_map_mode(ui::MapMode::Isotropic);
    const ui::TextMetrics tm = dc.text_metrics();
    const auto& f = kScale[std::clamp(g_font_size_setting, 0, 4)];
    dc.scale_window_ext(f[0], f[1], f[0], f[1]);
    dc.text_out({5 * tm.max_char_width, 0}, stat_print_header(sys::make_date_stamp()));
    dc.select_font(previous);
    page_rect_ = info.draw_rect;
    SetScrollSizes({page_rect_.width(), -page_rect_.height()});
    CLogScrollView::on_print(dc, info);
}

RunFrame2::RunFrame2()
    : ui::Frame(IDR_RUN_STATISTICS),
      saved_run_view_height_(g_run_view_height),
      saved_run_view_width_(g_run_view_width) {
    set_text("Run Statistics");
    set_view(std::make_unique<StatViewHost>(stat_view_));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(2589, 2583, 2584));
    create_status_bar();
    const int steps[4] = {ID_STAT_FIRST, ID_STAT_SECOND, ID_STAT_THIRD, ID_STAT_LAST};
    for (int k = 0; k < 4; ++k) {
        on_command(steps[k], [this, k] { step_command(k); });
        on_update(steps[k], [k](ui::CommandState& st) { st.enable(g_step_enabled[k] != 0); });
    }
    on_command(ID_STAT_PRINT, [this] { ui::print_view(*stat_view_); });
    on_command(ID_STAT_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_STAT_EXIT, [this] {
        g_run_view_height = saved_run_view_height_;
        g_run_view_width = saved_run_view_width_;
        close();
    });
    set_stat_step_enabling();
    stat_view_->on_initial_update();
}

RunFrame2::~RunFrame2() {
    g_run_view_height = saved_run_view_height_;
    g_run_view_width = saved_run_view_width_;
    const int s = shown_system();
    for (int k = 0; k < 3; ++k)
        if (g_step_point_count[k] > 0) g_setup.POINT[s] = g_step_point_count[k];
}

void RunFrame2::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

void RunFrame2::step_command(int k) {
    const int s = shown_system();
    std::int16_t kept[SYSTEM_COUNT];
    std::memcpy(kept, g_setup.PULS_ON[k], sizeof kept);
    load_run_type(k < 3 ? g_chain_first_types[s] : run_record.first_type_name, s, 1, k);
    switch (k) {
        case 0:
            restore_result_set_1(s);
            break;
        case 1:
            restore_result_set_2(s);
            break;
        case 2:
            restore_result_set_3(s);
            break;
        default:
            restore_result_set_last(s);
            break;
    }
    if (k == 0) g_first_step_selected = 1;
    if (k == 3) g_last_step_selected = 0;
    run_record.stat_step = k;
    set_stat_step_enabling();
    std::memcpy(g_setup.PULS_ON[k], kept, sizeof kept);
    update_commands();
    view()->invalidate();
}

void start_run_statistics_window(ui::Window& caller) {
    RunFrame2 frame;
    open_mode_window(caller, frame);
}
