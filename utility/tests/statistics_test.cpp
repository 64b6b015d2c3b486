// Statistics of the included records: means, sample sigma, the +/- n sigma
// curves, the best fit and a step back, and all of them over a file of many
// types and units.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

constexpr int kManyPoints = 50;
constexpr int kUnits = 40;

struct Unit {
    std::string stamp, serial;
    std::vector<std::vector<int>> values;  // per curve of the layout, kManyPoints each
};

// A unit's value at a point: spread over the curve range, different for
// every unit, curve and point.
int value_of(int unit, int curve, int point) {
    std::uint32_t x = static_cast<std::uint32_t>(unit * 7919 + curve * 104729 + point * 131 + 17);
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return 1500 + static_cast<int>(x % 1200) + (unit % 3) * 40;
}

struct Layout {
    const char* what;
    int kind;                 // 32 tagged, 0 untagged
    std::vector<int> ids;     // curve ids in the record
    std::vector<int> groups;  // the groups they are in the statistics, in layout order
};

// TYPE1 units among units of two other types, zero padding and one damaged
// stretch: the units of TYPE1 as written.
std::vector<Unit> write_many_units(const std::string& path, const Layout& l, std::string& bytes) {
    FileBuilder f;
    std::vector<Unit> units;
    for (int u = 0; u < kUnits; ++u) {
        for (const char* other : {"TYPE2", "TYPE3"}) {
            Record o;
            o.kind = l.kind;
            o.name = other;
            o.points = 30;
            o.curves = {channel(1, 30, 900 + u)};
            f.add(o, u % 5 == 0 ? 3 : 0);
        }
        if (u == kUnits / 2) f.bytes.insert(f.bytes.end(), {0x20, 0x00, 0x45, 0x13, 0x77});
        Unit unit;
        char stamp[16], serial[20];
        std::snprintf(stamp, sizeof stamp, "0%d%02d24%02d%02d00", 1 + u % 9, 1 + u % 28, u % 24,
                      u % 60);
        std::snprintf(serial, sizeof serial, "%016d", 4200 + u * 3);
        unit.stamp = stamp;
        unit.serial = serial;
        Record r;
        r.kind = l.kind;
        r.name = "TYPE1";
        r.stamp = unit.stamp;
        r.serial = Serial::digits;
        r.digits = unit.serial;
        r.points = kManyPoints;
        for (std::size_t c = 0; c < l.ids.size(); ++c) {
            Curve curve = channel(l.ids[c], kManyPoints, 0);
            if (l.ids[c] == 6) curve.words[2] = kManyPoints - 1;
            for (int j = 0; j < kManyPoints; ++j)
                curve.values[j] = value_of(u, static_cast<int>(c), j);
            unit.values.push_back(curve.values);
            r.curves.push_back(curve);
        }
        units.push_back(unit);
        f.add(r);
    }
    bytes = f.str();
    EXPECT_TRUE(sys::write_all(path, bytes));
    return units;
}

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
                 const std::vector<int>& offsets = {}, int points = 4) {
        FileBuilder f;
        for (std::size_t r = 0; r < values.size(); ++r) {
            Record rec;
            rec.points = points;
            for (int id : ids) {
                Curve c = channel(id, points, values[r]);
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
        sum_stat_curves(g_typedb.loaded);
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
        int points = 4;
    } cases[] = {{"the record nearest the mean", {100, 200, 180, 260}, "ON ", 3},
                 {"the first fits best", {180, 100, 260, 180}, "ON ", 1},
                 {"no channel option: every score 0", {100, 200, 150, 250}, "OFF", 1},
                 // Differences from the mean wider than 16 bits, at points
                 // taken eight at a time and one by one.
                 {"values at both ends of 16 bits", {-32768, 32767, 0, 100, -32768}, "ON ", 3, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        for (int p = 35; p <= 38; ++p) std::memcpy(g_settings.global_settings[p], c.options, 3);
        collect(c.values, {1}, {}, c.points);
        ASSERT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(),
                                       read_included_records),
                  0);
        EXPECT_EQ(g_utility.stat_best_seq, c.best);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], c.values[c.best - 1]);
        EXPECT_STREQ(g_utility.stat_prev_text, "0102241200");
        // The find list has an entry for each record.
        EXPECT_EQ(read(stat_work_path(kFindListName)).size(), 64 * c.values.size());
        std::int64_t sum = 0;
        for (const int v : c.values) sum += v;
        EXPECT_EQ(at(STAT_MEAN, 0), sum / static_cast<std::int64_t>(c.values.size()));
        close_stat_selection(g_typedb.loaded);
    }
}

