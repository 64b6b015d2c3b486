#pragma once
// "Hi-2 / Blat Test Menu": the Hi-2 test of system 0, chain step 0. Every
// change goes into the setup at once and the Hi-2 curve of the last unit is
// measured again from the capture.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_HI2_TEST[3] = {2303, 2345, 2346};
enum Hi2TestId : int {
    IDC_HI2_ON = 33381,
    IDC_HI2_SMOOTHING = 33382,
    IDC_HI2_DISP_A = 1908,
    IDC_HI2_DISP_B = 33387,
    IDC_HI2_DISP_D = 33383,
    IDC_HI2_IN_A = 33540,
    IDC_HI2_IN_B = 33541,
    IDC_HI2_IN_D = 33542,
    IDC_HI2_LIMIT = 33391,
    IDC_HI2_CLOSE = 33385,
    IDC_HI2_DEFAULT = 33386,
};

// The sweep of system 0 reaches the band of the test: from at most 20 Hz to
// at least 1000 Hz.
bool hi2_sweep_supported();

class Hi2TestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void closed() override;
    int close_id() const override { return IDC_HI2_CLOSE; }
    int default_id() const override { return IDC_HI2_DEFAULT; }

  private:
    void refresh();
};
