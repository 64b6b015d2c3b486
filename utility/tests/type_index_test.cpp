// The type list keeps where each type's records lie, and a selection after it
// reads those records only: the same records, figures, lists and files as a
// selection that reads the whole file, and the whole file wherever the list
// cannot speak for it (stopped early, or the file changed since).

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "utility/stat_index.h"
#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

constexpr int kGroups = 12;

// TYPE1 units of 8 points, alone or two and three in a row, between groups
// of six TYPE2 records of 4 x 500 points (further apart than a read joins), with zero
// padding, one TYPE1 unit of another point count (a miss), a damaged
// stretch between two groups, and at the end a TYPE1 record cut short.
struct IndexedFile {
    std::string bytes;
    std::int64_t units = 0;  // TYPE1 records of 8 points
    std::int64_t damaged = 2;
    std::int64_t second_type2 = -1;  // where the second TYPE2 record's name lies
};

IndexedFile indexed_file() {
    IndexedFile out;
    FileBuilder f;
    for (int g = 0; g < kGroups; ++g) {
        const int row = 1 + g % 3;
        for (int i = 0; i < row; ++i) {
            char stamp[40];
            std::snprintf(stamp, sizeof stamp, "01%02d24%02d%02d00", 1 + g, i, g);
            f.add(production_record("TYPE1", stamp, 8, 100 + 10 * g + i), i == 1 ? 3 : 0);
            ++out.units;
        }
        if (g == 4) f.add(production_record("TYPE1", "010524110000", 9, 300));
        for (int i = 0; i < 6; ++i) {
            Record big;
            big.name = "TYPE2";
            big.points = 500;
            for (int id = 1; id <= 4; ++id) big.curves.push_back(channel(id, 500, 900 + g));
            f.add(big, i == 2 ? 5 : 0);
            if (g == 0 && i == 1) out.second_type2 = f.records.back().first + 4;
        }
        if (g == 7) f.bytes.insert(f.bytes.end(), {0x20, 0x00, 0x45, 0x13, 0x77, 0x01});
    }
    const Bytes cut = record_bytes(production_record("TYPE1", "013124235900", 8, 500));
    f.bytes.insert(f.bytes.end(), cut.begin(), cut.begin() + static_cast<long>(cut.size() / 2));
    out.bytes = f.str();
    return out;
}

// What a selection leaves: its counts, figures, lists and files.
struct Outcome {
    std::int64_t included = 0, total = 0, misses = 0;
    std::int64_t damaged = 0, first_damaged = 0, first_damaged_size = 0;
    std::int64_t next_offset = 0;
    std::string last_text, find_list, target, stat_file;
    std::vector<std::int16_t> curves;
    std::vector<std::int64_t> sums, squares;
    std::int64_t bytes_read = 0;  // by the selection of kind 0
    // The record read last as the windows see it: its curves and the read
    // buffers.
    std::vector<std::int16_t> current;
    std::string buffers;
};

void expect_same(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.included, b.included);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.misses, b.misses);
    EXPECT_EQ(a.damaged, b.damaged);
    EXPECT_EQ(a.first_damaged, b.first_damaged);
    EXPECT_EQ(a.first_damaged_size, b.first_damaged_size);
    EXPECT_EQ(a.next_offset, b.next_offset);
    EXPECT_EQ(a.last_text, b.last_text);
    EXPECT_EQ(a.find_list, b.find_list);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.stat_file, b.stat_file);
    EXPECT_EQ(a.curves, b.curves);
    EXPECT_EQ(a.sums, b.sums);
    EXPECT_EQ(a.squares, b.squares);
    EXPECT_EQ(a.current, b.current);
    EXPECT_EQ(a.buffers, b.buffers);
}

// What a whole listing found, for the same file opened again: the list,
// the damage it noted and the bytes it read.
struct Listing {
    std::vector<std::string> types;
    std::int64_t damaged = 0, first_damaged = 0, first_damaged_size = 0;
    std::int64_t bytes_read = 0;
    std::vector<int> told;
};

class TypeIndexTest : public UtilityTest {
  protected:
    // How the tests read the file. The files here are written just before
    // they are read: each counts as settled at once, unless a test asks for
    // the program's own time.
    StatReading reading_{.settle_ns = 1};

    // A listing of the file as it is now, stopped half way when asked.
    Listing list_again(bool stop_half_way = false) {
        Listing l;
        clear_damaged_records();
        StatInput in;
        EXPECT_TRUE(in.open(kStat, reading_));
        list_stat_types(in, [&l, stop_half_way](int p) {
            l.told.push_back(p);
            return !stop_half_way || p < 50;
        });
        l.types = g_utility.stat_type_list;
        l.damaged = g_utility.stat_damaged_count;
        l.first_damaged = g_utility.stat_first_damaged;
        l.first_damaged_size = g_utility.stat_first_damaged_size;
        l.bytes_read = in.bytes_read();
        return l;
    }

