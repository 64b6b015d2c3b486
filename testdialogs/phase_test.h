#pragma once
// "Phase Test Menu": the phase test of system 0, chain step 0: on, display
// channel, delay, noise filter, inversion, offset, test points, smoothing
// and the compressed scale regions, applied by the window's Refresh.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_PHASE_TEST[3] = {528, 726, 727};
enum PhaseTestId : int {
    IDC_PHASE_ON = 1809,
    IDC_PHASE_CH_A = 2080,
    IDC_PHASE_CH_B = 1813,
    IDC_PHASE_CH_D = 1814,
    IDC_PHASE_X2_ON = 1791,
    IDC_PHASE_X2_START = 1800,
    IDC_PHASE_X2_SPIN = 1803,
    IDC_PHASE_X4_ON = 1792,
    IDC_PHASE_X4_START = 1801,
    IDC_PHASE_X4_SPIN = 1804,
    IDC_PHASE_DELAY = 1786,
    IDC_PHASE_DELAY_SPIN = 1783,
    IDC_PHASE_FILTER = 1795,
    IDC_PHASE_START = 1802,
    IDC_PHASE_START_SPIN = 1805,
    IDC_PHASE_END = 1806,
    IDC_PHASE_END_SPIN = 1807,
    IDC_PHASE_SMOOTHING = 1812,
    IDC_PHASE_OFFSET = 1798,
    IDC_PHASE_OFFSET_SPIN = 1799,
    IDC_PHASE_INVERT = 1797,
    IDC_PHASE_REFRESH = 1808,
    IDC_PHASE_CLOSE = 1788,
    IDC_PHASE_DEFAULT = 1789,
};

class PhaseTestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void spun(RuleControls& c, int id, int pos) override;
    void closed() override;
    int close_id() const override { return IDC_PHASE_CLOSE; }
    int default_id() const override { return IDC_PHASE_DEFAULT; }

  private:
    void refresh();
    void show_point(RuleControls& c, int edit, int spin, int point) const;
    void show_delay(RuleControls& c) const;
    // Start or end point `p` taken when it keeps start below end.
    bool take_window_point(bool start, int p);
    PointFrequencyTable freqs_;
};
