/*
 * Lays out the statistics of one system at one chain step as text cells, without painting
 * anything. Reject shares come first, in a left and a right column that grow independently; below
 * the longer one stands a regression of measured values over the unit number. The per-test
 * activity check decides most of the reject rows, so a test that is switched off takes up no
 * space. The regression works from running sums alone, so no single readings are needed. Settings
 * and loaded type are read, never changed.
 */
#include "rundisplay/stat_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "curves/curves_state.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace rundisplay {

namespace {

// Used for the chain step's heading alone; the other cells keep the default colours of StatCell.
constexpr graph::Rgb kHeadingText{255, 255, 0};
constexpr graph::Rgb kHeadingBack{127, 127, 127};

// The format must consume exactly one double, so integer counts are converted on the way in. Text
// beyond 63 characters is cut.
std::string printed(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

class Table {
  public:
    std::vector<StatCell> cells;
    void text(int column, int row, std::string s) { cells.push_back({column, row, std::move(s)}); }
};

// Intercept a and slope b of the line; var is the standard error in percent of a, r2 the squared
// correlation in percent.
struct Regression {
    double a = 0, b = 0, var = 0, r2 = 0;
};

// Least squares from raw sums, x being the unit number. n must be above 0, since the intercept
// divides by it; one unit gives its own value as a and zero for the rest. Example: values 3, 5, 7
// at units 1, 2, 3 give sxy = 34 - 30 = 4 and sxx = 14 - 12 = 2, so b = 2, a = 5 - 4 = 1 and r2 =
// 100.
Regression regress(double n, double sx, double sy, double syy, double sxy_raw, double sxx_raw) {
    double sxy = 0, sxx = 0, s_yy = 0, se = 0, r2 = 0;
    if (n >= 2) {
        sxy = sxy_raw - sy * sx / n;
        // Differences of large sums leave rounding residue; snapping it to zero keeps a flat
        // series from showing a slope.
        if (sxy >= -0.00001 && sxy <= 0.00001) sxy = 0;
        sxx = sxx_raw - sx * sx / n;
        s_yy = syy - sy * sy / n;
        // The residual has n - 2 degrees of freedom, so two units give no error estimate. Rounding
        // can push q slightly below zero, which must not reach the square root.
        if (n > 2 && sxx != 0) {
            const double q = (s_yy - sxy * sxy / sxx) / (n - 2);
            if (q > 0) se = std::sqrt(q);
        }
        if (s_yy * sxx != 0) r2 = std::clamp(sxy * sxy * 100 / (s_yy * sxx), 0.0, 100.0);
    }
    Regression r;
    r.b = sxy != 0 && sxx != 0 ? sxy / sxx : 0;
    r.a = sy / n - r.b * sx / n;
    // A percentage of the intercept has no use when a is zero or negative, so 0 stands there.
    r.var = r.a > 0 ? se * 100 / r.a : 0;
    r.r2 = r2;
    return r;
}

}  // namespace

// Lines up the units digit: 5.0 gets two blanks, 45.0 one, 123.0 none. Zero and negative values
// skip the logarithm and get two blanks.
std::string stat_number(const char* format, double value) {
    const double whole = std::trunc(value);
    const int d = whole > 0 ? std::min(2, static_cast<int>(std::log10(whole))) : 0;
    return std::string(static_cast<std::size_t>(2 - d), ' ') + printed(format, value);
}

bool reject_test_active(const LoadedType& loaded, int s, int t, int counter) {
    const TypeSetup& u = loaded.setup;
    // Indices out of range count as an inactive test, before any array is touched.
    if (s < 0 || s >= SYSTEM_COUNT || t < 0 || t >= CHAIN_STEPS) return false;
    const bool a_on = u.group_enabled[s][0] == 1, c_on = u.group_enabled[s][2] == 1;
    // A negative start or an empty range switches the resonance search off, and with it the F, Q,
    // Ebp and QR tests below.
    const bool res = c_on && u.RES_START[t][s] >= 0 && u.RES_START[t][s] < u.RES_END[t][s];
    // The range check comes first because the channel is a stored setting used as an index.
    auto channel_on = [&](int ch) { return ch >= 0 && ch < 4 && u.group_enabled[s][ch] == 1; };
    // A high limit of zero or below means that no limits are set.
    auto limits = [](double low, double high) { return high > 0 && low < high; };
    switch (counter) {
        case 0:
            return a_on;
        case 1:
            return a_on && pulse_on(loaded, t, s) == 1;
        case 2:
            return a_on && u.FREQ_MOVE[t][s] != 0;
        case 3:
            return a_on && u.LOUDNESS[t][s] > 0 && u.LOUDNESS[t][s] < 7;
        case 4:
            return u.group_enabled[s][1] == 1;
        case 5:
            return c_on;
        case 6:
            return res;
        case 7:
            return res && limits(u.F_LOW[t][s], u.F_HIGH[t][s]);
        case 8:
            return u.group_enabled[s][3] == 1;
        case 9:
            return res && limits(u.Q_LOW[t][s], u.Q_HIGH[t][s]);
        case 10:
        case 11:
            return a_on && loaded.extra_limits_on[t][s] == 1;
        case 14:
            return a_on && (u.AVE_HIGH[t][s] != 0 || u.AVE_LOW[t][s] != 0);
        case 15:
            return c_on && u.filter_type[s][2] > 0;
        case 16:
        case 17:
            // Counters 16 and 17 map to sen_ok entries 5 and 6, while 18 to 22 below map to
            // entries 0 to 4.
            return a_on && u.sen_ok[t][s][counter - 11] == 1;
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
            return a_on && u.sen_ok[t][s][counter - 18] == 1;
        case 23:
            return a_on && u.P_ON[t][s] == 1;
        case 24:
            return u.T_ON[t][s] == 1 && channel_on(u.T_CH[t][s]);
        case 25:
            return res && limits(u.EBP_LOW[t][s], u.EBP_HIGH[t][s]);
        // Only tests that can reject a unit count: Bl on an enabled channel,
        // R and QR with limits of their own.
        case 27:
            return c_on && u.B_ON[t][s] == 1 && channel_on(u.B_CH[t][s]);
        case 28:
            return a_on && u.lin_log[s][0] == 0 && u.SLP_START[t][s] < u.SLP_END[t][s] &&
                   u.SLP_UPPER[t][s] > u.SLP_LOWER[t][s];
        case 29:
            return a_on && u.H_ON[t][s] == 1;
        case 30:
            return c_on && u.R_START[t][s] >= 0 && u.R_START[t][s] < u.R_END[t][s] &&
                   limits(u.R_LOW[t][s], u.R_HIGH[t][s]);
        case 31:
            return u.R23_ON[t][s] == 1 && channel_on(u.R23_CH[t][s]);
        case 32:
            return res && u.QR_HIGH[t][s] > 0.0 && u.QR_HIGH[t][s] > u.QR_LOW[t][s];
        default:
            return false;  // 12, 13 and 26 never reject a unit of their own
    }
}

std::vector<StatCell> build_stat_table(const LoadedType& loaded, const StepStatistics& st, int s,
                                       int t, int q_x100) {
    // Unlike the activity check, which answers false, out-of-range indices are pulled to the
    // nearest valid one, so a table always results.
    s = std::clamp(s, 0, SYSTEM_COUNT - 1);
    t = std::clamp(t, 0, CHAIN_STEPS - 1);
    const TypeSetup& u = loaded.setup;
    Table tab;
    if (g_settings.chain_on == 1) {
        static constexpr const char* kHeads[CHAIN_STEPS] = {"First Test", "No 2 Test ",
                                                            "No 3 Test ", "Last  Test"};
        tab.cells.push_back({35, 1, kHeads[t], kHeadingText, kHeadingBack});
    }
    tab.text(14, 3, "Rej in %");
    tab.text(25, 3, "Var.");
    tab.text(45, 3, "Rej in %");
    tab.text(56, 3, "Var.");

    // Writes one line and advances the caller's row. Example: 5 rejects of 20 tested give p = 25
    // and a deviation of sqrt(0.25 * 0.75) = 0.433. With nothing tested the share is 0, avoiding
    // the division.
    auto reject_row = [&](int& row, int offset, const char* label, int k) {
        tab.text(offset + 7, row + 3, label);
        const double p =
            st.rejects[k] < 1 || st.tested[0] < 1 ? 0.0 : st.rejects[k] * 100.0 / st.tested[0];
        tab.text(offset + 17, row + 3, stat_number("%-3.1f", p));
        tab.text(offset + 25, row + 3, printed("%1.3f", std::sqrt(p / 100 * (1 - p / 100))));
        ++row;
    };
    const bool a_on = u.group_enabled[s][0] == 1, c_on = u.group_enabled[s][2] == 1;
    // Does not look at channel C itself; the value rows check c_on beside it.
    const bool res = u.RES_START[t][s] >= 0 && u.RES_START[t][s] < u.RES_END[t][s];
    const bool loud = u.LOUDNESS[t][s] > 0 && u.LOUDNESS[t][s] < 7;
    auto active = [&](int k) { return reject_test_active(loaded, s, t, k); };
    struct Test {
        const char* label;
        int k;
    };
    // The rows of the tests that are active, in order.
    auto rows_if_active = [&](int& row, int offset, std::initializer_list<Test> tests) {
        for (const Test& test : tests)
            if (active(test.k)) reject_row(row, offset, test.label, test.k);
    };

    // Text rows are this counter plus 3, so the first line falls on row 5, below the headings on
    // row 3. Each channel block ends with an extra step for a blank line.
    int left = 2;
    if (a_on) {
        reject_row(left, 0, "Ch A", 0);
        ++left;
        // Counters 10 and 11 share one condition, so a single check covers both rows.
        if (active(10)) {
            reject_row(left, 0, "2-l ", 10);
            reject_row(left, 0, "3-l ", 11);
        }
        rows_if_active(left, 0,
                       {{"Pol.", 1},
                        {"Loud.", 3},
                        {"F-Ave.", 14},
                        {"Slope", 28},
                        {"Phase", 23},
                        {"S-Ave 1.", 16},
                        {"S-Ave 2.", 17},
                        {"Sen.", 2},
                        {"Sen. 1", 18},
                        {"Sen. 2", 19},
                        {"Sen. 3", 20},
                        {"Sen. 4", 21},
                        {"Sen. 5", 22}});
        ++left;
    }
    int right = 2;
    if (active(4)) {
        reject_row(right, 31, "Ch B", 4);
        ++right;
    }
    if (c_on) {
        reject_row(right, 31, "Ch C", 5);
        if (active(6)) {
            reject_row(right, 31, "Res.", 6);
            rows_if_active(right, 31, {{"F", 7}, {"Q", 9}, {"Ebp", 25}});
        }
        rows_if_active(right, 31, {{"I", 15}, {"Bl ", 27}, {"R  ", 30}, {"QR ", 32}});
        ++right;
    }
    if (active(8)) {
        reject_row(right, 31, "Ch D", 8);
        ++right;
    }
    // These tests do not depend on channel C or D being on, so they stand outside those blocks.
    rows_if_active(right, 31, {{"Thd", 24}, {"Hi2", 29}, {"R-23", 31}});
    ++right;

    // Starts below the longer column. With no channel on and none of the last three tests active,
    // left is 2 and right 3, so r0 is 4, the headings fall on row 7 and the first value on row 9.
    const int r0 = std::max(left, right) + 1;
    for (auto [col, text] : {std::pair{7, "f(y) = a + bx"},
                             {23, "last"},
                             {33, "a"},
                             {42, "b"},
                             {51, "var."},
                             {59, "corr."},
                             {66, "no's"}})
        tab.text(col, r0 + 3, text);

    // In this mode each value brings its own count and index sum; otherwise units are counted as
    // tested, whether or not they passed.
    const bool pass_count = g_settings.global_settings[17][0] == 'P';
    const char* level = st.ohm_units != 0 ? "%-3.1f ohm" : "%-3.1f dBR";
    int row = r0 + 1;
    // v selects the value's sums; counter selects the units behind it, 0 for the tested ones and 1
    // for those with a Q value. The label and row are used up even when n is 0, which leaves a
    // labelled empty line and keeps regress from dividing by zero.
    auto value_row = [&](const char* label, int v, int counter, const char* last_format) {
        const int y = row + 4;
        ++row;
        tab.text(7, y, label);
        const int n = pass_count ? st.value_count[v] : st.tested[counter];
        const double sx = pass_count ? st.value_index_sum[v] : st.index_sum[counter];
        if (n <= 0) return;
        const Regression r = regress(n, sx, st.sum[v], st.sum_sq[v], st.sum_xy[v], st.sum_xx[v]);
        tab.text(20, y, stat_number(last_format, st.last_value[v]));
        tab.text(31, y, stat_number("%-3.1f", r.a));
        tab.text(40, y, stat_number("%-3.2f", r.b));
        tab.text(49, y, stat_number("%-3.2f", r.var));
        tab.text(58, y, stat_number("%-3.1f", r.r2));
        tab.text(67, y, printed("%-.0f", n));
    };
    if (loud && a_on) value_row("Loud", 0, 0, "%-3.1f");
    if (c_on && res) {
        value_row("Z res", 1, 0, "%-3.1f Hz");
        value_row("Z val", 2, 0, level);
        value_row("Z min", 3, 0, "%-3.1f Hz");
        value_row("Z min", 4, 0, level);
        value_row("Q val", 5, 1, "%-3.1f");
        // Depends on the last unit: without a Q found there, the whole row is left out and the R2
        // rows move up.
        if (u.F_HIGH[t][s] != 0 && u.F_LOW[t][s] < u.F_HIGH[t][s] && q_x100 > 0)
            value_row("F val", 6, 1, "%-3.1f Hz");
        value_row("R2", 7, 0, "%-3.1f Hz");
        value_row("R2", 8, 0, level);
    }
    return tab.cells;
}

}  // namespace rundisplay
