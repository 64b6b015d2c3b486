#pragma once
// "SPL Sensitivity Menu ": the microphone sensitivity of each of the six
// measuring inputs, in dB below 1 V/Pa and in mV/Pa. OK stores them in
// g_settings.mic_sensitivity and writes the software configuration.

#include <string>

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_SPL_SETTING[3] = {2410, 2411, 2412};
inline constexpr int IDC_SPL_DB[6] = {1516, 1518, 1522, 1530, 1532, 1534};
inline constexpr int IDC_SPL_MV[6] = {1517, 1519, 1523, 1531, 1533, 1535};
inline constexpr int IDC_SPL_OK = 1510;
inline constexpr int IDC_SPL_DEFAULT = 1767;

// mV/Pa of a sensitivity in dB below 1 V/Pa, and back.
double spl_millivolts(double db);
double spl_db(double millivolts);

class SplSettingRules : public DialogRules {
  public:
    explicit SplSettingRules(std::string home) : home_(std::move(home)) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_SPL_DEFAULT; }
    int ok_id() const override { return IDC_SPL_OK; }

    double sensitivity(int input) const { return db_[input]; }

  private:
    void show_input(RuleControls& c, int k) const;
    std::string home_;
    double db_[6] = {};
};