// Only a test's curve processed: nothing to fit, no record made current.
TEST_F(StatisticsTest, TheBestFitNeedsAChannelGroup) {
    collect({100, 200}, {7});
    g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK] = -5;
    EXPECT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(),
                                   read_included_records),
              -1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK], -5);
    close_stat_selection(g_typedb.loaded);
}

// The sums are folded in 32-bit parts and settled into the 64-bit ones now
// and then: records of awkward values, point counts that leave a remainder
// for each vector width, and enough records to settle the parts many times
// and at the record limit, against the sums taken value by value in 64 bits;
// with the widest steps the processor takes and with the 128-bit ones.
TEST_F(StatisticsTest, FoldedSumsEqualTheSumsOfEveryValue) {
    struct Case {
        const char* what;
        int points;
        int records;
        int (*value)(int record, int point, int curve);
        int settle_every = 0;  // a window's figures taken after so many records
    } cases[] = {
        {"curve values, 203 points", 203, 1000,
         [](int r, int j, int c) { return (r * 37 + j * 11 + c * 5) % 4096; }},
        {"16-bit extremes", 9, 2000,
         [](int r, int j, int c) { return (r + j + c) % 2 ? 32767 : -32768; }},
        {"-200 dB and negatives, now and then an extreme", 37, 5000,
         [](int r, int j, int c) {
             if (r % 7 == 3) return j % 2 ? -32768 : 32767;
             return -((r * 13 + j * 7 + c) % 2000) - 1;
         }},
        {"past the record limit of a part", 9, 70000,
         [](int r, int j, int) { return (r + j) % 3 == 0 ? -1 : 1; }},
        {"fewer points than a vector", 5, 300,
         [](int r, int j, int c) { return (r * 7919 + j * 31 + c) % 65536 - 32768; }},
        // Records go into the parts two at a time: an odd count leaves one
        // to go alone, and two of -32768 at a point square to 2^31.
        {"an odd count of curve values", 203, 999,
         [](int r, int j, int c) { return (r * 37 + j * 11 + c * 5) % 4096; }},
        {"-32768 in every record at some points, odd count", 13, 4001,
         [](int r, int j, int) { return j % 3 == 0   ? -32768
                                        : j % 3 == 1 ? 32767
                                                     : r % 5 - 2; }},
        {"figures taken between odd and even records", 21, 1001,
         [](int r, int j, int c) { return r % 4 == 1 ? -32768 : (r * 5 + j * 3 + c) % 4096; }, 7},
        {"past the record limit of a part, odd count", 9, 65537,
         [](int r, int j, int) { return (r + j) % 3 == 0 ? -32768 : 32767; }},
        // The least value only where the widest steps fold: the room the
        // parts keep follows from it.
        {"-32768 in the first 32 points only, past the record limit", 41, 65537,
         [](int, int j, int c) { return j < 32 && (j + c) % 2 ? -32768 : 100; }},
        {"the most points", 500, 301,
         [](int r, int j, int c) { return (r * 7919 + j * 31 + c) % 65536 - 32768; }},
    };
    const int groups[] = {1, 3, GROUP_PHASE};
    for (const bool narrow : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << (narrow ? ", 128-bit steps" : ""));
            g_utility.reset();
            g_utility.stat_fold_narrow = narrow;
            LoadedType& loaded = g_typedb.loaded;
            for (int g = 0; g < GROUP_COUNT; ++g) loaded.setup.group_enabled[0][g] = 0;
            loaded.setup.group_enabled[0][1] = loaded.setup.group_enabled[0][3] = 1;
            loaded.setup.P_ON[0][0] = 1;
            loaded.setup.POINT[0] = static_cast<std::int16_t>(k.points);
            reset_stat_sums(loaded);
            std::vector<std::int64_t> sums(3 * k.points), squares(3 * k.points);
            std::vector<int> lo(3 * k.points, 4095), hi(3 * k.points, 0);
            StatOutput none;
            for (int r = 0; r < k.records; ++r) {
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < k.points; ++j) {
                        const int v = k.value(r, j, c);
                        loaded.curves.input_data[groups[c] * INPUT_BLOCK + j] =
                            static_cast<std::int16_t>(v);
                        const std::size_t i = static_cast<std::size_t>(c * k.points + j);
                        sums[i] += v;
                        squares[i] += static_cast<std::int64_t>(v) * v;
                        lo[i] = std::min(lo[i], v);
                        hi[i] = std::max(hi[i], v);
                    }
                add_stat_record(loaded, none);
                if (k.settle_every > 0 && r % k.settle_every == 0) compute_stat_mean_curves(loaded);
            }
            compute_stat_mean_curves(loaded);
            ASSERT_EQ(g_utility.stat_included, k.records);
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < k.points; ++j) {
                    SCOPED_TRACE(testing::Message() << "group " << groups[c] << " point " << j);
                    const std::size_t i = static_cast<std::size_t>(c * k.points + j);
                    const int g = groups[c];
                    EXPECT_EQ(g_utility.stat_sums[g][j], sums[i]);
                    EXPECT_EQ(g_utility.stat_squares[g][j], squares[i]);
                    EXPECT_EQ(at(STAT_MIN, g, j), lo[i]);
                    EXPECT_EQ(at(STAT_MAX, g, j), hi[i]);
                    EXPECT_EQ(at(STAT_MEAN, g, j), sums[i] / k.records);
                }
        }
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

