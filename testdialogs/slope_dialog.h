#pragma once
// "Slope Test Setup": the span, unit, presentation and limits of the slope
// test of system 0, chain step 0, with the slope of the last measured curve
// as the run computes it.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_SLOPE_TEST[3] = {114, 714, 715};
enum SlopeTestId : int {
    IDC_SLOPE_START = 1066,
    IDC_SLOPE_END = 1074,
    IDC_SLOPE_UPPER = 1104,
    IDC_SLOPE_LOWER = 1122,
    IDC_SLOPE_RESET = 3,
    IDC_SLOPE_VALUE = 1128,
    IDC_SLOPE_UNIT_LABEL = 1146,
    IDC_SLOPE_HZ = 1161,
    IDC_SLOPE_POINT = 1178,
    IDC_SLOPE_OCT = 2184,
    IDC_SLOPE_SPAN_HZ = 1158,
    IDC_SLOPE_SPAN_POINTS = 2183,
    IDC_SLOPE_SPAN_OCT = 1179,
    IDC_SLOPE_UNITS = 2186,
    IDC_SLOPE_SPAN = 2187,
    IDC_SLOPE_DEFAULT = 1765,
};
inline constexpr int IDC_SLOPE_UNIT_BOXES[3] = {IDC_SLOPE_HZ, IDC_SLOPE_POINT, IDC_SLOPE_OCT};

class SlopeTestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_SLOPE_DEFAULT; }

  private:
    void compute(RuleControls& c);
    void present(RuleControls& c);
    double start_ = 0, end_ = 0, upper_ = 0, lower_ = 0, octaves_ = 0;
    int unit_ = 0, span_ = 0, points_ = 0;
};
