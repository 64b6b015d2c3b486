#pragma once
// "Noise Check Menu": the ambient-noise check of system 0, chain step 0: the
// input of the noise microphone (one no measuring channel uses), its gain,
// the smoothing and the panel of the noise curve.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

inline constexpr int kNoiseInputCodes[6] = {11, 12, 13, 21, 22, 23};

class NoiseCheckRules : public TypeDialogRules {
  public:
    explicit NoiseCheckRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    int close_id() const override { return ids::noise_check::kClose; }
    int default_id() const override { return ids::noise_check::kDefault; }
};

// The noise curve of the unit rebuilt from its unsmoothed copy and smoothed.
void resmooth_noise_curve(LoadedType& loaded);