// The figures of a selection over a file of many types and units against a
// reference worked out here from the values written, the way the statistics
// have always been taken: minimum, maximum, truncated mean, the squared
// deviations from that mean summed record by record in double, the sample
// sigma, the +/- curves, and the best fit with the find list it leaves.
TEST_F(StatisticsTest, FiguresFindListAndBestFitAsTheRecordsGive) {
    const Layout layouts[] = {
        {"tagged, channels A, B and D", 32, {1, 2, 4}, {0, 1, 3}},
        {"tagged, channel B and the phase curve", 32, {2, 6}, {1, 5}},
        {"untagged, channels A and C", 0, {1, 3}, {0, 2}},
    };
    struct Job {
        int kind;
        const char* options;  // p35..p38: best fit over channels A..D
        bool own_reference;   // p39 'U' with the type's best-fit curve
    } jobs[] = {{0, "ON OFFONOFF", false},
                {1, "ON ON ON ON ", false},
                {2, "OFFON OFFON", false},
                {0, "ON ON ON ON ", true}};
    for (const Layout& l : layouts)
        for (const Job& job : jobs) {
            SCOPED_TRACE(testing::Message() << l.what << ", kind " << job.kind << ", "
                                            << job.options << (job.own_reference ? ", U" : ""));
            g_utility.reset();
            for (int p = 35; p <= 38; ++p)
                std::memcpy(g_settings.global_settings[p], job.options + 3 * (p - 35), 3);
            g_settings.global_settings[39][0] = job.own_reference ? 'U' : ' ';
            std::string bytes;
            const std::vector<Unit> units = write_many_units(kStat, l, bytes);
            std::vector<std::int16_t> own(MAX_POINTS);
            for (int j = 0; j < kManyPoints; ++j) own[j] = static_cast<std::int16_t>(1700 + 9 * j);
            g_typedb.loaded.has_best_fit = job.own_reference;
            std::int16_t* const allocated = g_typedb.loaded.curves.best_fit_ref_curve;
            g_typedb.loaded.curves.best_fit_ref_curve = own.data();
            sys::remove_file(kTarget);

            ASSERT_TRUE(open_stat_selection(kStat, job.kind, 'A', job.kind ? kTarget : ""));
            ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
            // The curves go to the work file only where the records leave
            // the statistics file.
            EXPECT_EQ(sys::file_exists(stat_work_path(kSelectionFileName)), job.kind == 2);
            compute_stat_mean_curves(g_typedb.loaded);
            sum_stat_curves(g_typedb.loaded);
            compute_stat_limit_curves(g_typedb.loaded);
            const std::vector<std::int16_t> shown(
                g_typedb.loaded.curves.input_data,
                g_typedb.loaded.curves.input_data + GROUP_COUNT * INPUT_BLOCK);
            ASSERT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(),
                                           read_included_records),
                      0);
            const std::string list = read(stat_work_path(kFindListName));
            close_stat_selection(g_typedb.loaded);
            g_typedb.loaded.curves.best_fit_ref_curve = allocated;

            const std::int64_t n = kUnits;
            ASSERT_EQ(g_utility.stat_included, n);
            std::vector<std::vector<int>> mean(l.groups.size(), std::vector<int>(kManyPoints));
            for (std::size_t c = 0; c < l.groups.size(); ++c) {
                const int g = l.groups[c];
                for (int j = 0; j < kManyPoints; ++j) {
                    std::int64_t sum = 0;
                    int lo = 4095, hi = 0;
                    for (const Unit& u : units) {
                        sum += u.values[c][j];
                        lo = std::min(lo, u.values[c][j]);
                        hi = std::max(hi, u.values[c][j]);
                    }
                    mean[c][j] = static_cast<int>(sum / n);
                    double s = 0;
                    for (const Unit& u : units) {
                        const double d = u.values[c][j] - mean[c][j];
                        s += d * d;
                    }
                    const double sigma = s > 0 ? std::sqrt(s / static_cast<double>(n - 1)) : 0;
                    auto clamp = [](double v) {
                        return static_cast<int>(
                            std::clamp<long long>(static_cast<long long>(v), 0, 4095));
                    };
                    SCOPED_TRACE(testing::Message() << "group " << g << " point " << j);
                    const int at = g * MAX_POINTS + j;
                    EXPECT_EQ(g_utility.stat_curves[STAT_MIN + at], lo);
                    EXPECT_EQ(g_utility.stat_curves[STAT_MAX + at], hi);
                    EXPECT_EQ(g_utility.stat_curves[STAT_MEAN + at], mean[c][j]);
                    EXPECT_EQ(g_utility.stat_sigma[g][j], sigma);
                    EXPECT_EQ(g_utility.stat_curves[STAT_PLUS + at], clamp(mean[c][j] + 3 * sigma));
                    EXPECT_EQ(g_utility.stat_curves[STAT_MINUS + at],
                              clamp(mean[c][j] - 3 * sigma));
                }
            }

            // The find list: each unit's entry (its deviations from the
            // references met while the records went by left out); the first
            // of the smallest scores is the best.
            std::string expected;
            int best = -1;
            double best_score = 0;
            for (std::size_t r = 0; r < units.size(); ++r) {
                std::string e(64, '\0');
                e[2] = e[4] = static_cast<char>(r + 1);
                e.replace(6, 10, units[r].stamp.substr(0, 10));
                double dev[4] = {0, 0, 0, 0};
                for (std::size_t c = 0; c < l.groups.size(); ++c) {
                    const int g = l.groups[c];
                    if (g > GROUP_D) continue;
                    for (int j = 0; j < kManyPoints; ++j) {
                        const double d = (job.own_reference ? own[j] : mean[c][j]) -
                                         static_cast<double>(units[r].values[c][j]);
                        dev[g] += d * d;
                    }
                }
                // Untagged records carry no serial.
                if (l.kind != 0) e.replace(48, 16, units[r].serial);
                expected += e;
                double score = 0;
                for (int c = 0; c < 4; ++c)
                    if (job.options[3 * c + 1] == 'N') score += dev[c];
                if (best < 0 || score < best_score) {
                    best = static_cast<int>(r);
                    best_score = score;
                }
            }
            std::string entries = list;
            for (std::size_t at = 16; at < entries.size(); at += 64)
                entries.replace(at, 32, 32, '\0');
            EXPECT_EQ(entries, expected);
            EXPECT_EQ(g_utility.stat_best_seq, best + 1);
            EXPECT_EQ(g_utility.stat_best_total, best + 1);
            EXPECT_EQ(std::string(g_utility.stat_prev_text), units[best].stamp.substr(0, 10));
            EXPECT_EQ(std::string(g_utility.stat_best_serial), l.kind ? units[best].serial : "");
            // The best unit's curves are current; every other value is as the
            // selection left it.
            std::vector<std::int16_t> current = shown;
            for (std::size_t c = 0; c < l.groups.size(); ++c)
                for (int j = 0; j < kManyPoints; ++j)
                    current[l.groups[c] * INPUT_BLOCK + j] =
                        static_cast<std::int16_t>(units[best].values[c][j]);
            EXPECT_TRUE(
                std::equal(current.begin(), current.end(), g_typedb.loaded.curves.input_data));
            // The damaged stretch was passed over, once.
            EXPECT_EQ(g_utility.stat_damaged_count, 1);
        }
}

}  // namespace
}  // namespace utility_test
