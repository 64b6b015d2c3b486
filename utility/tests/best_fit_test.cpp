// The best fit of thousands of records against a fit worked out here by
// brute force from the values written: the same record, found while reading
// again only the records that might beat it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

constexpr int kPoints = 60;
// Channels A, B and D, in the layout's order.
constexpr int kIds[] = {1, 2, 4};
constexpr int kGroups[] = {GROUP_A, GROUP_B, GROUP_D};

// A reproducible noise of -range..range.
int noise(int r, int c, int j, int range) {
    std::uint32_t x = static_cast<std::uint32_t>(r * 7919 + c * 104729 + j * 131 + 17);
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<int>(x % static_cast<std::uint32_t>(2 * range + 1)) - range;
}

using Values = std::function<int(int record, int channel, int point)>;

struct Case {
    const char* what;
    int records;
    Values value;
    const char* fit_then;                    // p35..p38 during the selection
    const char* fit_now;                     // and at Find
    bool own_then = false, own_now = false;  // p39 'U' during the selection, at Find
    std::int64_t most_reads = -1;            // -1: no bound
    char collect = 'A';
    int back_after = -1;  // manual stepping: twelve steps back after so many includes
};

class BestFitTest : public UtilityTest {
  protected:
    std::vector<std::int16_t> own = std::vector<std::int16_t>(MAX_POINTS);
    std::int16_t* allocated = nullptr;

    void SetUp() override {
        UtilityTest::SetUp();
        for (int j = 0; j < kPoints; ++j) own[j] = static_cast<std::int16_t>(1950 + j % 7);
        allocated = g_typedb.loaded.curves.best_fit_ref_curve;
        g_typedb.loaded.curves.best_fit_ref_curve = own.data();
        g_typedb.loaded.has_best_fit = 1;
    }
    void TearDown() override {
        g_typedb.loaded.curves.best_fit_ref_curve = allocated;
        UtilityTest::TearDown();
    }
    static void set_options(const char* fit, bool own_reference) {
        for (int p = 35; p <= 38; ++p)
            std::memcpy(g_settings.global_settings[p], fit + 3 * (p - 35), 3);
        g_settings.global_settings[39][0] = own_reference ? 'U' : 'A';
    }
};

std::string serial_of(int r) {
    char s[20];
    std::snprintf(s, sizeof s, "%016d", 100000 + r);
    return s;
}

// Every record's values: [record][channel * kPoints + point].
using Table = std::vector<std::vector<int>>;

// The truncated mean of the records `included` at each channel and point.
std::vector<std::int64_t> mean_of(const Table& values, const std::vector<int>& included) {
    std::vector<std::int64_t> mean(3 * kPoints, 0);
    for (std::size_t i = 0; i < mean.size(); ++i) {
        std::int64_t sum = 0;
        for (int r : included) sum += values[static_cast<std::size_t>(r)][i];
        mean[i] = sum / static_cast<std::int64_t>(included.size());
    }
    return mean;
}

// The record of the first strictly smallest sum of squared deviations over
// the chosen channels among those included, from the values as written.
int brute_force_best(const Table& values, const std::vector<int>& included, const char* fit,
                     const std::vector<std::int16_t>& own, bool use_own) {
    const std::vector<std::int64_t> mean = mean_of(values, included);
    int best = -1;
    std::int64_t best_score = 0;
    for (int r : included) {
        std::int64_t score = 0;
        for (int c = 0; c < 3; ++c) {
            if (fit[3 * kGroups[c] + 1] != 'N') continue;
            for (int j = 0; j < kPoints; ++j) {
                const std::int64_t ref = use_own ? own[j] : mean[c * kPoints + j];
                const std::int64_t d = ref - values[static_cast<std::size_t>(r)][c * kPoints + j];
                score += d * d;
            }
        }
        if (best < 0 || score < best_score) {
            best = r;
            best_score = score;
        }
    }
    return best;
}

