// The Reference Utility's delete of many types costs each type what it costs
// among few: its backup into the LOG copies, the before-image of the change
// and its deletion do not grow with the types deleted with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "changelog/backup.h"
#include "platform/dbase/testing/file_work.h"
#include "platform/sys/paths.h"
#include "ref_utility_fixture.h"

namespace {

using dbase::testing::FileWork;
using dbase::testing::WorkPerItem;

// The file work of a delete, and the keys its change of types looked at.
struct DeleteWork {
    FileWork files;
    std::uint64_t keys = 0;
};

class DeleteGrowth : public RefUtilityTest {
  protected:
    // The work of deleting `types` types by one pattern from tables that
    // hold them and nothing else, their LOG copies empty.
    DeleteWork delete_work(int types) {
        open_empty_group();
        for (int i = 0; i < types; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "GONE-%03d", i);
            store(name, i + 1);
        }
        BoxScript yes;
        yes.answer(BoxAnswer::Yes);
        const FileWork before = FileWork::now();
        const std::uint64_t keys = g_typedb.change_key_visits;
        EXPECT_EQ(delete_types_matching(g_typedb.loaded, "GONE-*"), types);
        return {FileWork::now() - before, g_typedb.change_key_visits - keys};
    }
};

// The files read and the keys of the change's before-image and its digests,
// per type: each name's keys once, however many names the change holds.
TEST_F(DeleteGrowth, ATypeCostsTheSameAmongManyAsAmongFew) {
    const DeleteWork three = delete_work(3), nine = delete_work(9), many = delete_work(27);
    const WorkPerItem few(three.files, nine.files, 6), among_many(nine.files, many.files, 18);
    EXPECT_GT(few.table_bytes, 0);
    EXPECT_EQ(dbase::testing::growth(few, among_many, 1.1), "");
    const double keys_few = static_cast<double>(nine.keys - three.keys) / 6;
    const double keys_many = static_cast<double>(many.keys - nine.keys) / 18;
    EXPECT_GT(keys_few, 0);
    EXPECT_LE(keys_many, keys_few * 1.1) << keys_few << " keys a type among few";
}

}  // namespace
