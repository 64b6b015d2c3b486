/*
 * Parses and formats the numbers in dialog edits, trims refused keystrokes and maps frequencies to
 * test points and back. A keystroke reaches DialogRules::changed, which asks the dialog for its
 * typed_text and hands edits that have a check to cut_refused_text. The point table copies the
 * engine's stimulus frequencies, so it has to be filled again when those or the sweep direction
 * change.
 */
#include "testdialogs/dialog_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/engine_state.h"
#include "typedb/typedb_state.h"

// Parsing stops at the first character that does not fit, so "12.5Hz" gives 12.5 and "1.2.3" gives
// 1.2. scale is 0 until the point, then 1, 0.1, 0.01 and so on.
double leading_decimal(std::string_view text, std::size_t chars) {
    text = text.substr(0, std::min(chars, text.size()));
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double v = 0, scale = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.' && scale == 0) {
            scale = 1;
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            if (scale == 0) {
                v = v * 10 + (ch - '0');
            } else {
                scale /= 10;
                v += (ch - '0') * scale;
            }
        } else {
            break;
        }
    }
    return negative ? -v : v;
}

std::string format_value(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string format_int(const char* format, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The length test counts the whole text, blanks included, while allowed sees only what follows
// them. With a limit of 3, "12a" becomes "12". An empty text passes, so the cutting ends there at
// the latest.
bool cut_refused_text(RuleControls& c, int id, std::size_t max_chars,
                      const std::function<bool(std::string_view)>& allowed) {
    const std::string text = c.text(id);
    // Leading blanks (of a right-aligned format) change no number.
    const std::string_view number =
        std::string_view(text).substr(std::min(text.find_first_not_of(' '), text.size()));
    if (text.empty() || (text.size() <= max_chars && allowed(number))) return false;
    // The change this makes runs the check again, until the text passes.
    c.set_text(id, std::string_view(text).substr(0, text.size() - 1));
    return true;
}

void DialogRules::changed(RuleControls& c, int id) {
    const TypedText t = typed_text(id);
    if (t.allowed) cut_refused_text(c, id, t.chars, t.allowed);
}

bool unsigned_chars(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        return ch == '.' || std::isdigit(static_cast<unsigned char>(ch));
    });
}

bool signed_chars(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        return ch == '-' || std::isdigit(static_cast<unsigned char>(ch));
    });
}

const std::vector<std::string>& smoothing_texts() {
    static const std::vector<std::string> texts = {"Off ", "1/48", "1/24", "1/12",
                                                   "1/6 ", "1/3 ", "2/3 ", "3/3 "};
    return texts;
}

void PointFrequencyTable::fill(const LoadedType& loaded) {
    const float* stimulus = engine_state.step_frequencies[0];
    if (loaded.setup.SWEEP_REV[0] == 1) {
        // The clamp keeps both indexes inside the 500 entries. With 3 points, hz[0] takes
        // stimulus[2] and hz[2] takes stimulus[0].
        const int n = std::clamp<int>(loaded.setup.POINT[0], 0, 500);
        for (int i = 0; i < n; ++i) hz[i] = stimulus[n - 1 - i];
    } else {
        std::copy(stimulus, stimulus + 500, hz);
    }
}

// Relies on ascending entries, as the scan ends at the first one above v. For 20, 25, 31.5 and v =
// 30 the result is 1; for v = 10, or no points, it is 0.
int PointFrequencyTable::point_at(double v, int points) const {
    points = std::clamp(points, 0, 500);
    int p = 0;
    for (int i = 0; i < points && hz[i] <= v; ++i) p = i;
    return p;
}

float PointFrequencyTable::at(int point) const {
    return hz[std::clamp(point, 0, 499)];
}

int point_spin_top(int points) {
    return points > 250 ? 499 : 249;
}
