#pragma once
// "Feedback Monitor": the echo of a measuring channel on the instrument's
// monitor output. The Reference mode's dialog chooses channel and gain for
// the echo beside each measurement; the Edit mode's switches the live echo
// while the test tone plays. The values are the engine's atomics, read by
// the audio callback.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_FB_MONITOR[3] = {2447, 2448, 2449};
inline constexpr int IDC_FB_CHANNELS[3] = {33370, 33371, 33372};
inline constexpr int IDC_FB_GAIN = 33376;
inline constexpr int IDC_FB_EXIT = 33374;
inline constexpr int IDC_FB_DEFAULT = 33375;

inline constexpr int IDD_FB_MONITOR2[3] = {2450, 2451, 2452};
inline constexpr int IDC_FB2_ON = 33377;
inline constexpr int IDC_FB2_GAIN = 33390;
inline constexpr int IDC_FB2_EXIT = 33388;

// The gain of list entry 0..5 ("0" .. "50" dB) and the entry of a gain.
double fb_monitor_gain_of(int index);
int fb_monitor_index_of(double gain);
// What the Reference mode frame sets when it opens.
void reset_fb_monitor();

class FbMonitorRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_FB_DEFAULT; }
    int ok_id() const override { return IDC_FB_EXIT; }

  private:
    int chosen_[3] = {-1, -1, -1};  // A, B, D: 1 chosen
    int gain_index_ = 0;
};

class FbMonitor2Rules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_FB_DEFAULT; }
    int ok_id() const override { return IDC_FB2_EXIT; }

  private:
    int gain_index_ = 0;
};
