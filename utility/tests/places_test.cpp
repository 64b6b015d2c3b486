// The places a selection and the type list keep grow with the file: they
// give back every place as it was kept, and hold a few bytes each, within
// their bound, however long the file.

#include <cstdint>
#include <string>
#include <vector>

#include "utility/stat_index.h"
#include "utility/stat_places.h"
#include "utility/stat_selection.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

std::vector<std::int64_t> listed(const StatPlaces& p) {
    return {p.begin(), p.end()};
}

// Each script adds (a number) and takes the last out ('-'), checked after
// every step against a plain list: the places, their count and the last.
TEST(StatPlacesTest, GivesBackWhatWasAddedAfterAnyTakingOut) {
    constexpr std::int64_t k4G = 1LL << 32;
    struct Step {
        bool take;
        std::int64_t at;
    };
    auto add = [](std::int64_t at) { return Step{false, at}; };
    const Step take{true, 0};
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"file order", {add(0), add(38), add(5600), add(5600 + 127), add(k4G + 3)}},
        {"the same place twice", {add(700), add(700), add(700)}},
        {"backwards", {add(k4G * 9), add(120), add(0), add(k4G)}},
        {"the largest offsets", {add(INT64_MAX), add(0), add(INT64_MAX - 1), take, add(1)}},
        {"taken out to empty and again",
         {add(5), add(9), take, take, take, add(k4G * 3), add(2), take}},
        {"taken out after a far one", {add(10), add(k4G * 12 + 7), take, add(11), add(12)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatPlaces places;
        std::vector<std::int64_t> model;
        for (const Step& s : c.steps) {
            if (s.take) {
                places.pop_back();
                if (!model.empty()) model.pop_back();
            } else {
                places.push_back(s.at);
                model.push_back(s.at);
            }
            ASSERT_EQ(listed(places), model);
            ASSERT_EQ(places.size(), model.size());
            if (!model.empty()) {
                ASSERT_EQ(places.back(), model.back());
            }
        }
    }
}

// Places of one, two and three bytes across many blocks, taken out across a
// block's end and added again.
TEST(StatPlacesTest, TakingOutAcrossBlocksKeepsTheRest) {
    StatPlaces places;
    std::vector<std::int64_t> model;
    std::int64_t at = 0;
    for (int i = 0; i < 30000; ++i) {
        at += i % 3 == 0 ? 40 : i % 3 == 1 ? 5000 : 900000;
        places.push_back(at);
        model.push_back(at);
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7000; ++i) {
            places.pop_back();
            model.pop_back();
        }
        ASSERT_EQ(places.back(), model.back());
        for (int i = 0; i < 3000; ++i) {
            at = model.back() + 1 + i * 37;
            places.push_back(at);
            model.push_back(at);
        }
    }
    EXPECT_EQ(listed(places), model);
    places.clear();
    EXPECT_TRUE(places.empty());
    EXPECT_EQ(places.begin(), places.end());
    EXPECT_LE(places.held(), 64);
}

class PlacesTest : public UtilityTest {};

// A type's records between others' records: each included record's place,
// and each taken record's place and size, held in a few bytes, not in
// offsets of eight bytes with a list's doubling on top.
TEST_F(PlacesTest, AnIncludedOrTakenRecordHoldsAFewBytes) {
    FileBuilder many;
    Record one, other;
    one.points = other.points = 1;
    one.curves = {channel(1, 1, 7)};
    other.curves = {channel(1, 1, 9)};
    other.name = "TYPE2";
    constexpr int kIncluded = 30000;
    for (int i = 0; i < kIncluded; ++i) {
        many.add(one);
        many.add(other, i % 5);
    }
    const std::string bytes = many.str();
    std::vector<std::int64_t> ones;
    std::string taken;
    for (const Frame& fr : frames_of(bytes))
        if (fr.name.starts_with("TYPE1")) {
            ones.push_back(fr.offset);
            taken += bytes.substr(static_cast<std::size_t>(fr.offset),
                                  static_cast<std::size_t>(fr.size));
        }
    ASSERT_EQ(ones.size(), static_cast<std::size_t>(kIncluded));
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        g_utility.reset();
        set_type("TYPE1");
        write(kStat, bytes);
        ASSERT_TRUE(open_stat_selection(kStat, kind, 'A', kind ? kTarget : ""));
        g_utility.select_date_count = g_utility.select_number_count = kIncluded;
        begin_stat_selection(g_typedb.loaded);
        while (!g_utility.stat_end) {
            collect_stat_record(g_typedb.loaded);
            read_next_stat_record(g_typedb.loaded);
        }
        ASSERT_EQ(g_utility.stat_included, kIncluded);
        EXPECT_LE(g_utility.stat_included_at.held(), 3 * kIncluded);
        // The places given back are those of the records.
        EXPECT_EQ(listed(g_utility.stat_included_at), ones);
        if (kind) {
            EXPECT_EQ(g_utility.stat_taken.size(), static_cast<std::size_t>(kIncluded));
            EXPECT_LE(g_utility.stat_taken.held(), 4 * kIncluded);
        }
        ASSERT_TRUE(finish_stat_selection(g_typedb.loaded));
        close_stat_selection(g_typedb.loaded);
        if (kind) {
            EXPECT_EQ(read(kTarget), taken);
        }
    }
}

// Three types, one of them three records in a row, indexed until the index
// says it is full: what it holds in memory then is within its bound (a
// block's growth over at most), not up to twice it as lists that double are.
TEST_F(PlacesTest, TheTypeIndexHoldsNoMoreThanItsBound) {
    write(kStat, std::string(64, '\0'));
    StatInput in;
    ASSERT_TRUE(in.open(kStat));
    begin_stat_index(in);
    // Records far apart, so that each run takes ten bytes or so.
    constexpr std::int64_t kRecord = (1LL << 29) + 12345;
    std::int64_t at = 0, added = 0;
    bool room = true;
    for (std::int64_t i = 0; room; ++i) {
        const int type = i % 5 == 0 ? 0 : i % 5 == 4 ? 2 : 1;
        room = index_stat_record(type, at, at + kRecord);
        at += kRecord;
        if (room && i % 100000 == 0) {
            room = index_stat_damage(at, at + 3);
            at += 3;
        }
        ++added;
        ASSERT_LT(added, 40'000'000) << "the index never filled";
    }
    end_stat_index(at);
    const StatTypeIndex& x = g_utility.stat_index;
    std::int64_t held = static_cast<std::int64_t>(x.damaged.capacity() * sizeof(StatRun));
    for (const StatTypeRuns& t : x.types) held += t.runs.held();
    EXPECT_EQ(held, x.bytes);
    EXPECT_LE(held, kStatIndexBytes + (64 << 10));
    EXPECT_GT(held, kStatIndexBytes - (64 << 10));
    drop_stat_index();
}

}  // namespace
}  // namespace utility_test
