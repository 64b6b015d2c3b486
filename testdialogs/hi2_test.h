#pragma once
// "Hi-2 / Blat Test Menu": the Hi-2 test of system 0, chain step 0. Every
// change goes into the setup at once and the Hi-2 curve of the last unit is
// measured again from the capture.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The sweep of system 0 reaches the band of the test: from at most 20 Hz to
// at least 1000 Hz.
bool hi2_sweep_supported(const LoadedType& loaded);

class Hi2TestRules : public TypeDialogRules {
  public:
    explicit Hi2TestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void closed() override;
    int close_id() const override { return ids::hi2_test::kClose; }
    int default_id() const override { return ids::hi2_test::kDefault; }

  private:
    void refresh();
};
