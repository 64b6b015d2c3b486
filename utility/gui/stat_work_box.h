#pragma once
// A long statistics job in slices on the GUI thread under the modal note
// "\nPlease wait - working": the note tells how many records and how far
// through the file the job is, every window keeps painting, and Stop (or
// Escape) ends the job after the slice under way, so nothing taken is lost.

#include <atomic>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "utility/stat_io.h"

inline constexpr int IDD_STAT_WORK[3] = {3950, 3951, 3952};

class StatWorkBox : public ui::Dialog {
  public:
    // `slice` works a little and answers true when the job is done;
    // `records` tells the count shown.
    StatWorkBox(std::string message, std::function<bool()> slice,
                std::function<long long()> records, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_timer(int id) override;
    void on_cancel() override;
    bool stopped() const { return stopped_; }

  private:
    void show_progress();
    std::string message_;
    std::function<bool()> slice_;
    std::function<long long()> records_;
    bool stopped_ = false;
};

// Runs the automatic collection of the open selection under the note;
// false when the engineer stopped it.
bool collect_under_work_box(const std::string& message, ui::Window* owner);

// What a job on its own thread and its note share.
struct StatJobControl {
    std::atomic<int> percent{0};
    std::atomic<bool> stop{false};  // asked by Stop or Escape
    std::atomic<bool> done{false};
};

// Runs `job` on a thread of its own. When it has not ended after
// `note_after_ms`, the modal note shows `message` and the percentage the job
// tells, every window keeps painting, and Stop (or Escape) asks the job to
// stop. Returns once the job has returned and its thread is joined; false
// when the operator stopped it.
bool run_stoppable_job(const std::string& message, const std::function<void(StatJobControl&)>& job,
                       ui::Window* owner, int note_after_ms = 250);

// The conversion (Convert Utility) on a worker thread under its progress
// window, which is told the percentage as it changes; false when it failed.
bool convert_under_progress(StatInput& in, const std::string& out_path, int format, int delimiter,
                            int line_length, const std::string& type_arg,
                            const std::string& shown_type, ui::Window* owner);
