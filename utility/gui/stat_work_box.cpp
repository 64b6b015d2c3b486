/*
 * Keeps the GUI alive during long statistics work, in three ways. Collection is cut into slices
 * that a timer runs on the GUI thread; a stoppable job gets its own thread and shares three
 * atomics with a note that polls them; a conversion runs on a worker that posts its percentage to
 * a modeless window. The first two return false when the operator stops them, while the conversion
 * offers no stop and returns the outcome of the work itself.
 */
#include "utility/gui/stat_work_box.h"

#include <chrono>
#include <future>
#include <thread>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "app/gui/boxes_gui.h"
#include "platform/ui/worker.h"
#include "resources/boxes_ids.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {
constexpr int kSliceTimer = 1;
constexpr int kSliceMs = 40;
constexpr int kNoteMs = 50;

// The note of a job on its own thread: it shows the percentage the job
// tells and closes when the job is done.
class StatJobNote : public ui::Dialog {
  public:
    StatJobNote(std::string message, StatJobControl& control, ui::Window* owner)
        : ui::Dialog(dialog_resource(ids::stat_work::kDialog), owner),
          message_(std::move(message)),
          control_(control) {
        on(ids::stat_work::kStop, ui::Notify::Clicked, [this] { on_cancel(); });
    }
    bool on_init() override {
        show_progress();
        set_timer(kSliceTimer, kNoteMs);
        return true;
    }
    void on_timer(int id) override {
        if (id != kSliceTimer) return;
        show_progress();
        // The acquire load pairs with the release store made after the job returns, so once done
        // is seen, what the job wrote is visible too.
        if (control_.done.load(std::memory_order_acquire)) {
            kill_timer(kSliceTimer);
            end_dialog(ui::IDOK);
        }
    }
    // Stop: the job ends at its next look, and the note with it.
    void on_cancel() override {
        // The note is not closed here: run_stoppable_job would then block in join while the job
        // was still winding down. The timer closes it once done is set.
        control_.stop.store(true, std::memory_order_release);
        enable_item(ids::stat_work::kStop, false);
    }

  private:
    void show_progress() {
        set_item_text(ids::stat_work::kText,
                      message_ + "\n" + std::to_string(control_.percent.load()) + " %");
    }
    std::string message_;
    StatJobControl& control_;
};

}  // namespace

StatWorkBox::StatWorkBox(std::string message, std::function<bool()> slice,
                         std::function<long long()> records, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::stat_work::kDialog), owner),
      message_(std::move(message)),
      slice_(std::move(slice)),
      records_(std::move(records)) {
    on(ids::stat_work::kStop, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool StatWorkBox::on_init() {
    show_progress();
    set_timer(kSliceTimer, 0);
    return true;
}

void StatWorkBox::show_progress() {
    set_item_text(ids::stat_work::kText, message_ + "\n" + std::to_string(records_()) +
                                             " records, " +
                                             std::to_string(stat_progress_percent()) + " %");
}

void StatWorkBox::on_timer(int id) {
    // Ticks outside the modal run are dropped, so no slice starts once the dialog has ended.
    if (id != kSliceTimer || !is_running_modal()) return;
    const bool done = slice_();
    show_progress();
    if (done) {
        kill_timer(kSliceTimer);
        end_dialog(ui::IDOK);
    }
}

void StatWorkBox::on_cancel() {
    // collect_under_work_box reads this flag and ignores the dialog's result code.
    stopped_ = true;
    kill_timer(kSliceTimer);
    end_dialog(ui::IDCANCEL);
}

bool collect_under_work_box(const std::string& message, ui::Window* owner) {
    // With stat_end already set there is nothing left to collect, so no box opens and the result
    // counts as not stopped.
    if (g_utility.stat_end) return true;
    StatWorkBox box(
        message, [] { return collect_stat_slice(g_typedb.loaded, kSliceMs); },
        [] {
            const auto& u = g_utility;
            return static_cast<long long>(u.stat_mode == 5 ? u.stat_taken.size() : u.stat_included);
        },
        owner);
    box.run_modal();
    return !box.stopped();
}

bool run_stoppable_job(const std::string& message, const std::function<void(StatJobControl&)>& job,
                       ui::Window* owner, int note_after_ms) {
    StatJobControl control;
    std::promise<void> finished;
    std::future<void> ended = finished.get_future();
    // The thread holds control, finished and job by reference, so the join below has to come
    // before any return. The job must not let an exception out, since one leaving a thread
    // function ends the program.
    std::thread worker([&] {
        job(control);
        control.done.store(true, std::memory_order_release);
        finished.set_value();
    });
    // A job that ends within the wait, 250 ms by default, opens no note. The calling thread blocks
    // during this wait, so a longer one delays painting.
    if (ended.wait_for(std::chrono::milliseconds(note_after_ms)) != std::future_status::ready) {
        StatJobNote note(message, control, owner);
        note.run_modal();
    }
    worker.join();
    // The flag decides, not how far the job came: a job that still ran to its end after Stop
    // counts as stopped.
    return !control.stop.load();
}

bool convert_under_progress(StatInput& in, const std::string& out_path, int format, int delimiter,
                            int line_length, const std::string& type_arg,
                            const std::string& shown_type, ui::Window* owner) {
    InfoBox1 progress(dialog_resource(ids::convert_progress::kDialog), owner);
    progress.type_text = shown_type;
    progress.output_file = out_path;
    progress.CreateModeless(progress.resource_id());
    bool ok = false;
    // Remembers the last percentage sent, so repeated calls with the same number post nothing; -1
    // lets a first 0 through.
    int posted = -1;  // worker only
    ui::run_on_worker([&] {
        ok = convert_stat_records(
            g_typedb.loaded, in, out_path, format, delimiter, line_length, type_arg.c_str(),
            [&progress, &posted](int percent) {
                if (percent == posted) return;
                posted = percent;
                ui::post_to_gui([&progress, percent] { progress.set_progress(percent); });
            });
    });
    progress.DestroyWindow();
    return ok;
}
