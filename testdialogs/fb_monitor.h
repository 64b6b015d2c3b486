#pragma once
// "Feedback Monitor": the echo of a measuring channel on the instrument's
// monitor output. The Reference mode's dialog chooses channel and gain for
// the echo beside each measurement; the Edit mode's switches the live echo
// while the test tone plays. The values are the engine's atomics, read by
// the audio callback.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The gain of list entry 0..5 ("0" .. "50" dB) and the entry of a gain.
double fb_monitor_gain_of(int index);
int fb_monitor_index_of(double gain);
// What the Reference mode frame sets when it opens.
void reset_fb_monitor();

// The gain list both dialogs share.
class FbGainRules : public DialogRules {
  public:
    void selected(RuleControls& c, int id) override;

  protected:
    // Fills list `gain` with the gain the echo plays at (0 dB when it is off).
    void open_gain(RuleControls& c, int gain, bool on);
    int gain_index_ = 0;
};

class FbMonitorRules : public FbGainRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::fb_monitor::kDefault; }
    int ok_id() const override { return ids::fb_monitor::kExit; }

  private:
    int chosen_[3] = {-1, -1, -1};  // A, B, D: 1 chosen
};

class FbMonitor2Rules : public FbGainRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::fb_monitor2::kDefault; }
    int ok_id() const override { return ids::fb_monitor2::kExit; }
};
