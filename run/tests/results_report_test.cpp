/*
 * Checks the results report in three layers: the count and share fields alone, whole reports built
 * from hand-made data, and the data gathered from the run's counters. The first two layers take
 * their input as arguments, while the last one reads run_state, g_typedb and g_settings, which its
 * fixture sets up and clears. Texts are compared with their padding, so a changed field width or
 * line position fails here.
 */
#include "run/results_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "run/unit_loop.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

namespace {

// A count is left-aligned and padded to six characters, and a longer one is printed whole, so
// 1234567 takes seven. The share fills seven characters with its percent sign: 12 of 48 is 25.00%
// after one blank, and 1 of 30000 is 0.0033%, which rounds to 0.00%.
TEST(ResultsReport, CountAndShareTexts) {
    struct Case {
        std::int32_t count, tested;
        const char* count_text;
        const char* share;
    } cases[] = {
        {12, 48, "12    ", " 25.00%"},
        {48, 48, "48    ", "100.00%"},
        {0, 48, "0     ", "  0.00%"},
        {1, 3, "1     ", " 33.33%"},
        {1, 30000, "1     ", "  0.00%"},
        {2, 3, "2     ", " 66.67%"},
        {99989, 100000, "99989 ", " 99.99%"},
        {123456, 123456, "123456", "100.00%"},
        {1234567, 1234567, "1234567", "100.00%"},
        // The share is rounded to single precision before it is printed:
        // 98.0549... in double, 98.0550 in single.
        {1462, 1491, "1462  ", " 98.06%"},
        {1074, 1541, "1074  ", " 69.69%"},
        // More failures than units (never counted so): no room, no text.
        {480, 48, "480   ", "       "},
        // Nobody tested: no division, nothing rejected.
        {0, 0, "0     ", "  0.00%"},
        {3, 0, "3     ", "  0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.tested));
        EXPECT_EQ(results_count_text(c.count), c.count_text);
        EXPECT_EQ(results_share_text(c.count, c.tested), c.share);
    }
}

// The report of 48 units tested with every test the type runs.
ResultsReportData sample(bool chain, int step) {
    ResultsReportData d;
    d.chain = chain;
    d.step = step;
    d.type_name = "WOOFER-12   ";
    d.tested = 48;
    d.approved = 36;
    d.rejected = 12;
    // Each counter holds its own index, so the number in a line tells which counter it came from:
    // 28 in the slope line means rejects[28].
    for (int e = 0; e < kRejectCounters; ++e) {
        d.rejects[e] = e;
        d.active[e] = true;
    }
    // Six digits fill the count field exactly, and the share of 48 units becomes too wide to
    // print.
    d.rejects[4] = 123456;
    return d;
}

// Returns the first text at the place. A missing line gives "(none)", which a test can also
// expect.
std::string at(const std::vector<rundisplay::StatCell>& lines, int column, int row) {
    for (const auto& l : lines)
        if (l.column == column && l.row == row) return l.text;
    return "(none)";
}

TEST(ResultsReport, HeadLinesAndTheTestLinesInTwoColumns) {
    const auto lines = build_results_report(sample(false, 0));
    EXPECT_EQ(at(lines, 8, 3), "Type .........: WOOFER-12   ");
    EXPECT_EQ(at(lines, 8, 4), "Total test ...: 48");
    EXPECT_EQ(at(lines, 8, 5), "Total Approved: 36     =  75.00%");
    EXPECT_EQ(at(lines, 8, 6), "Total Rejected: 12     =  25.00%");
    EXPECT_EQ(at(lines, 8, 8), "Ch A test ....: 0      =   0.00%");
    // 257200.00% does not fit the share's field.
    EXPECT_EQ(at(lines, 45, 8), "Ch B test ....: 123456 = " + std::string(7, ' '));
    EXPECT_EQ(at(lines, 8, 12), "Polarity test : 1      =   2.08%");
    EXPECT_EQ(at(lines, 45, 14), "EBP test .....: 25     =  52.08%");
    EXPECT_EQ(at(lines, 8, 23), "Slope test ...: 28     =  58.33%");
    EXPECT_EQ(at(lines, 45, 24), "QR test ......: 32     =  66.67%");
    // No title without the chain function; 33 counters less the four
    // without a test of their own.
    EXPECT_EQ(at(lines, 37, 1), "(none)");
    EXPECT_EQ(lines.size(), 4u + 29u);
    // insert() reports false for a pair already in the set, so two lines printed over each other
    // fail here; at() would show just the first of them.
    std::set<std::pair<int, int>> places;
    for (const auto& l : lines) EXPECT_TRUE(places.insert({l.column, l.row}).second) << l.text;
}

TEST(ResultsReport, ChainTitleNamesTheStep) {
    const char* titles[CHAIN_STEPS] = {"First Test", "Second Test", "Third Test", "Last Test"};
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        const auto lines = build_results_report(sample(true, k));
        EXPECT_EQ(at(lines, 37, 1), titles[k]);
    }
}

TEST(ResultsReport, TestsTheTypeDoesNotRunHaveNoLine) {
    ResultsReportData d = sample(true, 1);
    for (bool& a : d.active) a = false;
    d.active[0] = d.active[28] = d.active[32] = true;
    d.active[3] = d.active[12] = d.active[13] = d.active[26] = true;  // no line of their own
    const auto lines = build_results_report(d);
    // Five lines come before the tests: the title and the four totals. This must be an ASSERT,
    // because the indexes below would run past the end of a shorter report.
    ASSERT_EQ(lines.size(), 5u + 3u);
    EXPECT_EQ(lines[5].text, "Ch A test ....: 0      =   0.00%");
    EXPECT_EQ(lines[6].text, "Slope test ...: 28     =  58.33%");
    EXPECT_EQ(lines[7].text, "QR test ......: 32     =  66.67%");
}

// The counters and chain names are globals, so they are cleared on both sides of a test; the base
// is set up first and torn down last.
class ReportFromTheRun : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        install_quiet_run_links();
        clear_run_statistics();
        std::memset(run_state.chain_type_names, 0, sizeof run_state.chain_type_names);
    }
    void TearDown() override {
        g_settings.chain_on = 0;
        clear_run_statistics();
        std::memset(run_state.chain_type_names, 0, sizeof run_state.chain_type_names);
        TypeDbState::TearDown();
    }
};

