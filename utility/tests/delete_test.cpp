// Deleting a type's records: what goes and what stays, byte for byte, and a
// failed or interrupted write that leaves the old file whole.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "typedb/typedb_state.h"
#include "utility/delete_type.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

// Deletes one type's records from a small statistics file on disk and compares what is left, byte
// for byte, with the same bytes cut in memory. SetUp builds seven records and keeps their bytes in
// source; run writes these afresh and deletes TYPE1, and without gives the bytes that must remain.
// The tests vary the date and number ranges, add a damaged record, watch the progress, and stop
// the write part way in a forked child.
class DeleteTest : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        auto tagged = [](const char* name, const char* stamp, const char* serial) {
            Record r = production_record(name, stamp, 6, 500);
            if (serial) {
                r.serial = Serial::digits;
                r.digits = serial;
            }
            return r;
        };
        // No name is set here, yet the expected sets count this record with TYPE1: index 4 goes
        // when TYPE1 is deleted and stays when TYPE2 is.
        Record legacy;
        legacy.kind = 0;
        legacy.stamp = "0305241000";
        legacy.points = 6;
        legacy.curves = {channel(1, 6, 400)};
        f.add(tagged("TYPE1", "030124100000", nullptr));                // 0
        f.add(tagged("TYPE2", "030224100000", nullptr), 3);             // 1
        f.add(tagged("TYPE1", "030324100000", "0000000000000100"));     // 2
        f.add(tagged("USERDELETED", "030424100000", nullptr));          // 3
        f.add(legacy, 2);                                               // 4
        f.add(tagged("TYPE1", "123199235900", "00000200"));             // 5
        f.add(tagged("TYPE1", "010100000100", "0000000000000300"), 1);  // 6
        source = f.str();
    }

    StatDeleteResult run() {
        write(kStat, source);
        StatInput in;
        EXPECT_TRUE(in.open(kStat));
        return delete_stat_type(g_typedb.loaded, in, kStat, "TYPE1       ");
    }
    std::string without(const std::vector<int>& taken) const {
        return bytes_without(source, f.records, taken);
    }

    FileBuilder f;
    // Must be taken again from f after a later add, since run writes source while without cuts it
    // by f.records.
    std::string source;
};

TEST_F(DeleteTest, TheTypesRecordsInTheRangesGoEveryOtherByteStays) {
    struct Case {
        const char* what;
        const char* date_from;
        const char* date_to;
        const char* number_from;
        const char* number_to;
        // Indices from SetUp. Records 0 and 4, given no number there, go under the full number
        // range but stay under a narrowed one. An eight-digit number meets the first eight digits
        // of each limit: 00000200 lies above the 00000000 of 0000000000000250 but equals the
        // 00000200 of 0000020099999999, so record 5 goes only in the second of these cases. From
        // year 99 to year 00 nothing goes, though records 5 and 6 are dated on either side of that
        // new year.
        std::vector<int> removed;
    } cases[] = {
        {"full ranges",
         "0000000000",
         "1999999999",
         "0000000000000000",
         "9999999999999999",
         {0, 2, 4, 5, 6}},
        {"a date range",
         "0302240000",
         "0331241200",
         "0000000000000000",
         "9999999999999999",
         {2, 4}},
        {"a number range", "0000000000", "1999999999", "0000000000000050", "0000000000000250", {2}},
        {"a number range, 8 digits compared with 8",
         "0000000000",
         "1999999999",
         "0000000000000000",
         "0000020099999999",
         {2, 5, 6}},
        {"from December 99 to January 00",
         "1201990000",
         "0131000000",
         "0000000000000000",
         "9999999999999999",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::strcpy(g_utility.select_date[0], c.date_from);
        std::strcpy(g_utility.select_date[1], c.date_to);
        std::strcpy(g_utility.select_number[0], c.number_from);
        std::strcpy(g_utility.select_number[1], c.number_to);
        g_ai_deleted = 0;
        const StatDeleteResult r = run();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.removed, static_cast<std::int64_t>(c.removed.size()));
        EXPECT_EQ(r.kept + r.removed, static_cast<std::int64_t>(f.records.size()));
        EXPECT_EQ(read(kStat), without(c.removed));
        // Only a delete that took records away deletes the adaptive data.
        EXPECT_EQ(g_ai_deleted, c.removed.empty() ? 0 : 1);
        EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT._$$"));
    }
}

TEST_F(DeleteTest, ADamagedRecordIsKeptAndTheRecordsAfterItAreRead) {
    Record bad = production_record("TYPE1", "030124100000", 6, 1);
    // The damaged record is index 7 and the good one after it index 8, the sixth to be removed.
    bad.length_override = 0;
    f.add(bad).add(production_record("TYPE1", "030124100000", 6, 1));
    source = f.str();
    const StatDeleteResult r = run();
    EXPECT_EQ(r.removed, 6);
    EXPECT_EQ(read(kStat), without({0, 2, 4, 5, 6, 8}));
    ASSERT_EQ(boxes.shown().size(), 1u);  // the damage is told
}

TEST_F(DeleteTest, ProgressReachesOneHundredAndTheSizeIsInThousands) {
    write(kStat, source);
    StatInput in;
    ASSERT_TRUE(in.open(kStat));
    std::vector<int> seen;
    delete_stat_type(g_typedb.loaded, in, kStat, "TYPE2       ", [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The remainder is dropped, not rounded up.
    EXPECT_EQ(stat_file_kilobytes(1999), 1);
    EXPECT_TRUE(in.is_open());  // the new file, handed back open
    EXPECT_EQ(in.size(), static_cast<std::int64_t>(without({1}).size()));
}

TEST_F(DeleteTest, AnInterruptedOrFailedWriteLeavesOneWholeFile) {
    const std::string expected = without({0, 2, 4, 5, 6});
    // Steps of 97 bytes break the write off at different places; at limit 0 not one byte can be
    // written.
    for (rlim_t limit = 0; limit <= expected.size() + 64; limit += 97) {
        for (bool crash : {true, false}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << (crash ? " crash" : " fail"));
            write(kStat, source);
            const pid_t pid = ::fork();
            // The size limit and signal setting stay in the child, so the parent can still write
            // source for the next round.
            if (pid == 0) {
                // Writing past the limit raises SIGXFSZ: by default it kills the child in
                // mid-write; ignored, the write fails with an error instead.
                std::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
                rlimit rl{};
                ::getrlimit(RLIMIT_FSIZE, &rl);
                rl.rlim_cur = limit;
                ::setrlimit(RLIMIT_FSIZE, &rl);
                StatInput in;
                in.open(kStat);
                ::_exit(delete_stat_type(g_typedb.loaded, in, kStat, "TYPE1       ").ok ? 0 : 1);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            const std::string now = read(kStat);
            EXPECT_TRUE(now == source || now == expected);
            // Exit status 1 is a reported failure and must leave the old file; a killed child may
            // leave either one.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
                EXPECT_EQ(now, source);
            }
        }
    }
}

}  // namespace
}  // namespace utility_test