    // A manual walk: 'i' include and read on, 's' skip and read on, 'b' back.
    void walk(const std::string& steps) {
        for (char c : steps) {
            if (c == 'b') {
                step_back_stat_record(g_typedb.loaded);
                read_next_stat_record(g_typedb.loaded);
                continue;
            }
            if (g_utility.stat_end) break;
            if (c == 'i')
                include_stat_record(g_typedb.loaded);
            else
                skip_stat_record();
            read_next_stat_record(g_typedb.loaded);
        }
    }

    // The selection of TYPE1 over `bytes`; `list` runs the type list first
    // (told its percentages), `change` then changes the file.
    Outcome select(const std::string& bytes, int kind, const std::string& steps, bool listed,
                   const std::function<bool(int)>& told = {},
                   const std::function<void()>& change = {}) {
        g_utility.reset();
        set_type("TYPE1");
        write(kStat, bytes);
        sys::remove_file(kTarget);
        if (listed) {
            EXPECT_TRUE(g_utility.stat_file.open(kStat, reading_));
            list_stat_types(g_utility.stat_file, told);
        }
        if (change) change();
        Outcome o;
        const char mode = steps.empty() ? 'A' : 'M';
        EXPECT_TRUE(open_stat_selection(kStat, kind, mode, kind ? kTarget : "", false, reading_));
        if (steps.empty()) {
            run_stat_batch(g_typedb.loaded);
            o.bytes_read = g_utility.stat_file.bytes_read();
        } else {
            begin_stat_selection(g_typedb.loaded);
            walk(steps);
            finish_stat_selection(g_typedb.loaded);
        }
        o.included = g_utility.stat_included;
        o.total = g_utility.stat_total;
        o.misses = g_utility.stat_miss_count;
        o.damaged = g_utility.stat_damaged_count;
        o.first_damaged = g_utility.stat_first_damaged;
        o.first_damaged_size = g_utility.stat_first_damaged_size;
        o.next_offset = g_utility.stat_next_offset;
        o.last_text = g_utility.stat_record_text;
        o.curves = g_utility.stat_curves;
        o.sums.assign(&g_utility.stat_sums[0][0], &g_utility.stat_sums[0][0] + GROUP_COUNT * 500);
        o.squares.assign(&g_utility.stat_squares[0][0],
                         &g_utility.stat_squares[0][0] + GROUP_COUNT * 500);
        o.current.assign(g_typedb.loaded.curves.input_data,
                         g_typedb.loaded.curves.input_data + GROUP_COUNT * INPUT_BLOCK);
        const auto keep = [&o](const auto& field) {
            o.buffers.append(reinterpret_cast<const char*>(&field), sizeof field);
        };
        keep(g_utility.stat_freq_header);
        keep(g_utility.stat_curve_headers);
        keep(g_utility.stat_block_ids);
        keep(g_utility.spl_correction);
        keep(g_utility.stat_result_text);
        keep(g_utility.stat_serial_text);
        keep(g_utility.stat_sens_flags);
        keep(g_utility.stat_record_size);
        close_stat_selection(g_typedb.loaded);
        o.find_list = sys::read_all(stat_work_path(kFindListName)).value_or("");
        o.target = sys::read_all(kTarget).value_or("");
        o.stat_file = read(kStat);
        return o;
    }
};

// Every job over interleaved types, with and without the type list before
// it: the same outcome, and with it far fewer bytes read.
TEST_F(TypeIndexTest, ASelectionAfterTheTypeListTakesWhatTheWholeFileGives) {
    const IndexedFile file = indexed_file();
    struct Job {
        int kind;
        const char* steps;  // manual stepping, or empty for the automatic mode
    } jobs[] = {{0, ""},      {1, ""},        {2, ""},          {5, ""},
                {0, "isiis"}, {0, "iibbisi"}, {2, "iisibbbiii"}};
    for (const Job& job : jobs) {
        SCOPED_TRACE(testing::Message() << "kind " << job.kind << " " << job.steps);
        const Outcome whole = select(file.bytes, job.kind, job.steps, false);
        const Outcome listed = select(file.bytes, job.kind, job.steps, true);
        expect_same(listed, whole);
        if (job.steps[0] != 0) continue;
        if (job.kind != 5) {
            EXPECT_EQ(whole.included, file.units);
            EXPECT_EQ(whole.misses, 1);
        }
        EXPECT_EQ(whole.damaged, file.damaged);
        if (job.kind == 0) {
            EXPECT_GE(whole.bytes_read, static_cast<std::int64_t>(file.bytes.size()));
            EXPECT_LT(listed.bytes_read, static_cast<std::int64_t>(file.bytes.size()) / 3);
        }
    }
}

