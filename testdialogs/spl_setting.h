#pragma once
// "SPL Sensitivity Menu ": the microphone sensitivity of each of the six
// measuring inputs, in dB below 1 V/Pa and in mV/Pa. OK stores them in
// g_settings.mic_sensitivity and writes the software configuration.

#include <string>

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// mV/Pa of a sensitivity in dB below 1 V/Pa, and back.
double spl_millivolts(double db);
double spl_db(double millivolts);

class SplSettingRules : public DialogRules {
  public:
    explicit SplSettingRules(std::string home) : home_(std::move(home)) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::spl_setting::kDefault; }
    int ok_id() const override { return ids::spl_setting::kOk; }

    double sensitivity(int input) const { return db_[input]; }

  private:
    TypedText typed_text(int) const override;
    void show_input(RuleControls& c, int k) const;
    std::string home_;
    double db_[6] = {};
};
