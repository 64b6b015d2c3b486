#pragma once
// "Slope Test Setup": the span, unit, presentation and limits of the slope
// test of system 0, chain step 0, with the slope of the last measured curve
// as the run computes it.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The unit boxes in the order of the units.
inline constexpr int kSlopeUnitBoxes[3] = {ids::slope_test::kPerKhz, ids::slope_test::kPerPoint,
                                           ids::slope_test::kPerOct};

class SlopeTestRules : public TypeDialogRules {
  public:
    explicit SlopeTestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::slope_test::kDefault; }

  private:
    TypedText typed_text(int id) const override;
    void compute(RuleControls& c);
    void present(RuleControls& c);
    double start_ = 0, end_ = 0, upper_ = 0, lower_ = 0, octaves_ = 0;
    int unit_ = 0, span_ = 0, points_ = 0;
};
