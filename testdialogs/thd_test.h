#pragma once
// "THD / TD Test Menu": the harmonic-distortion test of system 0, chain
// step 0. Every change goes into the setup at once and the THD curve of the
// last unit is measured again from the capture.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_THD_TEST[3] = {502, 728, 729};
enum ThdTestId : int {
    IDC_THD_ON = 1828,
    IDC_THD_DETECTOR = 1842,
    IDC_THD_SMOOTHING = 1831,
    IDC_THD_GAIN = 1840,
    IDC_THD_LIMIT = 1841,
    IDC_THD_DISPLAY = 1835,
    IDC_THD_HAR2 = 1836,
    IDC_THD_HAR3 = 1837,
    IDC_THD_HAR_ALL = 1838,
    IDC_THD_DISP_B = 1829,
    IDC_THD_DISP_D = 1830,
    IDC_THD_SRC_A = 1839,
    IDC_THD_SRC_B = 1843,
    IDC_THD_SRC_D = 1844,
    IDC_THD_CLOSE = 1832,
    IDC_THD_DEFAULT = 1834,
};

class ThdTestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    int close_id() const override { return IDC_THD_CLOSE; }
    int default_id() const override { return IDC_THD_DEFAULT; }

  private:
    void enable_all(RuleControls& c, bool on) const;
    void refresh(bool display_shift = true);
};
