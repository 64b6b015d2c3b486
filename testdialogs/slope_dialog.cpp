/*
 * Edits the span, unit, presentation and limits of the slope test in members of its own, which
 * only ok hands to the setup. open loads them and replaces values out of range, clicked changes
 * the unit or presentation or clears the limits, and focus_lost takes or refuses typed numbers. A
 * change of unit or presentation goes through present, which has compute fit the slope anew before
 * it writes the readouts.
 */
#include "testdialogs/slope_dialog.h"

#include <cctype>

#include "engine/engine_state.h"
#include "testdialogs/slope.h"
#include "typedb/typedb_state.h"

namespace {

// A frequency: digits and at most one point.
bool frequency_chars(std::string_view t) {
    int points = 0;
    // Stops at the second point; a minus sign fails the digit test, so frequencies cannot be
    // negative.
    for (char ch : t)
        if (ch == '.' ? ++points > 1 : !std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

// A limit: digits, at most one point, minus signs before it.
bool limit_chars(std::string_view t) {
    bool point = false;
    // A second point falls through to the digit test and fails there. A minus sign fails once a
    // point has been seen: -1.5 passes, 1.- does not.
    for (char ch : t) {
        if (ch == '.' && !point)
            point = true;
        else if (ch == '-' ? point : !std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    }
    return true;
}

}  // namespace

DialogBindings SlopeTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::slope_test::kReset,  ids::slope_test::kPerKhz, ids::slope_test::kPerPoint,
                ids::slope_test::kPerOct, ids::slope_test::kUnits,  ids::slope_test::kSpan};
    b.edits = {ids::slope_test::kStart, ids::slope_test::kEnd, ids::slope_test::kUpper,
               ids::slope_test::kLower};
    return b;
}

void SlopeTestRules::compute(RuleControls& c) {
    const double slope =
        compute_curve_slope(loaded_, start_, end_, 0, unit_, span_, &points_, &octaves_);
    c.set_text(ids::slope_test::kValue, format_value("%-7.4f", slope));
}

void SlopeTestRules::present(RuleControls& c) {
    // Must come first: the fit also sets points_ and octaves_, which are shown below.
    compute(c);
    static const char* const kUnits[3] = {"dB/KHz", "dB/Point", "dB/Oct"};
    // A change across the whole span is plain dB. unit_ indexes the names, so it must stay between
    // 0 and 2.
    c.set_text(ids::slope_test::kUnitLabel, span_ == 1 ? "dB" : kUnits[unit_]);
    c.set_text(ids::slope_test::kSpanHz,
               unit_ == 0 ? format_value("%-6.0f Hz", end_ - start_) : " ");
    c.set_text(ids::slope_test::kSpanPoints, unit_ == 1 ? format_int("%-3d Points", points_) : " ");
    c.set_text(ids::slope_test::kSpanOct, unit_ == 2 ? format_value("%-4.2f Oct", octaves_) : " ");
}

void SlopeTestRules::open(RuleControls& c) {
    const auto& t = loaded_.setup;
    start_ = t.SLP_START[0][0];
    end_ = t.SLP_END[0][0];
    unit_ = t.SLP_HZPTS[0][0];
    span_ = t.SLP_SPAN[0][0];
    upper_ = t.SLP_UPPER[0][0];
    lower_ = t.SLP_LOWER[0][0];
    // The start is put right before the end is tested against it: a stored span of 3 to 40000 Hz
    // opens as 5 to 20000 Hz. Only the dialog's copies change.
    if (start_ < 5 || start_ > end_) start_ = 5;
    const double max_end = engine_state.max_frequency == 50000 ? 50000 : 30000;
    if (end_ < start_ || end_ > max_end) end_ = 20000;
    if (unit_ < 0 || unit_ > 2) unit_ = 0;
    if (span_ < 0 || span_ > 1) span_ = 0;
    if (upper_ < -100 || upper_ > 100) upper_ = 0;
    if (lower_ < -100 || lower_ > 100) lower_ = 0;
    c.set_text(ids::slope_test::kUpper, format_value("%-8.4f", upper_));
    c.set_text(ids::slope_test::kLower, format_value("%-8.4f", lower_));
    // The limits are shown in any case, but the span, its boxes and the slope only when the span
    // lies inside the sweep and the group is enabled with lin_log 0.
    if (start_ >= t.START_FREQ[0] && end_ <= t.END_FREQ[0] && t.lin_log[0][0] == 0 &&
        t.group_enabled[0][0] == 1) {
        c.set_text(ids::slope_test::kStart, format_value("%-7.0f", start_));
        c.set_text(ids::slope_test::kEnd, format_value("%-7.0f", end_));
        c.set_check(ids::slope_test::kUnits, span_ == 0);
        c.set_check(ids::slope_test::kSpan, span_ == 1);
        for (int u = 0; u < 3; ++u) c.set_check(kSlopeUnitBoxes[u], u == unit_);
        present(c);
    }
}

void SlopeTestRules::clicked(RuleControls& c, int id) {
    switch (id) {
        case ids::slope_test::kReset:
            // Only the limits are cleared; span, unit and presentation stay.
            upper_ = lower_ = 0;
            c.set_text(ids::slope_test::kUpper, format_value("%-8.4f", 0));
            c.set_text(ids::slope_test::kLower, format_value("%-8.4f", 0));
            return;
        case ids::slope_test::kUnits:
        case ids::slope_test::kSpan:
            span_ = id == ids::slope_test::kSpan ? 1 : 0;
            // The two boxes are set by hand, so that exactly one is checked even after a click on
            // the one already chosen.
            c.set_check(ids::slope_test::kUnits, span_ == 0);
            c.set_check(ids::slope_test::kSpan, span_ == 1);
            present(c);
            return;
    }
    for (int u = 0; u < 3; ++u)
        if (id == kSlopeUnitBoxes[u]) {
            unit_ = u;
            for (int o = 0; o < 3; ++o) c.set_check(kSlopeUnitBoxes[o], o == u);
            present(c);
        }
}

DialogRules::TypedText SlopeTestRules::typed_text(int id) const {
    // Seven characters for a frequency, eight for a limit: -100.0000 therefore shows as -100.000.
    if (id == ids::slope_test::kStart || id == ids::slope_test::kEnd) return {7, frequency_chars};
    return {8, limit_chars};
}

void SlopeTestRules::focus_lost(RuleControls& c, int id) {
    const auto& t = loaded_.setup;
    if (id == ids::slope_test::kStart || id == ids::slope_test::kEnd) {
        const bool start = id == ids::slope_test::kStart;
        const double v = leading_decimal(c.text(id), 7);
        double& value = start ? start_ : end_;
        // The span runs upwards: start below end.
        const bool ordered = start ? v < end_ : v > start_;
        if (v > t.END_FREQ[0] || v < t.START_FREQ[0] || !ordered) {
            c.set_text(id, format_value("%-7f", value));
            return;
        }
        value = v;
        compute(c);
        return;
    }
    const bool upper = id == ids::slope_test::kUpper;
    if (!upper && id != ids::slope_test::kLower) return;
    const double v = leading_decimal(c.text(id), 8);
    // Strict comparisons keep the limits apart: with an upper limit of 1, a lower limit of 1 is
    // refused.
    const bool fits = v <= 100 && v >= -100 && (upper ? v > lower_ : v < upper_);
    double& value = upper ? upper_ : lower_;
    if (fits) value = v;
    // Written in both cases: a value taken gets its four decimals, a refused text gives way to the
    // old value.
    c.set_text(id, format_value("%-8.4f", value));
}

bool SlopeTestRules::ok(RuleControls&) {
    auto& t = loaded_.setup;
    // Cut to whole hertz, not rounded: 100.7 is stored as 100.
    t.SLP_START[0][0] = static_cast<int>(start_);
    t.SLP_END[0][0] = static_cast<int>(end_);
    t.SLP_HZPTS[0][0] = unit_;
    t.SLP_SPAN[0][0] = span_;
    t.SLP_UPPER[0][0] = upper_;
    t.SLP_LOWER[0][0] = lower_;
    return true;
}
