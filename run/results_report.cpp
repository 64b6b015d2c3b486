/*
 * Turns the running counts of one test system and chain step into text cells placed by column and
 * row. results_report_data takes a snapshot from the run state, the settings and the loaded type;
 * build_results_report then works from that snapshot alone and reads no global state. The head
 * lines come first, then the test table is walked and each active test gives one cell. The count
 * and the share on these lines come from the two text helpers, which pad them so that the columns
 * line up.
 */
#include "run/results_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "run/run_state.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// Row, column, format and reject counter of each test line, in drawing order.
struct TestLine {
    int row, column;
    // Must hold exactly three %s, since value_line passes three strings: count, an empty text,
    // share.
    const char* format;
    // Index into both rejects and active of ResultsReportData, so it must stay below
    // kRejectCounters.
    int counter;
};
constexpr TestLine kTestLines[] = {
    {8, 8, "Ch A test ....: %s%s = %s", 0},
    {8, 45, "Ch B test ....: %s%s = %s", 4},
    {10, 8, "2. Limit test : %s%s = %s", 10},
    {11, 8, "3. Limit test : %s%s = %s", 11},
    {10, 45, "Ch C test ....: %s%s = %s", 5},
    {12, 8, "Polarity test : %s%s = %s", 1},
    {11, 45, "Resonance test: %s%s = %s", 6},
    {13, 8, "F-Average test: %s%s = %s", 14},
    {12, 45, "Q test .......: %s%s = %s", 9},
    {14, 8, "Average 1 test: %s%s = %s", 16},
    {13, 45, "F test .......: %s%s = %s", 7},
    {15, 8, "Average 2 test: %s%s = %s", 17},
    {14, 45, "EBP test .....: %s%s = %s", 25},
    {16, 8, "Sentivity test: %s%s = %s", 2},
    {15, 45, "I test .......: %s%s = %s", 15},
    {16, 45, "Bl test ......: %s%s = %s", 27},
    {17, 8, "Sentivity 1   : %s%s = %s", 18},
    {18, 45, "Ch D test ....: %s%s = %s", 8},
    {18, 8, "Sentivity 2   : %s%s = %s", 19},
    {19, 8, "Sentivity 3   : %s%s = %s", 20},
    {20, 8, "Sentivity 4   : %s%s = %s", 21},
    {20, 45, "Thd test .....: %s%s = %s", 24},
    {21, 8, "Sentivity 5   : %s%s = %s", 22},
    {22, 8, "Phase test    : %s%s = %s", 23},
    {21, 45, "Hi-2 test ....: %s%s = %s", 29},
    // The one free row of the left column between Phase and R-23.
    {23, 8, "Slope test ...: %s%s = %s", 28},
    {22, 45, "R test .......: %s%s = %s", 30},
    {24, 8, "R-23 test ....: %s%s = %s", 31},
    {24, 45, "QR test ......: %s%s = %s", 32},
};

// A label of 16 characters, a count of 6, " = " and a share of 7 make 32, so a line from column 8
// ends before column 45. Even the widest 32-bit count, 11 characters, just fits.
std::string value_line(const char* format, std::int32_t count, std::int32_t tested) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, results_count_text(count).c_str(), "",
                  results_share_text(count, tested).c_str());
    return buf;
}

}  // namespace

std::string results_count_text(std::int32_t count) {
    std::string s = std::to_string(count);
    // 42 gets four blanks; 1234567 is kept whole and moves the share one place right.
    if (s.size() < 6) s.append(6 - s.size(), ' ');
    return s;
}

std::string results_share_text(std::int32_t count, std::int32_t tested) {
    // 0 of 0 is no number; nobody tested means nobody rejected.
    const float share = tested != 0 ? static_cast<float>(100.0 * count / tested) : 0.0f;
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%3.2f%%", static_cast<double>(share));
    // Also keeps 7 - n from going negative, which as a size_t would ask for a huge string. 1 of 3
    // gives "33.33%" and one blank; "100.00%" just fits.
    if (n < 0 || n > 7) return std::string(7, ' ');
    return std::string(static_cast<std::size_t>(7 - n), ' ') + buf;
}

std::vector<rundisplay::StatCell> build_results_report(const ResultsReportData& d) {
    std::vector<rundisplay::StatCell> out;
    // Takes the row first, while StatCell is filled column first.
    auto line = [&](int row, int column, std::string text) {
        out.push_back({column, row, std::move(text)});
    };
    if (d.chain) {
        static constexpr const char* kTitles[CHAIN_STEPS] = {"First Test", "Second Test",
                                                             "Third Test", "Last Test"};
        line(1, 37, kTitles[std::clamp(d.step, 0, CHAIN_STEPS - 1)]);
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "Type .........: %s", d.type_name.c_str());
    line(3, 8, buf);
    std::snprintf(buf, sizeof buf, "Total test ...: %ld", static_cast<long>(d.tested));
    line(4, 8, buf);
    line(5, 8, value_line("Total Approved: %s%s = %s", d.approved, d.tested));
    line(6, 8, value_line("Total Rejected: %s%s = %s", d.rejected, d.tested));
    // Rows are fixed: a test that is not active leaves its row empty and the others do not move
    // up.
    for (const TestLine& t : kTestLines)
        if (d.active[t.counter])
            line(t.row, t.column, value_line(t.format, d.rejects[t.counter], d.tested));
    return out;
}

ResultsReportData results_report_data(const LoadedType& loaded, int system, int step) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1), k = std::clamp(step, 0, CHAIN_STEPS - 1);
    ResultsReportData d;
    d.chain = g_settings.chain_on != 0;
    d.step = k;
    const char* name = d.chain ? run_state.chain_type_names[k] : loaded.type_name[s];
    // strnlen stops at NAME_SIZE, so a name that fills its field without a terminator is not read
    // past its end.
    d.type_name = shown_type_name({name, strnlen(name, NAME_SIZE)});
    const RunStatistics& st = run_state.run_stats;
    d.tested = st.unit_count[k][s][0];
    d.approved = st.approved_count[k][s][0];
    d.rejected = st.rejected_count[k][s][0];
    for (int e = 0; e < kRejectCounters; ++e) {
        d.rejects[e] = st.reject_count[k][s][e];
        // The counts come from the run statistics but this flag from the loaded type, so with
        // another type loaded the wrong lines would be shown.
        d.active[e] = rundisplay::reject_test_active(loaded, s, k, e);
    }
    return d;
}
