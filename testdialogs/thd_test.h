#pragma once
// "THD / TD Test Menu": the harmonic-distortion test of system 0, chain
// step 0. Every change goes into the setup at once and the THD curve of the
// last unit is measured again from the capture.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

class ThdTestRules : public TypeDialogRules {
  public:
    explicit ThdTestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    int close_id() const override { return ids::thd_test::kClose; }
    int default_id() const override { return ids::thd_test::kDefault; }

  private:
    void enable_all(RuleControls& c, bool on) const;
    void refresh(bool display_shift = true);
};
