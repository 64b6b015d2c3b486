// Extract, extract and delete, copy and delete: the target holds the records
// taken, the statistics file every other byte in its order, whatever stops
// the job, and a failed or interrupted write leaves the old file whole.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

class SelectionTest : public UtilityTest {
  protected:
    // TYPE1 and TYPE2 records mixed, zero padding, an untagged TYPE1 record
    // and a TYPE1 record with another point count (a miss).
    void SetUp() override {
        UtilityTest::SetUp();
        f.add(production_record("TYPE1", "010224100000", 8, 100));
        f.add(production_record("TYPE2", "010224100100", 8, 200), 4);
        Record serial = production_record("TYPE1", "010224100200", 8, 110);
        serial.serial = Serial::digits;
        serial.digits = "0000000000000042";
        f.add(serial);
        Record other = production_record("TYPE1", "010224100300", 9, 120);
        f.add(other, 2);
        Record untagged;
        untagged.kind = 0;
        untagged.stamp = "0102241004";
        untagged.points = 8;
        untagged.curves = {channel(1, 8, 130), channel(2, 8, 131)};
        f.add(untagged);
        f.add(production_record("TYPE2", "010224100500", 8, 210));
        f.add(production_record("TYPE1", "010224100600", 8, 140), 1);
        source = f.str();
        write(kStat, source);
    }

    bool run(int kind, char mode = 'A') {
        if (!open_stat_selection(kStat, kind, mode, kTarget)) return false;
        return run_stat_batch(g_typedb.loaded);
    }

    // The source without the given records, bytes between them kept.
    std::string without(const std::vector<int>& taken) const {
        return bytes_without(source, f.records, taken);
    }
    std::string records(std::initializer_list<int> which) const {
        std::string out;
        for (int i : which) out += source.substr(f.records[i].first, f.records[i].second);
        return out;
    }

    FileBuilder f;
    std::string source;
};

