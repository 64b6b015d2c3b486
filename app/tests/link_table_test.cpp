#include <gtest/gtest.h>

#include "app/link_table.h"

namespace {

struct Table {
    int (*twice)(int) = missing_link;
    void (*notify)() = missing_link;
};

TEST(LinkTable, EntryLeftOutIsSeenAndStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Table t;
    EXPECT_FALSE(link_installed(t.twice));
    EXPECT_FALSE(link_installed(t.notify));
    EXPECT_DEBUG_DEATH(t.twice(2), "link entry not installed");

    t.twice = [](int x) { return 2 * x; };
    EXPECT_TRUE(link_installed(t.twice));
    EXPECT_EQ(t.twice(2), 4);
    t.twice = nullptr;
    EXPECT_FALSE(link_installed(t.twice));
}

}  // namespace
