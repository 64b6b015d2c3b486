#include "utility/gui/stat_work_box.h"

#include "app/app_state.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {
constexpr int kSliceTimer = 1;
constexpr int kSliceMs = 40;
}  // namespace

StatWorkBox::StatWorkBox(std::string message, std::function<bool()> slice,
                         std::function<long long()> records, ui::Window* owner)
    : ui::Dialog(dialog_resource(IDD_STAT_WORK[0], IDD_STAT_WORK[1], IDD_STAT_WORK[2]), owner),
      message_(std::move(message)),
      slice_(std::move(slice)),
      records_(std::move(records)) {
    on(2, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool StatWorkBox::on_init() {
    show_progress();
    set_timer(kSliceTimer, 0);
    return true;
}

void StatWorkBox::show_progress() {
    set_item_text(1335, message_ + "\n" + std::to_string(records_()) + " records, " +
                            std::to_string(stat_progress_percent()) + " %");
}

void StatWorkBox::on_timer(int id) {
    if (id != kSliceTimer || !is_running_modal()) return;
    const bool done = slice_();
    show_progress();
    if (done) {
        kill_timer(kSliceTimer);
        end_dialog(ui::IDOK);
    }
}

void StatWorkBox::on_cancel() {
    stopped_ = true;
    kill_timer(kSliceTimer);
    end_dialog(ui::IDCANCEL);
}

bool collect_under_work_box(const std::string& message, ui::Window* owner) {
    if (g_utility.stat_end) return true;
    StatWorkBox box(
        message, [] { return collect_stat_slice(kSliceMs); },
        [] {
            const auto& u = g_utility;
            return static_cast<long long>(u.stat_mode == 5 ? u.stat_taken.size() : u.stat_included);
        },
        owner);
    box.run_modal();
    return !box.stopped();
}