TEST_F(SelectionTest, EachJobLeavesTheTargetAndTheRestAsAsked) {
    struct Case {
        const char* what;
        int kind;
        std::function<void()> select;
        std::vector<int> taken;
        bool removes;
        int misses;
    } cases[] = {
        {"extract", 1, [] {}, {0, 2, 4, 6}, false, 1},
        {"extract and delete", 2, [] {}, {0, 2, 4, 6}, true, 1},
        {"extract and delete, at the count limit",
         2,
         [] { g_utility.select_date_count = 2; },
         {0, 2},
         true,
         0},
        {"extract and delete, numbered only",
         2,
         [] { g_utility.select_all_records = 0; },
         {2},
         true,
         0},
        {"copy and delete", 5, [] {}, {0, 2, 3, 4, 6}, true, 0},
        {"copy and delete, a number range",
         5,
         [] {
             g_utility.select_all_records = 0;
             std::strcpy(g_utility.select_number[0], "0000000000000040");
         },
         {2},
         true,
         0},
        {"process only", 0, [] {}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        g_ai_deleted = 0;
        write(kStat, source);
        sys::remove_file(kTarget);
        write(kTarget, "OLD");
        c.select();
        ASSERT_TRUE(run(c.kind));
        std::string expected_target = "OLD";
        for (int i : c.taken) expected_target += records({i});
        EXPECT_EQ(read(kTarget), expected_target);
        EXPECT_EQ(read(kStat), c.removes ? without(c.taken) : source);
        // Checked by frames too: every record is in exactly one of the files.
        if (c.removes) {
            EXPECT_EQ(frames_of(read(kStat)).size() + c.taken.size(), f.records.size());
        }
        EXPECT_EQ(g_ai_deleted, c.removes ? 1 : 0);
        EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT._$$"));
        EXPECT_EQ(g_utility.stat_miss_count, c.misses);
        close_stat_selection(g_typedb.loaded);
    }
}

TEST_F(SelectionTest, NothingFoundChangesNothingAndKeepsTheAdaptiveData) {
    set_type("TYPE9");
    EXPECT_FALSE(run(2));
    EXPECT_EQ(read(kStat), source);
    EXPECT_EQ(g_ai_deleted, 0);
    EXPECT_FALSE(sys::file_exists(kTarget));
}

TEST_F(SelectionTest, TheTargetCannotBeTheStatisticsFile) {
    EXPECT_FALSE(open_stat_selection(kStat, 2, 'A', "c:\\v7\\v7m_stat.dat"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(read(kStat), source);
}

// Include, include, Back, include: the record taken back is neither in the
// target twice nor lost from the rest.
TEST_F(SelectionTest, BackNeverDuplicatesARecord) {
    ASSERT_TRUE(open_stat_selection(kStat, 2, 'M', kTarget));
    ASSERT_TRUE(begin_stat_selection(g_typedb.loaded));
    include_stat_record(g_typedb.loaded);  // record 0
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    include_stat_record(g_typedb.loaded);  // record 2
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_TRUE(step_back_stat_record(g_typedb.loaded));  // undoes record 2
    EXPECT_EQ(g_utility.stat_included, 1);
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_EQ(g_utility.stat_record_offset, f.records[2].first);
    skip_stat_record();  // record 2 stays
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    include_stat_record(g_typedb.loaded);  // record 4
    end_stat_selection();
    ASSERT_TRUE(finish_stat_selection(g_typedb.loaded));
    EXPECT_EQ(read(kTarget), records({0, 4}));
    EXPECT_EQ(read(kStat), without({0, 4}));
    close_stat_selection(g_typedb.loaded);
}

TEST_F(SelectionTest, BackAtTheOldestPageUndoesNothing) {
    ASSERT_TRUE(open_stat_selection(kStat, 0, 'M', ""));
    ASSERT_TRUE(begin_stat_selection(g_typedb.loaded));
    include_stat_record(g_typedb.loaded);
    EXPECT_FALSE(step_back_stat_record(g_typedb.loaded));
    EXPECT_EQ(g_utility.stat_included, 1);
    ASSERT_EQ(read_next_stat_record(g_typedb.loaded), 0);
    EXPECT_EQ(g_utility.stat_record_offset, f.records[0].first);  // shown again
    close_stat_selection(g_typedb.loaded);
}

// Counts do not wrap at 16 bits. (Offsets past 4 GiB: the utility benchmark's
// sparse file.)
TEST_F(SelectionTest, MoreIncludesThanSixteenBitsCount) {
    FileBuilder many;
    Record r;
    r.points = 1;
    r.curves = {channel(1, 1, 7)};
    for (int i = 0; i < 70000; ++i) many.add(r);
    write(kStat, many.str());
    ASSERT_TRUE(open_stat_selection(kStat, 0, 'A', ""));
    g_utility.select_date_count = g_utility.select_number_count = 100000;
    ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
    EXPECT_EQ(g_utility.stat_included, 70000);
    EXPECT_EQ(g_utility.stat_sel_used, 70000 * 2);
    ASSERT_EQ(find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(),
                                   read_included_records),
              0);
    close_stat_selection(g_typedb.loaded);
}

// Files may not grow past `limit` bytes in this process.
void limit_file_size(rlim_t limit) {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// The job is killed at a write (the size limit signals SIGXFSZ) or a write
// fails (the signal ignored): either way the statistics file is the old one
// or the new one, whole, and nothing is lost.
TEST_F(SelectionTest, AnInterruptedOrFailedWriteLeavesOneWholeFile) {
    const std::string expected = without({0, 2, 4, 6});
    for (rlim_t limit = 0; limit <= source.size() + 64; limit += 149) {
        for (bool crash : {true, false}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << (crash ? " crash" : " fail"));
            write(kStat, source);
            sys::remove_file(kTarget);
            const pid_t pid = ::fork();
            if (pid == 0) {
                std::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
                limit_file_size(limit);
                const bool ok = run(2);
                ::_exit(ok ? 0 : 1);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            const std::string now = read(kStat);
            EXPECT_TRUE(now == source || now == expected);
            if (now == expected) {
                EXPECT_EQ(read(kTarget), records({0, 2, 4, 6}));
            }
            if (!crash && WIFEXITED(status) && WEXITSTATUS(status) == 1) {
                EXPECT_EQ(now, source);
            }
        }
    }
}

}  // namespace
}  // namespace utility_test

namespace utility_test {
namespace {

TEST_F(SelectionTest, TheBatchTellsHowFarItIsUpToTheLastRecord) {
    std::vector<std::pair<std::int64_t, int>> told;
    ASSERT_TRUE(open_stat_selection(kStat, 5, 'A', kTarget));
    ASSERT_TRUE(run_stat_batch(g_typedb.loaded, [&](std::int64_t records, int percent) {
        told.emplace_back(records, percent);
    }));
    ASSERT_FALSE(told.empty());
    for (std::size_t i = 1; i < told.size(); ++i) {
        EXPECT_GT(told[i].second, told[i - 1].second);
        EXPECT_GE(told[i].first, told[i - 1].first);
    }
    EXPECT_EQ(told.back(), (std::pair<std::int64_t, int>{4, 100}));
    close_stat_selection(g_typedb.loaded);
}

}  // namespace
}  // namespace utility_test
