#pragma once
// "Noise Check Menu": the ambient-noise check of system 0, chain step 0: the
// input of the noise microphone (one no measuring channel uses), its gain,
// the smoothing and the panel of the noise curve.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_NOISE_CHECK[3] = {2442, 2443, 2444};
enum NoiseCheckId : int {
    IDC_NOISE_ON = 1849,
    IDC_NOISE_GAIN = 1850,
    IDC_NOISE_SMOOTHING = 1851,
    IDC_NOISE_CH_A = 1833,
    IDC_NOISE_CH_B = 1852,
    IDC_NOISE_CH_D = 1853,
    IDC_NOISE_CLOSE = 1857,
    IDC_NOISE_DEFAULT = 1834,
};
inline constexpr int IDC_NOISE_INPUTS[6] = {1854, 1855, 1856, 1048, 2085, 2086};
inline constexpr int kNoiseInputCodes[6] = {11, 12, 13, 21, 22, 23};

class NoiseCheckRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    int close_id() const override { return IDC_NOISE_CLOSE; }
    int default_id() const override { return IDC_NOISE_DEFAULT; }
};

// The noise curve of the unit rebuilt from its unsmoothed copy and smoothed.
void resmooth_noise_curve();
