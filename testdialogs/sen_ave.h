#pragma once
// "Channel A - Sensivity  Average Test Setup": the five sensitivity tests and
// the two averages of channel A's level for system 0, chain step 0, with the
// level of the last measured curve at each test frequency. OK writes the
// dialog's copy and the derived active flags.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The test point nearest to `hz` among the points of system 0 (the higher
// one at the middle).
int nearest_test_point(const LoadedType& loaded, double hz);

class SenAveRules : public TypeDialogRules {
  public:
    explicit SenAveRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::sen_ave::kDefault; }
    int ok_id() const override { return ids::sen_ave::kOk; }
    int cancel_id() const override { return ids::sen_ave::kCancel; }

  private:
    TypedText typed_text(int) const override;
    bool valid(int k) const;
    void read_level(RuleControls& c, int k);
    void refresh_row(RuleControls& c, int k);
    void compute_average(RuleControls& c, int i);
    void refresh_average_limits(RuleControls& c);
    void row_flag_clicked(RuleControls& c, int k);
    void limit_lost(RuleControls& c, int row, bool upper);
    void reset(RuleControls& c);

    short sen_[5] = {}, a_[5] = {}, b_[5] = {};
    double freq_[5] = {}, upper_[7] = {}, lower_[7] = {}, level_[5] = {};
    bool member_[2] = {};
};
