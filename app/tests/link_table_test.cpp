/*
 * Shows that a table entry left at missing_link counts as not installed and that calling it ends
 * the process with a message. Such calls run in death-test child processes, so the test itself
 * goes on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/link_table.h"

namespace {

struct Table {
    int (*twice)(int) = missing_link;
    void (*notify)() = missing_link;
};

TEST(LinkTable, EntryLeftOutIsSeenAndEndsATestProgramInEveryBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Table t;
    EXPECT_FALSE(link_installed(t.twice));
    EXPECT_FALSE(link_installed(t.notify));
    // The dot before the last int matches any one character, so the pattern holds whichever
    // bracket is printed there.
    EXPECT_DEATH(t.twice(2), "link entry not installed: .*R = int.*A = .int");
    EXPECT_DEATH(t.notify(), "link entry not installed");

    t.twice = [](int x) { return 2 * x; };
    EXPECT_TRUE(link_installed(t.twice));
    EXPECT_EQ(t.twice(2), 4);
    t.twice = nullptr;
    EXPECT_FALSE(link_installed(t.twice));
}

// The shipped program's start-up check keeps a missing entry from being
// reached; should one be, its release build goes on with the default.
TEST(LinkTable, TheShippedProgramsReleaseBuildLetsAMissingEntryPass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Table t;
    auto shipped_call = [&] {
        // Called inside the child process, so the setting cannot leak into other tests. Exit code
        // 0 needs twice(2) to return 0, the default int.
        let_missing_links_pass();
        std::exit(t.twice(2) == 0 ? 0 : 1);
    };
#ifdef NDEBUG
    EXPECT_EXIT(shipped_call(), testing::ExitedWithCode(0),
                testing::Not(testing::HasSubstr("link entry")));
#else
    EXPECT_DEATH(shipped_call(), "link entry not installed");
#endif
}

}  // namespace
