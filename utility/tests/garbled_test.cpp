// Garbled statistics files through every job: each ends, reads nothing
// outside its buffers (run under the sanitizers), and a delete that removes
// nothing leaves the file as it was.

#include <random>

#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/delete_type.h"
#include "utility/stat_selection.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

class GarbledTest : public UtilityTest {};

TEST_F(GarbledTest, EveryJobEndsOnAGarbledFile) {
    FileBuilder f;
    for (int i = 0; i < 6; ++i) {
        Record r = production_record(i % 2 ? "TYPE1" : "TYPE2", "031524101530", 12, 100 * i);
        // Both types get both kinds: records 0 and 3 are kind 31, so TYPE2 and TYPE1 each have
        // one, and the other four are 32.
        r.kind = i % 3 == 0 ? 31 : 32;
        f.add(r, i % 2);
        Record legacy;
        legacy.kind = 0;
        legacy.points = 12;
        legacy.curves = {channel(1, 12, 50)};
        f.add(legacy);
    }
    const std::string clean = f.str();
    // The fixed seed repeats the same damage in every run, so a failing round can be replayed.
    std::mt19937 random(950);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = clean;
        const int flips = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        // Every fourth round also cuts the file short, to anything from zero bytes to one less
        // than its length.
        if (round % 4 == 0) bytes.resize(random() % bytes.size());
        g_utility.reset();
        set_type("TYPE1");

        write(kStat, bytes);
        ASSERT_TRUE(open_stat_selection(kStat, 2, 'A', kTarget));
        run_stat_batch(g_typedb.loaded);
        close_stat_selection(g_typedb.loaded);
        // Whatever was taken is in the target; nothing else went missing.
        const std::string after = read(kStat);
        // The target may not exist when no record was taken; it then counts as empty.
        const std::string target = sys::read_all(kTarget).value_or("");
        EXPECT_EQ(after.size() + target.size(), bytes.size());
        // A target left here would add its bytes to the next round's sum.
        sys::remove_file(kTarget);

        // The extraction may have shortened the file, so the same damaged bytes are written again
        // for the other jobs.
        write(kStat, bytes);
        StatInput in;
        ASSERT_TRUE(in.open(kStat));
        list_stat_types(in);
        ASSERT_TRUE(
            convert_to_lines(g_typedb.loaded, in, "C:\\V7\\V7DAT.txt", 0, 1, "TYPE1       "));
        ASSERT_TRUE(sort_convert_records(g_typedb.loaded, in, "TYPE1       "));
        convert_to_rows(g_typedb.loaded, "C:\\V7\\V7DAT.txt", 0);
        const StatDeleteResult d = delete_stat_type(g_typedb.loaded, in, kStat, "TYPE1       ");
        // Only a delete that removed nothing can be compared byte for byte.
        if (d.removed == 0) {
            EXPECT_EQ(read(kStat), bytes);
        }
    }
}

}  // namespace
}  // namespace utility_test
