/*
 * Holds one dB value for each input in db_ and derives the millivolt field from it, so the two
 * units cannot drift apart. ok must copy the values into g_settings before write_sw_config runs.
 */
#include "testdialogs/spl_setting.h"

#include <cctype>
#include <cmath>

#include "settings/settings_state.h"
#include "settings/sw_config.h"

namespace {

// A sensitivity: digits, points and blanks.
bool sensitivity_chars(std::string_view t) {
    for (char ch : t)
        if (ch != '.' && ch != ' ' && !std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

}  // namespace

// 14 dB gives 0.02 * 10^4 = 200 mV and 74 dB gives 0.2 mV, the ends focus_lost accepts in either
// unit.
double spl_millivolts(double db) {
    return 0.02 * std::pow(10.0, 0.05 * (94 - db));
}

// The inverse, for values above 0: 20 mV gives 94 - 20 * log10(1000) = 34 dB.
double spl_db(double millivolts) {
    return -(20 * std::log10(50 * millivolts) - 94);
}

DialogBindings SplSettingRules::bindings() const {
    DialogBindings b;
    for (int k = 0; k < 6; ++k) {
        b.edits.push_back(ids::spl_setting::kDb[k]);
        b.edits.push_back(ids::spl_setting::kMv[k]);
    }
    return b;
}

void SplSettingRules::show_input(RuleControls& c, int k) const {
    c.set_text(ids::spl_setting::kDb[k], format_value("%4.1f", db_[k]));
    c.set_text(ids::spl_setting::kMv[k], format_value("%6.2f", spl_millivolts(db_[k])));
}

void SplSettingRules::open(RuleControls& c) {
    for (int k = 0; k < 6; ++k) {
        db_[k] = g_settings.mic_sensitivity[k];
        show_input(c, k);
    }
}

DialogRules::TypedText SplSettingRules::typed_text(int) const {
    return {7, sensitivity_chars};
}

void SplSettingRules::focus_lost(RuleControls& c, int id) {
    for (int k = 0; k < 6; ++k) {
        if (id == ids::spl_setting::kDb[k]) {
            const double v = leading_decimal(c.text(id), 7);
            if (v >= 14 && v <= 74) db_[k] = v;
        } else if (id == ids::spl_setting::kMv[k]) {
            const double m = leading_decimal(c.text(id), 7);
            if (m >= 0.2 && m <= 200) db_[k] = spl_db(m);
        } else {
            continue;
        }
        // Also after a refused entry, so that both fields return to the value kept.
        show_input(c, k);
    }
}

bool SplSettingRules::ok(RuleControls&) {
    for (int k = 0; k < 6; ++k) g_settings.mic_sensitivity[k] = db_[k];
    write_sw_config(home_);
    return true;
}
