// An extraction killed at any write: after the next start every record of
// the statistics file is in it or in the target, whole, exactly once, and
// the target ends in whole records, so the next extraction appends after a
// whole one; a target to be overwritten holds its own records or the job's.
// The job runs in a child process that ends itself before its write N, for
// every N, writing its files a few hundred bytes at a time.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "utility/stat_job_mark.h"
#include "utility/stat_selection.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

long g_writes = 0;
long g_kill_at = -1;

void kill_at_write() {
    if (g_writes++ == g_kill_at) ::_exit(0);
}

class ExtractCrash : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        const char* types[] = {"TYPE1", "WOOFER", "TYPE1", "TWEETER", "MID", "TYPE1", "WOOFER"};
        int v = 100;
        for (const char* t : types) f.add(production_record(t, "010224100000", 40, v += 10));
        source = f.str();
        FileBuilder old;
        old.add(production_record("OLDTYPE", "010124100000", 40, 7));
        target0 = old.str();
    }

    std::string records(const std::vector<int>& which) const {
        std::string out;
        for (int i : which) out += source.substr(f.records[i].first, f.records[i].second);
        return out;
    }

    // The extraction in a child killed before its write `n`; true when the
    // job ended before reaching it.
    bool run_killed_at(int kind, long n, bool overwrite) {
        write(kStat, source);
        write(kTarget, target0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            StatOutput::set_buffer_size(300);
            g_writes = 0;
            g_kill_at = n;
            sys::detail::set_write_hook(kill_at_write);
            if (open_stat_selection(kStat, kind, 'A', kTarget, overwrite))
                run_stat_batch(g_typedb.loaded);
            close_stat_selection(g_typedb.loaded);
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 3;
    }

    FileBuilder f;
    std::string source, target0;
};

TEST_F(ExtractCrash, EveryRecordIsWholeInOneFileAfterAKillAtAnyWrite) {
    const std::vector<int> taken = {0, 2, 5};
    for (const bool overwrite : {false, true})
        for (int kind : {1, 2, 5}) {
            const std::string done_target = (overwrite ? "" : target0) + records(taken);
            // Extract alone leaves the statistics file as it was.
            const std::string done_stat =
                kind == 1 ? source : bytes_without(source, f.records, taken);
            std::map<std::string, int> outcomes;
            for (long n = 0;; ++n) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", overwrite " << overwrite
                                                << ", killed before write " << n);
                g_utility.reset();
                set_type("TYPE1");
                const bool finished = run_killed_at(kind, n, overwrite);
                g_utility.reset();
                set_type("TYPE1");
                ASSERT_TRUE(recover_stat_jobs());  // the next start
                const std::string stat = read(kStat), target = read(kTarget);
                const bool rolled_back = stat == source && target == target0;
                const bool done = stat == done_stat && target == done_target;
                EXPECT_TRUE(rolled_back || done);
                ++outcomes[rolled_back ? "as before" : done ? "done" : "other"];
                EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT._$$"));
                EXPECT_FALSE(sys::file_exists(std::string(kTarget) + "~"));
                if (finished) {
                    EXPECT_TRUE(done);
                    break;
                }
            }
            EXPECT_GT(outcomes["as before"], 3);
            EXPECT_GT(outcomes["done"], 0);
            // The next extraction appends after the last whole record.
            write(kStat, source);
            g_utility.reset();
            set_type("TYPE1");
            ASSERT_TRUE(open_stat_selection(kStat, kind, 'A', kTarget));
            ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
            close_stat_selection(g_typedb.loaded);
            const std::string again = read(kTarget);
            EXPECT_TRUE(again == target0 + records(taken) || again == done_target + records(taken));
            EXPECT_EQ(read(kStat), done_stat);
        }
}

// Overwrite is kept when the job takes nothing: the target ends empty.
TEST_F(ExtractCrash, AnOverwriteThatTakesNothingLeavesTheTargetEmpty) {
    write(kStat, source);
    write(kTarget, target0);
    set_type("NOSUCH");
    ASSERT_TRUE(open_stat_selection(kStat, 2, 'A', kTarget, true));
    run_stat_batch(g_typedb.loaded);
    close_stat_selection(g_typedb.loaded);
    EXPECT_EQ(read(kTarget), "");
    EXPECT_EQ(read(kStat), source);
    EXPECT_FALSE(sys::file_exists(std::string(kTarget) + "~"));
}

