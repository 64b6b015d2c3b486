/*
 * Edits the HIGH and LOW limits of the R, EBP and QR tests in three dialogs that share one
 * pattern. open copies the setup into members, edits change those members, and ok writes them back
 * after checking the pair. Until ok succeeds the setup is untouched. Keystrokes pass through
 * check_field, which drops the last character of a text it refuses.
 */
#include "testdialogs/impedance_limits.h"

#include <cctype>
#include <cmath>

#include "app/boxes.h"
#include "typedb/typedb_state.h"

namespace {

// Takes digits with at most one point, so a sign or a second point is refused. An empty text or a
// lone point passes.
bool number_chars(std::string_view t) {
    bool point = false;
    for (char ch : t) {
        if (ch == '.' && !point)
            point = true;
        else if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    }
    return true;
}

// The keystroke check of a limit field: the whole text a number of at most
// `chars` characters that `accept` takes (it stores the value); else the last
// character goes. An empty field keeps the value held.
void check_field(RuleControls& c, int id, std::size_t chars,
                 const std::function<bool(std::string_view)>& accept) {
    const std::string text = c.text(id);
    if (text.empty()) return;
    // The order matters: accept stores the value as a side effect, so it must run last, after
    // length and characters have passed.
    if (text.size() <= chars && number_chars(text) && accept(text)) return;
    c.set_text(id, std::string_view(text).substr(0, text.size() - 1));
}

// Limits conflict when both are at least the smallest step and LOW is equal to or above HIGH. If
// either is below that step the test counts as off and the pair is not compared.
bool crossed(double high, double low, double smallest) {
    return high >= smallest && low >= smallest && low >= high;
}

}  // namespace

// Works in integers, so no binary rounding creeps in. "12.34" with 10 steps per unit gives whole =
// 12 and part = 3; the 4 is dropped because scale has reached 1, and the result is 123.
int decimal_steps(std::string_view text, std::size_t chars, int per_unit) {
    text = text.substr(0, std::min(chars, text.size()));
    long long whole = 0, part = 0;
    int scale = per_unit;
    bool point = false;
    for (char ch : text) {
        if (ch == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            if (!point) {
                // The cap keeps a long run of digits from overflowing; the result is capped again
                // before it is narrowed to int.
                whole = std::min(whole * 10 + (ch - '0'), 1000000000LL);
            } else if (scale >= 10) {
                scale /= 10;
                part += (ch - '0') * scale;
            }
        } else {
            break;
        }
    }
    const long long v = whole * per_unit + part;
    return static_cast<int>(std::min(v, 2000000000LL));
}

// --- R test -------------------------------------------------------------------

DialogBindings RTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::r_test::kMax, ids::r_test::kMin};
    b.edits = {ids::r_test::kHigh, ids::r_test::kLow};
    return b;
}

void RTestRules::open(RuleControls& c) {
    // R limits are held in tenths: 125 is shown as 12.5.
    high_ = loaded_.setup.R_HIGH[0][0];
    low_ = loaded_.setup.R_LOW[0][0];
    mode_ = loaded_.setup.R_MODE[0][0];
    c.set_text(ids::r_test::kHigh, format_value("%.1f", high_ * 0.1));
    c.set_text(ids::r_test::kLow, format_value("%.1f", low_ * 0.1));
    c.set_check(ids::r_test::kMax, mode_ == 0);
    c.set_check(ids::r_test::kMin, mode_ != 0);
}

void RTestRules::clicked(RuleControls& c, int id) {
    // Ticking either box sets the mode and redraws both, so exactly one stays ticked.
    mode_ = id == ids::r_test::kMin ? 1 : 0;
    c.set_check(ids::r_test::kMax, mode_ == 0);
    c.set_check(ids::r_test::kMin, mode_ == 1);
}

void RTestRules::changed(RuleControls& c, int id) {
    check_field(c, id, 7, [&](std::string_view t) {
        const int v = decimal_steps(t, 7, 10);
        if (v > 300000) return false;
        // LOW must stay below the HIGH held, or be under one step, which means off. HIGH is not
        // compared here, because typing 100 passes through 1 and 10, which may lie below LOW; ok
        // checks the final pair.
        if (id == ids::r_test::kLow && !(v < high_ || v < 1)) return false;
        (id == ids::r_test::kHigh ? high_ : low_) = v;
        return true;
    });
}

bool RTestRules::ok(RuleControls&) {
    if (crossed(high_, low_, 1)) {
        show_warning(nullptr, kCrossedLimits);
        return false;
    }
    // One limit under a step switches the test off, and both are cleared so that no half pair is
    // stored.
    const bool off = high_ < 1 || low_ < 1;
    loaded_.setup.R_HIGH[0][0] = off ? 0 : high_;
    loaded_.setup.R_LOW[0][0] = off ? 0 : low_;
    loaded_.setup.R_MODE[0][0] = mode_;
    return true;
}

// --- EBP test -------------------------------------------------------------------