// Records of every layout the file may hold, of the type and of another,
// with extreme values, second sets of values, foreign blocks first in the
// section, a damaged record between good ones and zero padding: inside the
// runs the list found, a record is read from its own length; outside them
// it is checked whole. Both read the same records alike.
TEST_F(TypeIndexTest, RecordsOfEveryLayoutReadAlikeInsideTheListedRunsAndOutside) {
    constexpr int kPoints = 12;
    const auto curve = [](int id, int seed, bool second) {
        Curve c = channel(id, kPoints, 0, 1, 8);
        for (int j = 0; j < kPoints; ++j)
            c.values[static_cast<std::size_t>(j)] = j % 5 == 0   ? -32768
                                                    : j % 5 == 1 ? 32767
                                                                 : (seed * 131 + j * 17) % 4096;
        if (second) {
            c.words[3] = 2;
            for (int j = 0; j < kPoints; ++j) c.second.push_back(4095 - j - seed);
        }
        return c;
    };
    const auto unit = [&](int kind, int seed) {
        Record r;
        r.kind = kind;
        r.points = kPoints;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "0102241%05d", seed % 100000);
        r.stamp = stamp;
        r.curves = {curve(1, seed, seed % 2 == 1), curve(2, seed + 1, false)};
        if (kind == 31 || kind == 32) {
            Curve ph = curve(6, seed + 2, seed % 3 == 0);
            ph.words[1] = 0;
            ph.words[2] = kPoints - 1;
            r.curves.push_back(ph);
        }
        return r;
    };
    FileBuilder f;
    Record other = unit(32, 900);
    other.name = "TYPE2";
    int seed = 0;
    for (int round = 0; round < 3; ++round) {
        for (int kind : {32, 31, 30, 21, 0, 32}) {
            Record r = unit(kind, seed++);
            if (seed % 2 == 0) r.serial = Serial::digits;
            if (seed % 5 == 0) r.marker_first = true;
            if (seed % 7 == 0) r.result_length = 91;
            if (seed % 6 == 0) r.points = kPoints + 1;  // another set-up: a miss
            f.add(r, seed % 3 == 0 ? 4 : 0);
        }
        f.add(other).add(other, 2);
        // A damaged record among the type's: its length word says less.
        Record torn = unit(32, seed++);
        torn.length_override = 60;
        f.add(torn);
        f.add(unit(32, seed++));
        f.add(other);
    }
    const std::string bytes = f.str();
    for (const int all : {0, 1})
        for (const int smoothing : {0, 1})
            for (const char* steps : {"", "iisbi"}) {
                SCOPED_TRACE(testing::Message() << "all records " << all << ", no smoothing "
                                                << smoothing << ", steps " << steps);
                const auto flags = [all, smoothing] {
                    g_utility.select_all_records = static_cast<std::int16_t>(all);
                    g_utility.no_smoothing = static_cast<std::int16_t>(smoothing);
                };
                const Outcome whole = select(bytes, 0, steps, false, {}, flags);
                const Outcome listed = select(bytes, 0, steps, true, {}, flags);
                expect_same(listed, whole);
                EXPECT_GE(whole.included, 3);
                if (steps[0] == 0) {
                    EXPECT_GT(whole.damaged, 0);
                }
            }
}