// A mark whose lengths cannot be read (storage damage, a number too long for
// any file) is no reason to stop the start: nothing is cut on a guess, the
// change log says so, and the mark goes.
TEST_F(ExtractCrash, AMarkWhoseLengthsCannotBeReadCutsNothing) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\LOG"));
    const std::string appended = target0 + records({0, 2});
    const std::string target = "|C:\\V7\\v7m_xtr.dat";
    struct Case {
        std::string line;
        bool names_target;
    } cases[] = {
        {"Target=123456789012345678901234|" + std::to_string(appended.size()) + target, true},
        {"Target=" + std::to_string(target0.size()) + "|99999999999999999999" + target, true},
        {"Target=" + std::to_string(target0.size()) + "|1x" + target, true},
        {"Target=" + std::to_string(target0.size()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write(kTarget, appended);
        write("C:\\V7\\V7M_STAT._$$", "rest");
        write("C:\\V7\\" + std::string(kStatJobMark), c.line + "\r\nRest=C:\\V7\\V7M_STAT._$$\r\n");
        write("C:\\V7\\LOG\\V7_LOG.TXT", "");
        ASSERT_TRUE(recover_stat_jobs());
        EXPECT_EQ(read(kTarget), appended);
        EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT._$$"));
        EXPECT_FALSE(sys::file_exists("C:\\V7\\" + std::string(kStatJobMark)));
        const std::string log = read("C:\\V7\\LOG\\V7_LOG.TXT");
        const std::string said =
            "Mark of an interrupted statistics job could not be read (" + c.line +
            "); nothing was cut back" +
            (c.names_target ? ": C:\\V7\\v7m_xtr.dat may end in records of that job" : "");
        EXPECT_NE(log.find(said + "\r\n"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace utility_test

namespace utility_test {
namespace {

using namespace stat_testing;

// A file the job cannot write is named in its box with the system's reason,
// and the statistics file keeps every byte.
TEST_F(ExtractCrash, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    struct Case {
        const char* what;
        std::string in_the_way;  // a folder where the job writes a file
        std::string named;
    } cases[] = {
        {"the mark", "C:\\V7\\V7M_JOB.TXT~", "C:\\V7\\V7M_JOB.TXT"},
        {"the target", kTarget, kTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::make_dirs(c.in_the_way));
        StatInput& in = open(source);
        const std::size_t shown = boxes.shown().size();
        EXPECT_FALSE(move_stat_records(in, kStat, {f.records[0]}, kTarget, true));
        ASSERT_EQ(boxes.shown().size(), shown + 1);
        EXPECT_EQ(boxes.shown().back().text,
                  "Error in Write File: " + c.named +
                      "\nIs a directory\nThe statistical data file was not changed.");
        EXPECT_EQ(read(kStat), source);
        std::filesystem::remove(sys::to_native(c.in_the_way));
    }
}

// What a crash left is put right at the next start and said in the change
// log: an append cut back unless the job had put its rest file in place, a
// target that changed since left alone, and left-over work files removed.
TEST_F(ExtractCrash, ALeftMarkIsUndoneAndLeftWorkFilesGo) {
    std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
    ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\LOG"));
    const std::string appended = target0 + records({0, 2});
    const auto size = static_cast<std::uint64_t>(target0.size());
    const std::string taken = records({0, 2});
    struct Case {
        const char* what;
        StatJobMark mark;
        bool rest_left;
        bool work_left;  // the records of an overwrite beside the target
        std::string target_after;
        const char* logged;
    } cases[] = {
        {"an append under way",
         {kTarget, size, appended.size(), "", false},
         false,
         false,
         target0,
         "Unfinished extraction cut back at start-up: C:\\V7\\v7m_xtr.dat"},
        {"the rest file written, not in place",
         {kTarget, size, appended.size(), "C:\\V7\\V7M_STAT._$$", true},
         true,
         false,
         target0,
         "Work file of an interrupted statistics job removed at start-up: C:\\V7\\V7M_STAT._$$"},
        {"the rest file in place",
         {kTarget, size, appended.size(), "C:\\V7\\V7M_STAT._$$", true},
         false,
         false,
         appended,
         nullptr},
        {"the target grew since",
         {kTarget, size, appended.size() - 1, "", false},
         false,
         false,
         appended,
         nullptr},
        {"an overwrite under way",
         {kTarget, 0, taken.size(), "C:\\V7\\V7M_STAT._$$", false, true},
         true,
         true,
         appended,
         "Work file of an interrupted statistics job removed at start-up: C:\\V7\\v7m_xtr.dat~"},
        {"an overwrite whose rest file is in place",
         {kTarget, 0, taken.size(), "C:\\V7\\V7M_STAT._$$", true, true},
         false,
         true,
         taken,
         "Unfinished extraction completed at start-up: C:\\V7\\v7m_xtr.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(kTarget, appended);
        write(kStat, source);
        if (c.rest_left) write("C:\\V7\\V7M_STAT._$$", "rest");
        if (c.work_left) write(std::string(kTarget) + "~", taken);
        ASSERT_TRUE(write_stat_job_mark(c.mark));
        write("C:\\V7\\LOG\\V7_LOG.TXT", "");
        ASSERT_TRUE(recover_stat_jobs());
        EXPECT_EQ(read(kTarget), c.target_after);
        EXPECT_EQ(read(kStat), source);
        EXPECT_FALSE(sys::file_exists("C:\\V7\\V7M_STAT._$$"));
        EXPECT_FALSE(sys::file_exists(std::string(kTarget) + "~"));
        EXPECT_FALSE(sys::file_exists("C:\\V7\\" + std::string(kStatJobMark)));
        const std::string log = read("C:\\V7\\LOG\\V7_LOG.TXT");
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
    // Work files a crash left without a mark.
    for (const char* path :
         {"C:\\V7\\V7M_FIND._$$", "C:\\V7\\V7M_TMP._$$", "C:\\DATA\\V7M_STAT._$$"})
        write(path, "left");
    write("C:\\V7\\LOG\\V7_LOG.TXT", "");
    ASSERT_TRUE(recover_stat_jobs());
    const std::string log = read("C:\\V7\\LOG\\V7_LOG.TXT");
    for (const char* path :
         {"C:\\V7\\V7M_FIND._$$", "C:\\V7\\V7M_TMP._$$", "C:\\DATA\\V7M_STAT._$$"}) {
        EXPECT_FALSE(sys::file_exists(path)) << path;
        EXPECT_NE(log.find(std::string("removed at start-up: ") + path), std::string::npos) << log;
    }
    g_settings.curve_file_path[0] = '\0';
}

}  // namespace
}  // namespace utility_test
