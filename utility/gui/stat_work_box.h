#pragma once
// A long statistics job in slices on the GUI thread under the modal note
// "\nPlease wait - working": the note tells how many records and how far
// through the file the job is, every window keeps painting, and Stop (or
// Escape) ends the job after the slice under way, so nothing taken is lost.

#include <functional>
#include <string>

#include "platform/ui/dialog.h"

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
