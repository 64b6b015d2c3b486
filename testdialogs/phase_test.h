#pragma once
// "Phase Test Menu": the phase test of system 0, chain step 0: on, display
// channel, delay, noise filter, inversion, offset, test points, smoothing
// and the compressed scale regions, applied by the window's Refresh.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

class PhaseTestRules : public TypeDialogRules {
  public:
    explicit PhaseTestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void spun(RuleControls& c, int id, int pos) override;
    void closed() override;
    int close_id() const override { return ids::phase_test::kClose; }
    int default_id() const override { return ids::phase_test::kDefault; }

  private:
    TypedText typed_text(int id) const override;
    void refresh();
    void show_point(RuleControls& c, int edit, int spin, int point) const;
    void show_delay(RuleControls& c) const;
    // Start or end point `p` taken when it keeps start below end.
    bool take_window_point(bool start, int p);
    PointFrequencyTable freqs_;
};
