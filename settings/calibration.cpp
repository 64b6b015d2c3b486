#include "settings/calibration.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/read_repairs.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/file_damage.h"
#include "settings/key_repairs.h"
#include "settings/settings_state.h"

using namespace settings;

namespace {

struct Factor {
    double* value;
    double low, high;
};

const Factor kFactors[7] = {
    {&g_settings.calibration_gain, 0.708, 1.41}, {&g_settings.output_cal[0], 0.7, 1.5},
    {&g_settings.output_cal[1], 0.7, 1.5},       {&g_settings.impedance_cal[0], 0.3, 1.8},
    {&g_settings.impedance_cal[1], 0.3, 1.8},    {&g_settings.load_cal[0], 0.0, 2.0},
    {&g_settings.load_cal[1], 0.0, 2.0},
};

// The writer's text of factor i.
std::string factor_text(int i) {
    return fixed(*kFactors[i].value, 1, 3);
}

// How the writer puts back what the file gives. Only the calibration's OK
// writes the file: what it holds otherwise stays there from start to start.
WriteBack calibration_write_back() {
    return {[](int, const std::string& text) {
                return is_number_text(text) ? fixed(leading_number(text), 1, 3) : text;
            },
            [](int key) -> std::optional<std::string> {
                if (key > 6) return std::nullopt;
                return factor_text(key);
            },
            {},
            false};
}

}  // namespace

std::string calibration_file_name(int serial) {
    std::string digits = std::to_string(serial);
    return "Z9_" + (digits.size() > 2 ? digits.substr(2) : std::string()) + ".cfg";
}

void read_calibration_file(std::string_view home) {
    for (const Factor& f : kFactors) *f.value = 1.0;
    std::string name = calibration_file_name(g_app.instrument_serial);
    std::FILE* f = sys::open_file(home_file(home, name), "r");
    if (!f) {
        show_error("Calibration file " + name +
                   " not found.\nThe System will be out of calibration!!");
        return;
    }
    FileDamage damage = check_key_file(sys::read_all(home_file(home, name)).value_or(""));
    WordReader words(f);
    words.stop_after_line(damage.last_line);
    GivenKeys given;
    std::string word;
    // Nothing in a file without a key is a triple to take or to warn about.
    while (damage.has_key && words.next(kWholeWord, word)) given.add(word, words.line());
    std::fclose(f);
    bool keyed[7] = {};
    // Each key takes the word after its "=": a word that is not "=" is named
    // and stands for it, as a colon in its place would. An "=" written
    // against the key ("p01=1.1", "p01= 1.1") is an "=" all the same.
    for (GivenKeys::Given& g : given.all()) {
        const bool equals_in_key = g.rest.starts_with('=');
        if (!equals_in_key && (g.words.empty() || g.words[0][0] != '=')) {
            show_error("ERROR: Missing '=' in " + name +
                       " file.\nThe System will be out of calibration!!" +
                       missing_equals_place(name, g));
            g.named = true;
        }
        std::optional<std::string> given_value;
        if (equals_in_key && g.rest.size() > 1)
            given_value = g.rest.substr(1);
        else if (equals_in_key && !g.words.empty())
            given_value = g.words[0];
        else if (!equals_in_key && g.words.size() >= 2)
            given_value = g.words[1];
        // A key without a value is named as missing when no other line gives it one.
        if (g.key > 6 || !given_value) continue;
        keyed[g.key] = true;
        const std::string& value = *given_value;
        const Factor& factor = kFactors[g.key];
        if (!is_number_text(value)) {
            // Never a silent limit: a factor that cannot be read stays 1.0.
            damage.problems.push_back("line " + std::to_string(g.line) + ": the value " + value +
                                      " of p0" + std::to_string(g.key) +
                                      " cannot be read, 1.000 is used");
            *factor.value = 1.0;
            g.named = true;
            continue;
        }
        *factor.value = std::clamp(leading_number(value), factor.low, factor.high);
    }
    changelog::note_repairs(home, repair_lines(name, given, calibration_write_back()));
    std::string missing;
    for (int i = 0; i < 7; ++i)
        if (!keyed[i]) missing += (missing.empty() ? "p0" : ", p0") + std::to_string(i);
    const bool none_given =
        std::none_of(std::begin(keyed), std::end(keyed), [](bool k) { return k; });
    if (!missing.empty() && !(none_given && damage.any()))
        damage.problems.push_back(missing + (missing.size() > 3 ? " are" : " is") +
                                  " missing, 1.000 is used");
    if (!damage.any()) return;
    show_error("Calibration file " + name + " is damaged:\n" + damage.lines() +
               kept_note(name, keep_damaged_copy(home, name)) +
               "\nThe System will be out of calibration!!");
}

CalibrationRange calibration_factor_range(int key) {
    const Factor& f = kFactors[std::clamp(key, 0, 6)];
    return {f.low, f.high};
}

void write_calibration_file(std::string_view home) {
    if (g_app.instrument_serial < 210000 || g_app.instrument_serial > 219999)
        show_fatal_error("ERROR: can not create z950-hw-calbration-file no sn??");
    std::string text;
    for (int i = 0; i < 7; ++i) text += "p0" + std::to_string(i) + " = " + factor_text(i) + "\n";
    replace_file_or_end(home, calibration_file_name(g_app.instrument_serial), text,
                        "ERROR: can not create z950-hw-calbration-file ??",
                        "ERROR: in write z950-hw-calibration-file ??");
}

double series_ohm(int output, double rs, double re_factor) {
    const double load = std::atomic_ref<double>(g_settings.load_cal[std::clamp(output, 0, 1)])
                            .load(std::memory_order_relaxed);
    return re_factor * (rs + load) - rs;
}
