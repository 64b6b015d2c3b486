/*
 * Keeps working copies of five test rows and two averages while the dialog is open, and lets only
 * ok write them to the loaded setup. open fills the copies; after that a click or a focus loss
 * changes one of them and refreshes what depends on it. Levels run from the measured curve through
 * nearest_test_point and scale_value into level_, and from there into the averages.
 * compute_average leaves in member_ whether an average has members, so it must run before
 * refresh_average_limits. In the limit arrays places 0 to 4 are the rows, 5 and 6 the averages.
 */
#include "testdialogs/sen_ave.h"

#include <algorithm>
#include <cctype>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "typedb/typedb_state.h"

namespace {

double scale_value(const LoadedType& loaded, short raw) {
    return raw_to_display_value(loaded, 0, raw, loaded.setup.lin_log[0][0],
                                loaded.setup.channel_gain[0][0]);
}
// The display value of raw code 4095. Together with bottom, the value of code 0, it bounds the
// limits in limit_lost and ok.
double top(const LoadedType& loaded) {
    return scale_value(loaded, 4095);
}
double bottom(const LoadedType& loaded) {
    return scale_value(loaded, 0);
}

// A level: digits, at most one point and one minus sign.
bool level_chars(std::string_view t) {
    int points = 0, minus = 0;
    for (char ch : t) {
        if (ch == '.')
            ++points;
        else if (ch == '-')
            ++minus;
        else if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    }
    // Only the counts matter, not the places: -1.2 and 1-2 pass, 1.2.3 and 1-- do not, and an
    // empty text passes.
    return points <= 1 && minus <= 1;
}

// N comes from the array itself, so the row arrays and the longer limit arrays share one search.
// The index found is the one the state arrays use; -1 means the control belongs to none of the
// given ids.
template <std::size_t N>
int index_of(const int (&ids)[N], int id) {
    for (std::size_t i = 0; i < N; ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Finds the first interval whose upper point lies above hz and compares hz with its middle:
// between points at 100 and 200 Hz, 149 gives the lower and 150 the upper. Below the first point,
// or without points, the result is 0; from the last point on it is n - 1. The frequencies must
// ascend.
int nearest_test_point(const LoadedType& loaded, double hz) {
    // The stored count is held to the size of the table, so that the scan stays inside the row.
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    const float* f = point_frequencies(0);
    if (n == 0 || hz < f[0]) return 0;
    for (int i = 0; i + 1 < n; ++i)
        if (hz < f[i + 1])
            return hz < f[i] + (static_cast<double>(f[i + 1]) - f[i]) / 2 ? i : i + 1;
    return n - 1;
}

DialogBindings SenAveRules::bindings() const {
    DialogBindings b;
    for (int k = 0; k < 5; ++k) {
        b.clicks.push_back(ids::sen_ave::kSelect[k]);
        b.clicks.push_back(ids::sen_ave::kAve1[k]);
        b.clicks.push_back(ids::sen_ave::kAve2[k]);
        b.edits.push_back(ids::sen_ave::kFreq[k]);
    }
    // Seven and not five, as the two averages have limits too, though no frequency.
    for (int r = 0; r < 7; ++r) {
        b.edits.push_back(ids::sen_ave::kUpper[r]);
        b.edits.push_back(ids::sen_ave::kLower[r]);
    }
    b.clicks.push_back(ids::sen_ave::kReset);
    return b;
}

bool SenAveRules::valid(int k) const {
    return freq_[k] >= loaded_.setup.START_FREQ[0] && freq_[k] <= loaded_.setup.END_FREQ[0];
}

// Leaves the level in level_ for compute_average, so it must run first whenever a row's frequency
// or flags change. Outside the sweep the old level stays there, but valid keeps it out of the
// averages.
void SenAveRules::read_level(RuleControls& c, int k) {
    if (!valid(k)) {
        c.enable(ids::sen_ave::kValue[k], false);
        return;
    }
    // Without a measured curve the level is 0 instead of a read through a null pointer.
    level_[k] =
        loaded_.curves.input_data
            ? scale_value(loaded_, loaded_.curves.input_data[nearest_test_point(loaded_, freq_[k])])
            : 0;
    c.enable(ids::sen_ave::kValue[k], true);
    c.set_text(ids::sen_ave::kValue[k], format_value("%7.2f dB ", level_[k]));
}

// A row is in use when one of its three flags is set; its limits also need the sensitivity test
// itself and a frequency inside the sweep. A row that only feeds an average shows its level with
// grey limits.
void SenAveRules::refresh_row(RuleControls& c, int k) {
    const bool any = sen_[k] || a_[k] || b_[k];
    c.set_check(ids::sen_ave::kSelect[k], sen_[k]);
    c.set_check(ids::sen_ave::kAve1[k], a_[k]);
    c.set_check(ids::sen_ave::kAve2[k], b_[k]);
    c.enable(ids::sen_ave::kFreq[k], any);
    const bool limits = any && valid(k) && sen_[k];
    c.enable(ids::sen_ave::kUpper[k], limits);
    c.enable(ids::sen_ave::kLower[k], limits);
    if (!any) {
        c.enable(ids::sen_ave::kValue[k], false);
        return;
    }
    if (freq_[k] > 0) c.set_text(ids::sen_ave::kFreq[k], format_value("%-7.1f", freq_[k]));
    read_level(c, k);
    if (limits) {
        c.set_text(ids::sen_ave::kUpper[k], format_value("%-7.2f", upper_[k]));
        c.set_text(ids::sen_ave::kLower[k], format_value("%-7.2f", lower_[k]));
    }
}

// Averages the dB values themselves: -10 and -20 give -15. With no member inside the sweep the
// readout is emptied, which also avoids a division by zero.
void SenAveRules::compute_average(RuleControls& c, int i) {
    const short* flags = i == 0 ? a_ : b_;
    double sum = 0;
    int count = 0;
    for (int k = 0; k < 5; ++k)
        if (flags[k] == 1 && valid(k)) {
            sum += level_[k];
            ++count;
        }
    member_[i] = count > 0;
    c.set_text(ids::sen_ave::kAveValue[i], count > 0 ? format_value("%7.2f dB ", sum / count) : "");
}

void SenAveRules::refresh_average_limits(RuleControls& c) {
    for (int i = 0; i < 2; ++i) {
        c.enable(ids::sen_ave::kUpper[5 + i], member_[i]);
        c.enable(ids::sen_ave::kLower[5 + i], member_[i]);
        if (!member_[i]) continue;
        c.set_text(ids::sen_ave::kUpper[5 + i], format_value("%-7.2f", upper_[5 + i]));
        c.set_text(ids::sen_ave::kLower[5 + i], format_value("%-7.2f", lower_[5 + i]));
    }
}

void SenAveRules::open(RuleControls& c) {
    const auto& t = loaded_.setup;
    for (int k = 0; k < 5; ++k) {
        sen_[k] = t.sen_select[0][0][k];
        a_[k] = t.ave_include[0][0][k];
        // ave_include holds average 1 in places 0 to 4 and average 2 in 5 to 9.
        b_[k] = t.ave_include[0][0][5 + k];
        freq_[k] = t.sen_freq[0][0][k];
    }
    for (int r = 0; r < 7; ++r) {
        upper_[r] = t.sen_upper[0][0][r];
        lower_[r] = t.sen_lower[0][0][r];
    }
    for (int k = 0; k < 5; ++k) {
        for (int id : {ids::sen_ave::kSelect[k], ids::sen_ave::kAve1[k], ids::sen_ave::kAve2[k]})
            c.enable(id, true);
        refresh_row(c, k);
    }
    // After the row loop, since the sums use the level_ values refresh_row has just read.
    compute_average(c, 0);
    compute_average(c, 1);
    refresh_average_limits(c);
}

// A row opened without flags has not had its level read yet, so its first flag must fetch it
// before an average adds it up.
void SenAveRules::row_flag_clicked(RuleControls& c, int k) {
    const bool any = sen_[k] || a_[k] || b_[k];
    c.enable(ids::sen_ave::kFreq[k], any);
    if (any)
        read_level(c, k);
    else
        c.enable(ids::sen_ave::kValue[k], false);
}

void SenAveRules::clicked(RuleControls& c, int id) {
    if (id == ids::sen_ave::kReset) {
        reset(c);
        return;
    }
    if (const int k = index_of(ids::sen_ave::kSelect, id); k >= 0) {
        sen_[k] = c.checked(id) ? 1 : 0;
        row_flag_clicked(c, k);
        const bool limits = sen_[k] && valid(k);
        c.enable(ids::sen_ave::kUpper[k], limits);
        c.enable(ids::sen_ave::kLower[k], limits);
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (const int k = index_of(i == 0 ? ids::sen_ave::kAve1 : ids::sen_ave::kAve2, id);
            k >= 0) {
            (i == 0 ? a_ : b_)[k] = c.checked(id) ? 1 : 0;
            row_flag_clicked(c, k);
            compute_average(c, i);
            refresh_average_limits(c);
        }
}

DialogRules::TypedText SenAveRules::typed_text(int) const {
    return {7, level_chars};
}

// The scale's ends are tested before the partner limit: 999 becomes the top of the scale. With
// limits of -20 and -50, a lower limit of -20 is refused and -50.00 shown again.
void SenAveRules::limit_lost(RuleControls& c, int row, bool upper) {
    const int id = upper ? ids::sen_ave::kUpper[row] : ids::sen_ave::kLower[row];
    const double v = leading_decimal(c.text(id), 7);
    double& value = upper ? upper_[row] : lower_[row];
    // A pair never crosses: a lower limit stays below its upper limit and an
    // upper limit is not taken below its lower limit.
    const bool in_pair = upper ? v >= lower_[row] : v < upper_[row];
    if (v > top(loaded_)) {
        value = top(loaded_);
    } else if (v < bottom(loaded_)) {
        value = bottom(loaded_);
    } else if (in_pair) {
        value = v;
        return;  // the typed text stays
    }
    c.set_text(id, format_value("%-7.2f", value));
}

void SenAveRules::focus_lost(RuleControls& c, int id) {
    if (const int k = index_of(ids::sen_ave::kFreq, id); k >= 0) {
        const double v = leading_decimal(c.text(id), 7);
        if (v > loaded_.setup.END_FREQ[0] || v < loaded_.setup.START_FREQ[0]) {
            c.set_text(id, format_value("%-7.1f", freq_[k]));
        } else {
            freq_[k] = v;
            read_level(c, k);
            // The new frequency lies in the sweep, so only the select flag decides; the limits may
            // have been grey before.
            c.enable(ids::sen_ave::kUpper[k], sen_[k] == 1);
            c.enable(ids::sen_ave::kLower[k], sen_[k] == 1);
        }
        compute_average(c, 0);
        compute_average(c, 1);
        refresh_average_limits(c);
        return;
    }
    // The index runs to 6, so the averages' limits pass the same check.
    if (const int r = index_of(ids::sen_ave::kUpper, id); r >= 0) limit_lost(c, r, true);
    if (const int r = index_of(ids::sen_ave::kLower, id); r >= 0) limit_lost(c, r, false);
}

void SenAveRules::reset(RuleControls& c) {
    for (int k = 0; k < 5; ++k) {
        sen_[k] = a_[k] = b_[k] = 0;
        freq_[k] = level_[k] = 0;
        for (int id : {ids::sen_ave::kSelect[k], ids::sen_ave::kAve1[k], ids::sen_ave::kAve2[k]})
            c.enable(id, true);
        // Emptied here because refresh_row leaves the texts of a row without flags alone.
        c.set_text(ids::sen_ave::kValue[k], "");
        c.set_text(ids::sen_ave::kFreq[k], "");
    }
    for (int r = 0; r < 7; ++r) {
        upper_[r] = lower_[r] = 0;
        c.set_text(ids::sen_ave::kUpper[r], "");
        c.set_text(ids::sen_ave::kLower[r], "");
    }
    for (int i = 0; i < 2; ++i) c.set_text(ids::sen_ave::kAveValue[i], "");
    for (int k = 0; k < 5; ++k) refresh_row(c, k);
    compute_average(c, 0);
    compute_average(c, 1);
    refresh_average_limits(c);
}

bool SenAveRules::ok(RuleControls&) {
    auto& t = loaded_.setup;
    const double hi = top(loaded_), lo = bottom(loaded_);
    int counts[2] = {};
    for (int k = 0; k < 5; ++k) {
        t.sen_select[0][0][k] = sen_[k];
        t.ave_include[0][0][k] = a_[k];
        t.ave_include[0][0][5 + k] = b_[k];
        t.sen_freq[0][0][k] = freq_[k];
        t.sen_upper[0][0][k] = upper_[k];
        t.sen_lower[0][0][k] = lower_[k];
        // Checked against the scale again, as limits loaded from the setup have not passed
        // limit_lost. A test that fails here keeps its limits but is not active.
        t.sen_ok[0][0][k] = sen_[k] == 1 && valid(k) && upper_[k] <= hi && lower_[k] >= lo;
        if (valid(k)) {
            counts[0] += a_[k] == 1;
            counts[1] += b_[k] == 1;
        }
    }
    for (int i = 0; i < 2; ++i) {
        t.sen_upper[0][0][5 + i] = upper_[5 + i];
        t.sen_lower[0][0][5 + i] = lower_[5 + i];
        t.sen_ok[0][0][5 + i] = counts[i] > 0 && upper_[5 + i] <= hi && lower_[5 + i] >= lo;
    }
    return true;
}