// Where the list stopped early, or the file is not the one it read, the
// selection reads on as if there were no list.
TEST_F(TypeIndexTest, WhatTheListDidNotSeeIsReadWhole) {
    const IndexedFile file = indexed_file();
    const Bytes extra = record_bytes(production_record("TYPE1", "013124230000", 8, 400));
    const auto append = [&extra] {
        std::string b = sys::read_all(kStat).value_or("");
        ASSERT_TRUE(sys::write_all(kStat, b + std::string(extra.begin(), extra.end())));
    };
    // The same size: a TYPE2 record now named TYPE1 (of 500 points, a miss).
    const auto rename = [&file] {
        std::string b = file.bytes;
        b.replace(static_cast<std::size_t>(file.second_type2), 5, "TYPE1");
        ASSERT_TRUE(sys::write_all(kStat, b));
    };
    const auto replace = [&file] {
        std::string b = file.bytes;
        b.replace(static_cast<std::size_t>(file.second_type2), 5, "TYPE1");
        ASSERT_TRUE(sys::write_all("C:\\V7\\NEW.DAT", b));
        ASSERT_EQ(sys::replace_file("C:\\V7\\NEW.DAT", kStat), 0);
    };
    struct Case {
        const char* what;
        std::function<bool(int)> told;
        std::function<void()> change;
        std::int64_t included, misses;
    } cases[] = {
        {"the list stopped half way", [](int p) { return p < 50; }, {}, file.units, 1},
        {"a record of the type appended", {}, append, file.units + 1, 1},
        {"a record renamed in place", {}, rename, file.units, 2},
        {"the file replaced by one of the same size", {}, replace, file.units, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome listed = select(file.bytes, 0, "", true, c.told, c.change);
        const Outcome whole = select(file.bytes, 0, "", false, {}, c.change);
        expect_same(listed, whole);
        EXPECT_EQ(whole.included, c.included);
        EXPECT_EQ(whole.misses, c.misses);
    }
}

// A second listing of the file unchanged reads nothing and finds what the
// first found; a listing that was stopped, or a file changed since, is read.
TEST_F(TypeIndexTest, TheTypeListOfAnUnchangedFileIsNotReadAgain) {
    const IndexedFile file = indexed_file();
    const auto size = static_cast<std::int64_t>(file.bytes.size());
    const std::vector<std::string> both = {"TYPE1       ", "TYPE2       "};
    write(kStat, file.bytes);

    const Listing first = list_again();
    EXPECT_EQ(first.types, both);
    EXPECT_EQ(first.damaged, file.damaged);
    EXPECT_GE(first.bytes_read, size);
    const Listing second = list_again();
    EXPECT_EQ(second.bytes_read, 0);
    EXPECT_EQ(second.types, first.types);
    EXPECT_EQ(second.damaged, first.damaged);
    EXPECT_EQ(second.first_damaged, first.first_damaged);
    EXPECT_EQ(second.first_damaged_size, first.first_damaged_size);
    EXPECT_EQ(second.told, std::vector<int>{100});

    // A selection after the kept list still reads only its type's records.
    const Outcome whole = select(file.bytes, 0, "", false);
    write(kStat, file.bytes);
    list_again();
    list_again();
    const Outcome again = [&] {
        EXPECT_TRUE(open_stat_selection(kStat, 0, 'A', "", false, reading_));
        run_stat_batch(g_typedb.loaded);
        Outcome o;
        o.included = g_utility.stat_included;
        o.misses = g_utility.stat_miss_count;
        o.bytes_read = g_utility.stat_file.bytes_read();
        close_stat_selection(g_typedb.loaded);
        return o;
    }();
    EXPECT_EQ(again.included, whole.included);
    EXPECT_EQ(again.misses, whole.misses);
    EXPECT_LT(again.bytes_read, size / 3);

    // Stopped half way: the next listing reads the file and lists both.
    write(kStat, file.bytes);
    EXPECT_EQ(list_again(true).told.back(), 50);
    const Listing after_stop = list_again();
    EXPECT_GE(after_stop.bytes_read, size);
    EXPECT_EQ(after_stop.types, both);

    // A type appended: read again, and the new type listed.
    const Bytes extra = record_bytes(production_record("TYPE3", "013124230000", 8, 400));
    write(kStat, file.bytes + std::string(extra.begin(), extra.end()));
    const Listing appended = list_again();
    EXPECT_GE(appended.bytes_read, size);
    EXPECT_EQ(appended.types.size(), 3u);
}

// A file several times the reader's buffer, its records falling across the
// buffer's ends at every place: the listing and a selection that reads the
// whole file read each byte once.
TEST_F(TypeIndexTest, AScanReadsEachByteOfALargeFileOnce) {
    FileBuilder f;
    Record big;
    big.name = "TYPE2";
    big.points = 500;
    for (int id = 1; id <= 4; ++id) big.curves.push_back(channel(id, 500, 900));
    std::int64_t units = 0;
    for (int i = 0; f.bytes.size() < (5u << 20); ++i) {
        f.add(production_record("TYPE1", "010124000000", 8, 100 + i % 50), i % 7 == 0 ? 3 : 0);
        ++units;
        for (int j = 0; j < 1 + i % 3; ++j) f.add(big);
    }
    const std::string bytes = f.str();
    const auto size = static_cast<std::int64_t>(bytes.size());
    write(kStat, bytes);
    const Listing listed = list_again();
    EXPECT_EQ(listed.types, (std::vector<std::string>{"TYPE1       ", "TYPE2       "}));
    EXPECT_EQ(listed.bytes_read, size);
    const Outcome whole = select(bytes, 0, "", false);
    EXPECT_EQ(whole.included, units);
    EXPECT_EQ(whole.bytes_read, size);
}

// A file changed within a file system's tick before it was listed cannot
// show a later change in its times: nothing of its listing is kept.
TEST_F(TypeIndexTest, AFileChangedJustBeforeItsListingIsReadWholeEachTime) {
    reading_.settle_ns = 0;
    const IndexedFile file = indexed_file();
    const auto size = static_cast<std::int64_t>(file.bytes.size());
    write(kStat, file.bytes);
    list_again();
    EXPECT_GE(list_again().bytes_read, size);
    const Outcome listed = select(file.bytes, 0, "", true);
    const Outcome whole = select(file.bytes, 0, "", false);
    expect_same(listed, whole);
    EXPECT_GE(listed.bytes_read, size);
}

// The indexed file ten times over, about 3 MB: damaged stretches and cut
// records in the middle, records across every buffer's end; then a record
// of a third type cut short at the end.
std::string large_indexed_file() {
    const IndexedFile one = indexed_file();
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += one.bytes;
    const Bytes cut = record_bytes(production_record("TYPE3", "013124235900", 8, 500));
    bytes.append(cut.begin(), cut.begin() + static_cast<long>(cut.size()) - 7);
    return bytes;
}

// A file three times the reader's buffer, records across every buffer's
// end: every job takes the same records and leaves the same files with the
// type list before it as without.
TEST_F(TypeIndexTest, ALargeFileSelectsAlikeWithAndWithoutTheList) {
    const std::string bytes = large_indexed_file();
    struct Job {
        int kind;
        const char* steps;
    } jobs[] = {{0, ""}, {1, ""}, {2, ""}, {5, ""}, {0, "iibbisi"}, {2, "iisibbbiii"}};
    for (const Job& job : jobs) {
        SCOPED_TRACE(testing::Message() << "kind " << job.kind << " " << job.steps);
        const Outcome whole = select(bytes, job.kind, job.steps, false);
        const Outcome listed = select(bytes, job.kind, job.steps, true);
        expect_same(listed, whole);
        if (job.kind == 0 && job.steps[0] == 0) {
            EXPECT_EQ(whole.included, 10 * indexed_file().units);
        }
    }
}

// A file that grows or is cut short between the listing and the selection
// is selected as one never listed.
TEST_F(TypeIndexTest, AFileChangedAfterItsListingIsSelectedAsItNowIs) {
    const std::string bytes = large_indexed_file();
    const Bytes extra = record_bytes(production_record("TYPE1", "013124230000", 8, 400));
    const auto cut_to = [](std::uint64_t size) {
        return [size] { ASSERT_TRUE(sys::truncate_file(kStat, size)); };
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a record appended",
         [&extra] {
             std::string b = sys::read_all(kStat).value_or("");
             ASSERT_TRUE(sys::write_all(kStat, b + std::string(extra.begin(), extra.end())));
         }},
        {"cut inside a record near the start", cut_to(5000)},
        {"cut half way", cut_to(bytes.size() / 2)},
        {"cut to nothing", cut_to(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome listed = select(bytes, 0, "", true, {}, c.change);
        const Outcome whole = select(bytes, 0, "", false, {}, c.change);
        expect_same(listed, whole);
        EXPECT_EQ(listed.bytes_read, whole.bytes_read);
    }
}

// Another program cuts the file short while it is being read: the listing
// ends without stopping the program, and the file opened again is read as
// it now is.
TEST_F(TypeIndexTest, AFileCutShortUnderTheReaderDoesNotStopTheProgram) {
    const std::string bytes = large_indexed_file();
    write(kStat, bytes);
    StatInput in;
    ASSERT_TRUE(in.open(kStat, reading_));
    ASSERT_NE(in.peek(0, 2), nullptr);
    ASSERT_TRUE(sys::truncate_file(kStat, 3000));
    // What the reader's buffer held before the cut is read as it was; past
    // it nothing is.
    ASSERT_NE(in.peek(600000, 64), nullptr);
    EXPECT_EQ(std::memcmp(in.peek(600000, 64), bytes.data() + 600000, 64), 0);
    EXPECT_EQ(in.peek(2000000, 64), nullptr);
    clear_damaged_records();
    in.seek(0);
    EXPECT_GE(list_stat_types(in), 1);
    EXPECT_EQ(g_utility.stat_type_list.front(), "TYPE1       ");
    in.close();
    const Listing again = list_again();
    EXPECT_EQ(again.bytes_read, 3000);
    EXPECT_EQ(again.types.front(), "TYPE1       ");
}

}  // namespace
}  // namespace utility_test