TEST_F(ReportFromTheRun, CountersOfTheStepAndSystemAndTheTypeOfTheStep) {
    RunStatistics& st = run_state.run_stats;
    // The indexes are chain step, then system. The neighbours filled below, 7 and 9, would show up
    // in the totals if the two were swapped or one were ignored.
    st.unit_count[2][1][0] = 48;
    st.approved_count[2][1][0] = 40;
    st.rejected_count[2][1][0] = 8;
    st.reject_count[2][1][4] = 5;
    st.unit_count[0][1][0] = 7;  // another step
    st.unit_count[2][0][0] = 9;  // another system
    // Names are stored padded with blanks, and the report data is expected to carry them trimmed.
    std::strcpy(g_typedb.loaded.type_name[1], "SYSTEM-TWO  ");
    std::strcpy(run_state.chain_type_names[2], "STEP-THREE  ");
    g_typedb.loaded.setup.group_enabled[1][0] = 0;
    g_typedb.loaded.setup.group_enabled[1][1] = 1;

    g_settings.chain_on = 1;
    ResultsReportData d = results_report_data(g_typedb.loaded, 1, 2);
    EXPECT_TRUE(d.chain);
    EXPECT_EQ(d.type_name, "STEP-THREE");
    EXPECT_EQ(d.tested, 48);
    EXPECT_EQ(d.approved, 40);
    EXPECT_EQ(d.rejected, 8);
    EXPECT_EQ(d.rejects[4], 5);
    EXPECT_TRUE(d.active[4]);   // channel B is on
    EXPECT_FALSE(d.active[0]);  // channel A is off
    EXPECT_FALSE(d.active[1]);  // and so is the polarity test on it

    // Without the chain the name comes from the loaded type of the system, not from the step's
    // name, and step 0 now finds the 7 units counted above.
    g_settings.chain_on = 0;
    d = results_report_data(g_typedb.loaded, 1, 0);
    EXPECT_FALSE(d.chain);
    EXPECT_EQ(d.type_name, "SYSTEM-TWO");
    EXPECT_EQ(d.tested, 7);
}

}  // namespace