TEST_F(BestFitTest, TheFirstRecordOfTheSmallestDeviationReadingFewAgain) {
    const auto stationary = [](int r, int c, int j) { return 2000 + noise(r, c, j, 60); };
    const auto drift = [](int r, int c, int j) { return 1000 + r / 2 + noise(r, c, j, 30); };
    const Case cases[] = {
        {"records spread about one mean", 4000, stationary, "ON ON OFFON ", "ON ON OFFON ", false,
         false, 40},
        {"the same with manual stepping", 1500, stationary, "ON OFFOFFOFF", "ON OFFOFFOFF", false,
         false, 40, 'M'},
        // Back from past the records held whole to among them, and on again.
        {"manual stepping with steps back", 1500, stationary, "ON ON OFFON ", "ON ON OFFON ", false,
         false, 40, 'M', 1030},
        // Back across the record where the selection took a new reference,
        // the references far apart.
        {"manual stepping back past a new reference", 2300, drift, "ON ON OFFON ", "ON ON OFFON ",
         false, false, -1, 'M', 2052},
        // Each value is the mean at record 0, at 1800 and at 3100 (ties, the
        // first wins) and at no record otherwise.
        {"the first record fits best, as do two later ones", 4001,
         [](int r, int c, int j) {
             if (r == 0 || r == 1800 || r == 3100) return 2000;
             const int pair = (r + 1) / 2 * 2;  // 2 and 3 give and take the same
             const int d = 1 + (noise(pair, c, j, 50) + 50) % 40;
             return r % 2 ? 2000 + d : 2000 - d;
         },
         "ON ON OFFON ", "ON ON OFFON ", false, false, 40},
        {"a best record only past the first thousands", 4001,
         [](int r, int c, int j) {
             if (r == 2600 || r == 3900) return 2000;
             const int pair = (r + 1) / 2 * 2;
             const int d = 1 + (noise(pair, c, j, 50) + 50) % 40;
             return r == 0 ? 2000 + noise(0, c, j, 3) + 4 : r % 2 ? 2000 + d : 2000 - d;
         },
         "ON ON OFFON ", "ON ON OFFON ", false, false, 40},
        // Five curves repeat, records apart: every copy of the best might be
        // better than the first, each is read, and the first stays the best.
        {"records that repeat", 3000,
         [](int r, int c, int j) { return 2000 + noise(r % 5, c, j, 60); }, "ON ON OFFON ",
         "ON ON OFFON ", false, false, 600},
        // The records drift: the reference of the first ones lies far from
        // the mean of all.
        {"a drift over the selection", 4000, drift, "ON ON OFFON ", "ON ON OFFON ", false, false},
        {"other channels chosen at Find", 4000, stationary, "ON OFFOFFOFF", "OFFON OFFON ", false,
         false, 40},
        {"the type's curve during the selection, the mean at Find", 4000, stationary,
         "ON ON OFFON ", "ON ON OFFON ", true, false},
        {"the mean during the selection, the type's curve at Find", 4000, stationary,
         "ON ON OFFON ", "ON ON OFFON ", false, true},
        {"the type's curve throughout: only the best is read", 4000, stationary, "ON ON OFFON ",
         "ON ON OFFON ", true, true, 1},
        {"no channel chosen at Find: the first record", 4000, stationary, "ON ON OFFON ",
         "OFFOFFOFFOFF", false, false, 0},
        {"values at both ends of 16 bits", 3000,
         [](int r, int c, int j) {
             return (r * 3 + c + j) % 5 == 0 ? -32768 : 32758 + noise(r, c, j, 9);
         },
         "ON ON OFFON ", "ON ON OFFON ", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_utility.reset();
        Table values(static_cast<std::size_t>(k.records), std::vector<int>(3 * kPoints));
        for (int r = 0; r < k.records; ++r)
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < kPoints; ++j)
                    values[static_cast<std::size_t>(r)][c * kPoints + j] = k.value(r, c, j);
        std::vector<int> included;
        for (int r = 0; r < k.records; ++r)
            if (k.back_after < 0 || r < k.back_after - 12 || r >= k.back_after - 6)
                included.push_back(r);
        // The records skipped after the steps back fit perfectly: a fit that
        // still held them would choose one. The first included after them
        // fits as well: the best, scored after the steps back.
        if (k.back_after >= 0) {
            const std::vector<std::int64_t> mean = mean_of(values, included);
            for (int r = k.back_after - 12; r <= k.back_after - 6; ++r)
                for (std::size_t i = 0; i < mean.size(); ++i)
                    values[static_cast<std::size_t>(r)][i] = static_cast<int>(mean[i]);
        }
        FileBuilder f;
        for (int r = 0; r < k.records; ++r) {
            Record rec;
            rec.points = kPoints;
            rec.serial = Serial::digits;
            rec.digits = serial_of(r);
            for (int c = 0; c < 3; ++c) {
                Curve curve = channel(kIds[c], kPoints, 0);
                for (int j = 0; j < kPoints; ++j)
                    curve.values[j] = values[static_cast<std::size_t>(r)][c * kPoints + j];
                rec.curves.push_back(curve);
            }
            f.add(rec);
        }
        write(kStat, f.str());
        set_options(k.fit_then, k.own_then);
        g_utility.select_date_count = g_utility.select_number_count =
            static_cast<std::int64_t>(included.size());
        ASSERT_TRUE(open_stat_selection(kStat, 0, k.collect, ""));
        if (k.collect == 'A') {
            ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
        } else {
            ASSERT_TRUE(begin_stat_selection(g_typedb.loaded));
            for (int includes = 1;; ++includes) {
                include_stat_record(g_typedb.loaded);
                if (read_next_stat_record(g_typedb.loaded) != 0) break;
                if (includes != k.back_after) continue;
                for (int b = 0; b < 12; ++b) {
                    ASSERT_TRUE(step_back_stat_record(g_typedb.loaded));
                    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
                }
                ASSERT_EQ(g_utility.stat_included, k.back_after - 12);
                for (int skipped = 0; skipped < 6; ++skipped) {
                    skip_stat_record();
                    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
                }
            }
            ASSERT_TRUE(finish_stat_selection(g_typedb.loaded));
        }
        ASSERT_EQ(g_utility.stat_included, static_cast<std::int64_t>(included.size()));
        compute_stat_mean_curves(g_typedb.loaded);
        set_options(k.fit_now, k.own_now);

        std::int64_t reads = 0;
        const IncludedRecords counted = [&](LoadedType& loaded,
                                            const std::vector<std::int64_t>& indices,
                                            const IncludedRecordVisit& each) {
            return read_included_records(loaded, indices,
                                         [&](std::int64_t r, const unsigned char* rec) {
                                             ++reads;
                                             each(r, rec);
                                         });
        };
        ASSERT_EQ(
            find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(), counted),
            0);
        const int best = brute_force_best(values, included, k.fit_now, own, k.own_now);
        const auto seq = std::find(included.begin(), included.end(), best) - included.begin() + 1;
        EXPECT_EQ(g_utility.stat_best_seq, seq);
        EXPECT_EQ(g_utility.stat_best_total, best + 1);
        EXPECT_EQ(std::string(g_utility.stat_best_serial), serial_of(best));
        for (int c = 0; c < 3; ++c) {
            for (int j = 0; j < kPoints; ++j) {
                ASSERT_EQ(g_typedb.loaded.curves.input_data[kGroups[c] * INPUT_BLOCK + j],
                          values[static_cast<std::size_t>(best)][c * kPoints + j])
                    << "channel " << c << " point " << j;
            }
        }
        if (k.most_reads >= 0) {
            EXPECT_LE(reads, k.most_reads);
        }
        EXPECT_LT(reads, k.records);
        close_stat_selection(g_typedb.loaded);
    }
}

}  // namespace
}  // namespace utility_test