DialogBindings EbpTestRules::bindings() const {
    DialogBindings b;
    b.edits = {ids::ebp_test::kRe, ids::ebp_test::kHigh, ids::ebp_test::kLow};
    b.lists = {ids::ebp_test::kMode};
    return b;
}

void EbpTestRules::open(RuleControls& c) {
    const auto& t = loaded_.setup;
    high_ = t.EBP_HIGH[0][0];
    low_ = t.EBP_LOW[0][0];
    re_ = t.Q_RE[0][0];
    c.set_text(ids::ebp_test::kHigh, format_value("%.2f", high_ * 0.01));
    c.set_text(ids::ebp_test::kLow, format_value("%.2f", low_ * 0.01));
    c.set_text(ids::ebp_test::kRe, format_value("%.2f", re_));
    c.fill_list(ids::ebp_test::kMode, {"Use defined Re             ", "Approximation at Zmin level",
                                       "Use measured Re            "});
    mode_ = t.EBP_TYPE[0][0];
    // A stored mode outside the three list rows falls back to the first.
    if (mode_ < 0 || mode_ > 2) mode_ = 0;
    c.set_selection(ids::ebp_test::kMode, mode_);
    c.enable(ids::ebp_test::kRe, mode_ == 0);
}

void EbpTestRules::selected(RuleControls& c, int id) {
    const int index = c.selection(id);
    if (index >= 0 && index <= 2) mode_ = index;
    // The Re field is open for the first row, "Use defined Re", since the other two modes take Re
    // from elsewhere.
    c.enable(ids::ebp_test::kRe, index == 0);
}

void EbpTestRules::changed(RuleControls& c, int id) {
    if (id == ids::ebp_test::kRe) {
        // Typing checks the Re text without storing it; re_ is set in focus_lost.
        check_field(c, id, 7, [](std::string_view t) { return leading_decimal(t, 7) < 5000; });
        return;
    }
    check_field(c, id, 5, [&](std::string_view t) {
        // EBP limits are held in hundredths: "1.25" becomes 125, and the ceiling 32000 is 320.00.
        const int v = decimal_steps(t, 5, 100);
        if (v > 32000) return false;
        if (id == ids::ebp_test::kLow && !(v < high_ || v <= 0)) return false;
        (id == ids::ebp_test::kHigh ? high_ : low_) = v;
        return true;
    });
}

void EbpTestRules::focus_lost(RuleControls& c, int id) {
    if (id != ids::ebp_test::kRe) return;
    const double v = leading_decimal(c.text(id), 7);
    // Brings Re into 0.01 to 4999.9 and shows the value used. The lower bound can't be enforced
    // while typing, because "0.5" starts as "0".
    if (v >= 5000) {
        re_ = 4999.9;
        c.set_text(id, "4999.9");
    } else if (v < 0.01) {
        re_ = 0.01;
        c.set_text(id, "0.01");
    } else {
        re_ = v;
    }
}

bool EbpTestRules::ok(RuleControls& c) {
    // A refused pair returns before the first write, so mode and Re stay unsaved too.
    if (crossed(high_, low_, 1)) {
        show_warning(nullptr, kCrossedLimits);
        return false;
    }
    auto& t = loaded_.setup;
    const bool off = high_ < 1 || low_ < 1;
    t.EBP_HIGH[0][0] = off ? 0 : high_;
    t.EBP_LOW[0][0] = off ? 0 : low_;
    t.EBP_TYPE[0][0] = mode_;
    t.Q_RE[0][0] = re_;
    return true;
}

// --- QR test -------------------------------------------------------------------

DialogBindings QrSetRules::bindings() const {
    DialogBindings b;
    b.edits = {ids::qr_set::kHigh, ids::qr_set::kLow};
    return b;
}

void QrSetRules::open(RuleControls& c) {
    high_ = loaded_.setup.QR_HIGH[0][0];
    low_ = loaded_.setup.QR_LOW[0][0];
    c.set_text(ids::qr_set::kHigh, format_value("%.1f", high_));
    c.set_text(ids::qr_set::kLow, format_value("%.1f", low_));
}

void QrSetRules::changed(RuleControls& c, int id) {
    check_field(c, id, 7, [&](std::string_view t) {
        // QR limits are kept as plain decimals, not as integer steps.
        const double v = leading_decimal(t, 7);
        if (v > 32000) return false;
        if (id == ids::qr_set::kLow && !(v < high_ || v <= 0)) return false;
        (id == ids::qr_set::kHigh ? high_ : low_) = v;
        return true;
    });
}

bool QrSetRules::ok(RuleControls&) {
    // The tiny threshold stands in for "above zero", matching the off test below, which uses <= 0.
    if (crossed(high_, low_, 1e-9)) {
        show_warning(nullptr, kCrossedLimits);
        return false;
    }
    const bool off = high_ <= 0 || low_ <= 0;
    loaded_.setup.QR_HIGH[0][0] = off ? 0 : high_;
    loaded_.setup.QR_LOW[0][0] = off ? 0 : low_;
    return true;
}
