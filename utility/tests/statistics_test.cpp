// Statistics of the included records: means, sample sigma, the +/- n sigma
// curves, the best fit and a step back.

#include <cmath>

#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

class StatisticsTest : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        std::memcpy(g_settings.global_settings[27], "ON ", 3);
        std::memcpy(g_settings.global_settings[28], "ON ", 3);
        g_settings.global_settings[29][0] = '3';
    }
    // Records of channels `ids`, each point j of record r at values[r] + j.
    void collect(const std::vector<int>& values, std::vector<int> ids = {1},
                 const std::vector<int>& offsets = {}) {
        FileBuilder f;
        for (std::size_t r = 0; r < values.size(); ++r) {
            Record rec;
            rec.points = 4;
            for (int id : ids) {
                Curve c = channel(id, 4, values[r]);
                if (!offsets.empty())
                    for (int j = 0; j < 4; ++j) c.values[j] += offsets[j] * static_cast<int>(r);
                rec.curves.push_back(c);
            }
            f.add(rec);
        }
        write(kStat, f.str());
        ASSERT_TRUE(open_stat_selection(kStat, 0, 'A', ""));
        ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
        compute_stat_mean_curves(g_typedb.loaded);
        StatInput sel;
        ASSERT_TRUE(sel.open(stat_work_path(kSelectionFileName)));
        sum_stat_curves(g_typedb.loaded, sel);
        compute_stat_limit_curves(g_typedb.loaded);
    }
    static int at(int set, int g, int j = 0) { return g_utility.stat_curves[set + g * 500 + j]; }
};

TEST_F(StatisticsTest, TwoRecordsOfOneHundredAndOneHundredTen) {
    collect({100, 110});
    EXPECT_EQ(g_utility.stat_included, 2);
    EXPECT_EQ(at(STAT_MIN, 0), 100);
    EXPECT_EQ(at(STAT_MAX, 0), 110);
    EXPECT_EQ(at(STAT_MEAN, 0), 105);
    EXPECT_NEAR(g_utility.stat_sigma[0][0], std::sqrt(50.0), 1e-9);
    EXPECT_EQ(at(STAT_PLUS, 0), 126);
    EXPECT_EQ(at(STAT_MINUS, 0), 83);
}

TEST_F(StatisticsTest, IdenticalOrSingleRecordsGiveTheMeanAsLimits) {
    struct Case {
        std::vector<int> values;
        double sigma;
    } cases[] = {{{700}, 0.0}, {{700, 700, 700}, 0.0}};
    for (const Case& c : cases) {
        g_utility.reset();
        collect(c.values, {1, 7});
        EXPECT_EQ(at(STAT_MIN, 0), 700);
        EXPECT_EQ(at(STAT_MAX, 0), 700);
        EXPECT_DOUBLE_EQ(g_utility.stat_sigma[GROUP_A][0], c.sigma);
        EXPECT_DOUBLE_EQ(g_utility.stat_sigma[GROUP_THD][0], 0.0);
        EXPECT_EQ(at(STAT_PLUS, 0), 700);
        EXPECT_EQ(at(STAT_MINUS, 0), 700);
        close_stat_selection(g_typedb.loaded);
    }
}

TEST_F(StatisticsTest, LimitCurvesStayOnTheScale) {
    g_settings.global_settings[29][0] = '5';
    collect({0, 4095, 0, 4095});
    EXPECT_EQ(at(STAT_PLUS, 0), 4095);
    EXPECT_EQ(at(STAT_MINUS, 0), 0);
}

// Channel A off, B on: each record's first curve in the selection file is B.
TEST_F(StatisticsTest, TheSelectionFileFollowsTheEnabledGroups) {
    collect({300, 340}, {2, 11});
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_A], 0);
    EXPECT_EQ(at(STAT_MEAN, GROUP_B), 320);
    EXPECT_EQ(at(STAT_MEAN, GROUP_R23), 320);
    EXPECT_NEAR(g_utility.stat_sigma[GROUP_B][0], std::sqrt(800.0), 1e-9);
    EXPECT_EQ(stat_selection_stride(g_typedb.loaded), 2 * 4 * 2);
}

TEST_F(StatisticsTest, TheBestFitIsTheRecordClosestToTheMean) {
    struct Case {
        const char* what;
        std::vector<int> values;
        const char* options;  // p35..p38
        int best;             // sequence number
    } cases[] = {{"the record nearest the mean", {100, 200, 180, 260}, "ON ", 3},
                 {"the first fits best", {180, 100, 260, 180}, "ON ", 1},
                 {"no channel option: every score 0", {100, 200, 150, 250}, "OFF", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        for (int p = 35; p <= 38; ++p) std::memcpy(g_settings.global_settings[p], c.options, 3);
        collect(c.values);
        StatInput sel;
        ASSERT_TRUE(sel.open(stat_work_path(kSelectionFileName)));
        ASSERT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(), sel),
                  0);
        EXPECT_EQ(g_utility.stat_best_seq, c.best);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], c.values[c.best - 1]);
        EXPECT_STREQ(g_utility.stat_prev_text, "0102241200");
        // The find list carries each record's squared deviation of channel A.
        const std::string list = read(stat_work_path(kFindListName));
        ASSERT_EQ(list.size(), 64 * c.values.size());
        double dev;
        std::memcpy(&dev, list.data() + 64 * (c.best - 1) + 16, sizeof dev);
        const int mean = at(STAT_MEAN, 0);
        EXPECT_DOUBLE_EQ(dev, 4.0 * (c.values[c.best - 1] - mean) * (c.values[c.best - 1] - mean));
        close_stat_selection(g_typedb.loaded);
    }
}

// Only a test's curve processed: nothing to fit, no record made current.
TEST_F(StatisticsTest, TheBestFitNeedsAChannelGroup) {
    collect({100, 200}, {7});
    g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK] = -5;
    StatInput sel;
    ASSERT_TRUE(sel.open(stat_work_path(kSelectionFileName)));
    EXPECT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(), sel),
              -1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK], -5);
    close_stat_selection(g_typedb.loaded);
}

TEST_F(StatisticsTest, AStepBackRestoresTheStatisticsOfTheFirstInclude) {
    FileBuilder f;
    for (int v : {100, 300, 50, 70}) {
        Record r;
        r.points = 4;
        r.curves = {channel(1, 4, v)};
        f.add(r);
    }
    write(kStat, f.str());
    ASSERT_TRUE(open_stat_selection(kStat, 0, 'M', ""));
    ASSERT_TRUE(begin_stat_selection(g_typedb.loaded));
    include_stat_record(g_typedb.loaded);
    const std::vector<std::int16_t> after_first = g_utility.stat_curves;
    const std::int64_t sum = g_utility.stat_sums[0][0];
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    include_stat_record(g_typedb.loaded);
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    include_stat_record(g_typedb.loaded);
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_TRUE(step_back_stat_record(g_typedb.loaded));
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 50);
    EXPECT_TRUE(step_back_stat_record(g_typedb.loaded));
    EXPECT_EQ(g_utility.stat_included, 1);
    EXPECT_EQ(g_utility.stat_sums[0][0], sum);
    EXPECT_EQ(g_utility.stat_curves, after_first);
    EXPECT_EQ(g_utility.stat_sel_used, 8);
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 300);  // the second record is shown again
    close_stat_selection(g_typedb.loaded);
}

}  // namespace
}  // namespace utility_test
