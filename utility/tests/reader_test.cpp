// Reading every record layout: frames, block sections, curve blocks, the type
// scan's reference set-up, the step scan's tests and damaged records.

#include <algorithm>

#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

// Builds statistics files record by record and checks what the reader loads into g_typedb and
// counts in g_utility. Most tests open the built bytes, let find_first take the reference set-up
// from the first usable record of the loaded type, and then move on with step, which compares
// later records with that reference. The fixture's three offsets carry the position from one call
// to the next, so find_first has to come before step. g_utility is global, so each loop that calls
// find_first resets it first; otherwise counts and selections of one case would reach the next.
class ReaderTest : public UtilityTest {
  protected:
    // The result is the file's size when a reference was found and -1 when there was none, so the
    // tests compare it with in.size() and not with 0.
    std::int64_t find_first(StatInput& in) {
        return find_first_stat_record(g_typedb.loaded, in, next, record, 0, section);
    }
    // Unlike find_first, this gives 0 for a selected record and 1 when the scan has ended. It goes
    // on from next, so repeated calls walk through the file.
    int step(StatInput& in) {
        return scan_next_stat_record(g_typedb.loaded, in, in.size(), next, record, 0, section);
    }
    // Byte offsets in the file: where the following record starts, where the current one starts,
    // and where its block section starts. Both helpers pass them by reference, and they keep their
    // values between the cases of a loop.
    std::int64_t next = 0, record = 0, section = 0;
};

TEST_F(ReaderTest, ARecordAsTheRunWritesItIsTheReference) {
    FileBuilder f;
    f.add(production_record("TYPE1", "031524101530", 20, 1000));
    StatInput& in = open(f.str());
    ASSERT_EQ(find_first(in), in.size());
    EXPECT_STREQ(g_utility.stat_serial_text, "");
    EXPECT_EQ(g_utility.stat_result_kind, 188);
    EXPECT_EQ(g_utility.stat_verdict_wide, 1);
    EXPECT_EQ(section, 28);
    // The section length is counted from the section's own start: 28 + 242 = 270. The reader
    // reaches the frequency header by this sum, so a wrong length would shift every curve read
    // after it.
    EXPECT_EQ(28 + g_utility.stat_section_length, 270);  // the frequency header
    // The second member of a FileBuilder record entry is the offset just past that record, which
    // is where the next scan has to begin.
    EXPECT_EQ(next, f.records[0].second);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_A], 1);
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_B], 1);
    EXPECT_EQ(g_typedb.loaded.setup.P_ON[0][0], 1);
    // The end point is an index, so a sweep of 20 points ends at 19.
    EXPECT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], 19);
    EXPECT_EQ(g_utility.stat_phase_ref[8], 3);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 1000);
    // Each group owns INPUT_BLOCK slots in input_data. INPUT_BLOCK + 19 is therefore the last of
    // the 20 points of channel B, whose values lie one above the 1000 of channel A.
    EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK + 19], 1001);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_PHASE * INPUT_BLOCK], 2047);
    // The name is padded with spaces to 12 characters and the 12-digit stamp follows directly,
    // which makes 24.
    EXPECT_EQ(std::string(g_utility.stat_record_text, 24), "TYPE1       031524101530");
}

// Every layout: the reference comes from its first record, the second record
// of the same set-up is found by the step scan, a third with another gain is
// a miss.
TEST_F(ReaderTest, EveryLayoutIsReadAndCompared) {
    for (int kind : {0, 21, 30, 31, 32}) {
        SCOPED_TRACE(kind);
        g_utility.reset();
        Record r;
        r.kind = kind;
        // Kind 0 carries a ten-digit stamp without seconds; the other kinds have twelve digits.
        r.stamp = kind == 0 ? "0315241015" : "031524101530";
        r.points = 12;
        r.curves = {channel(1, 12, 500, 0, 7), channel(4, 12, 900, 1, 3)};
        if (kind == 31 || kind == 32) {
            Curve thd;
            thd.id = 7;
            thd.words[2] = 3;  // the gain of channel D, its input (word 6)
            thd.words[6] = 3;
            thd.words[4] = 2;
            thd.words[5] = 1;
            thd.values.assign(12, 300);
            r.curves.push_back(thd);
        }
        FileBuilder f;
        f.add(r);
        Record other = r;
        // Another type's name makes the scan pass this record without counting a miss, which is
        // why the miss count below ends at 1 and not 2.
        other.name = "OTHER";
        f.add(other);
        Record second = r;
        // The changed values, 510 against 500, show that step loads the curves of the record it
        // found; the set-up stays equal, so the record still matches.
        second.curves[0].values.assign(12, 510);
        f.add(second);
        Record differs = r;
        // Word 2 of a curve block is its gain. The reference has 3 for channel D, so a 4 makes the
        // set-up differ.
        differs.curves[1].words[2] = 4;
        f.add(differs);
        f.add(second);
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][GROUP_A], 1);
        EXPECT_EQ(g_typedb.loaded.setup.channel_gain[0][GROUP_D], 3);
        EXPECT_EQ(g_typedb.loaded.setup.lin_log[0][GROUP_D], 1);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_D * INPUT_BLOCK + 11], 900);
        if (kind >= 31) {
            EXPECT_EQ(g_typedb.loaded.setup.T_ON[0][0], 1);
            EXPECT_EQ(g_typedb.loaded.curves.input_data[GROUP_THD * INPUT_BLOCK], 300);
        }
        ASSERT_EQ(step(in), 0);
        // The file holds reference, other type, match, other gain, match, at indexes 0 to 4. The
        // first step therefore passes index 1 and stops at 2, and the second passes index 3 and
        // stops at 4.
        EXPECT_EQ(record, f.records[2].first);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 510);
        ASSERT_EQ(step(in), 0);
        EXPECT_EQ(record, f.records[4].first);
        EXPECT_EQ(g_utility.stat_miss_count, 1);
        EXPECT_EQ(step(in), 1);
        EXPECT_EQ(g_utility.stat_damaged_count, 0);
    }
}

// Varies what stands at the start of the block section. A result block that is not read must leave
// the result and the reference values taken from it at zero, yet the curves must still be found.
TEST_F(ReaderTest, BlockSectionsOfEveryShape) {
    struct Case {
        const char* what;
        Serial serial;
        std::string digits;
        int result_length;
        bool marker_first;
        const char* serial_text;
        int result_kind;  // 0: no result read
        bool reference_read;
    } cases[] = {
        {"16-digit serial", Serial::digits, "1234567812345678", 188, false, "1234567812345678", 188,
         true},
        {"8-digit serial", Serial::digits, "12345678", 160, false, "12345678", 160, true},
        {"result 91 first", Serial::none, "", 91, false, "", 91, true},
        {"narrow result 133 first", Serial::none, "", 133, false, "", 133, true},
        {"result 87 first is left", Serial::none, "", 87, false, "", 0, false},
        {"marker first", Serial::placeholder, "", 188, true, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        Record r = production_record("TYPE1", "031524101530", 8, 700);
        r.serial = c.serial;
        r.digits = c.digits;
        r.result_length = c.result_length;
        r.marker_first = c.marker_first;
        // A mark that reaches the set-up only through the result block, so spl_scale shows below
        // whether that block was used for the reference.
        r.spl[0] = 1;
        FileBuilder f;
        f.add(r);
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        EXPECT_STREQ(g_utility.stat_serial_text, c.serial_text);
        // The kind counts only when a text was read. With an empty text it is taken as 0, so
        // whatever stat_result_kind holds then is not tested.
        EXPECT_EQ(g_utility.stat_result_text[0] != 0 ? g_utility.stat_result_kind : 0,
                  c.result_kind);
        EXPECT_EQ(g_typedb.loaded.setup.spl_scale[0][0], c.reference_read ? 1 : 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0],
                  700);  // the frequency header is found by the section length
    }
}

// The result text of each record stands alone: a shorter text read after a
// longer one, or a record without a result block, leaves none of the longer
// one's bytes behind.
TEST_F(ReaderTest, AResultTextKeepsNothingOfTheRecordBefore) {
    Record full = production_record("TYPE1", "031524101530", 8, 700);
    full.result_fill.assign(163, 'x');  // to the text's last byte
    Record narrow = full;
    narrow.result_length = 91;
    narrow.result_fill.clear();
    Record none = full;
    none.result_length = 0;
    FileBuilder f;
    // A full text comes before each shorter one, so bytes left behind would show up as 'x'.
    f.add(full).add(narrow).add(full).add(none);
    StatInput& in = open(f.str());
    ASSERT_EQ(find_first(in), in.size());
    EXPECT_EQ(g_utility.stat_result_text[185], 'x');
    ASSERT_EQ(step(in), 0);
    EXPECT_EQ(g_utility.stat_result_kind, 91);
    // Reads the global text at the moment of the call, so the same lambda serves after each later
    // step.
    const auto zeros_from = [](int from) {
        const char* t = g_utility.stat_result_text;
        return std::all_of(t + from, t + sizeof g_utility.stat_result_text,
                           [](char c) { return c == 0; });
    };
    EXPECT_EQ(std::string(g_utility.stat_result_text + 1, 10), "OPERATOR01");
    // The text is two bytes shorter than its block. A block of 91 fills indexes 0 to 88, so zeros
    // must start at 89; a block of 188 reaches index 185, the byte checked above.
    EXPECT_TRUE(zeros_from(89));
    ASSERT_EQ(step(in), 0);
    EXPECT_EQ(g_utility.stat_result_text[185], 'x');
    ASSERT_EQ(step(in), 0);
    EXPECT_TRUE(zeros_from(0));
}

// The first record sets the reference and the second is altered or filtered. A record refused by
// verdict, sensitivity, serial or date leaves the miss count at 0, while a different point count
// adds a miss.
TEST_F(ReaderTest, SelectionTestsOnNumberVerdictAndSensitivity) {
    struct Case {
        const char* what;
        std::function<void(Record&)> change;  // the second record
        std::function<void()> select;
        bool second_selected;
        int misses;
    } cases[] = {
        {"same", [](Record&) {}, [] {}, true, 0},
        {"failed channel A, approved only", [](Record& r) { r.verdicts = "100000000000"; },
         [] { g_utility.select_verdict = 1; }, false, 0},
        {"other sensitivities", [](Record& r) { r.sens[1] = 40.0; }, [] {}, false, 0},
        {"other point count",
         [](Record& r) {
             // The curves are cut to 9 values along with the count, so the record stays well
             // formed and is refused as a different set-up, not as damaged.
             r.points = 9;
             for (Curve& c : r.curves) c.values.resize(9);
         },
         [] {}, false, 1},
        {"serial outside the range",
         [](Record& r) {
             r.serial = Serial::digits;
             r.digits = "0000000000000500";
         },
         [] { std::strcpy(g_utility.select_number[1], "0000000000000100"); }, false, 0},
        {"8-digit serial against cut bounds",
         [](Record& r) {
             // The bounds are cut to the serial's eight digits: 00000050 lies above 00000040 and
             // is refused. Compared as whole numbers, 50 would be below 4099999999 and would pass.
             r.serial = Serial::digits;
             r.digits = "00000050";
         },
         [] { std::strcpy(g_utility.select_number[1], "0000004099999999"); }, false, 0},
        {"no serial, number field only", [](Record&) {}, [] { g_utility.select_all_records = 0; },
         false, 0},
        {"dated after the range", [](Record& r) { r.stamp = "031624101530"; },
         [] { std::strcpy(g_utility.select_date[1], "0315241200"); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        // Has to follow the reset, which would otherwise undo the selection, and come before the
        // scan that uses it.
        c.select();
        Record first = production_record("TYPE1", "031524101530", 10, 700);
        first.serial = Serial::digits;
        // This serial lies inside both number ranges used above, so the first record can still
        // become the reference.
        first.digits = "0000000000000001";
        Record second = production_record("TYPE1", "031524101530", 10, 720);
        c.change(second);
        FileBuilder f;
        f.add(first).add(second);
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        EXPECT_EQ(step(in) == 0, c.second_selected);
        EXPECT_EQ(g_utility.stat_miss_count, c.misses);
    }
}

TEST_F(ReaderTest, ZeroPaddingIsSkippedAndTheRecordStartsAtItsFirstByte) {
    FileBuilder f;
    f.zeros(5).add(production_record("TYPE1", "031524101530", 6, 1), 0);
    f.add(production_record("TYPE1", "031524101531", 6, 2), 3);
    Record untagged;
    untagged.kind = 0;
    untagged.stamp = "0315241015";
    untagged.points = 6;
    // Only channel A is present, while the reference has A and B switched on; the record is still
    // expected to match.
    untagged.curves = {channel(1, 6, 3)};
    f.add(untagged, 7).zeros(11);
    StatInput& in = open(f.str());
    ASSERT_EQ(find_first(in), in.size());
    // Five zero bytes come first, so the record starts at offset 5. The offset must not include
    // the padding.
    EXPECT_EQ(record, 5);
    ASSERT_EQ(step(in), 0);
    EXPECT_EQ(record, f.records[1].first);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 2);
    ASSERT_EQ(step(in), 0);  // an untagged record compares by its channel blocks
    EXPECT_EQ(record, f.records[2].first);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 3);
    EXPECT_EQ(step(in), 1);  // zeros up to the end of the file end the scan
}

TEST_F(ReaderTest, TheSecondSetIsReadWithoutSmoothing) {
    Record r = production_record("TYPE1", "031524101530", 4, 100);
    // Word 3 set to 1 announces a second set of values after the first. Only channel A gets one
    // here.
    r.curves[0].words[3] = 1;
    r.curves[0].second.assign(4, 200);
    FileBuilder f;
    f.add(r).add(r);
    for (int no_smoothing : {0, 1}) {
        g_utility.reset();
        g_utility.no_smoothing = static_cast<std::int16_t>(no_smoothing);
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        EXPECT_EQ(g_utility.stat_two_variant_count, 1);
        EXPECT_TRUE(stat_smoothing_choice_needed());
        // Index 3 is the last of the four points, so the check also covers the end of the chosen
        // set: 200 from the second, 100 from the first.
        EXPECT_EQ(g_typedb.loaded.curves.input_data[3], no_smoothing ? 200 : 100);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK],
                  101);  // the next block is found past both sets
        ASSERT_EQ(step(in), 0);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[3], no_smoothing ? 200 : 100);
    }
}

// Damaged records never loop or read outside their buffers; they are counted
// and skipped, and the records after them are read.
TEST_F(ReaderTest, DamagedRecordsAreSkippedAndCounted) {
    auto good = [](int v) { return production_record("TYPE1", "031524101530", 6, v); };
    struct Case {
        const char* what;
        Record bad;
        int found;  // good records found after the damaged one
    };
    Record zero_length = good(0);
    zero_length.length_override = 0;
    Record short_length = good(0);
    // The block section starts 28 bytes into a record, so a length of 20 ends before it.
    short_length.length_override = 20;
    Record long_section = good(0);
    long_section.section_override = 4000;
    Record many_points;
    many_points.kind = 0;
    // The curve really holds 600 values, as the tagged record below holds 900. Sizes and count
    // agree, so it is the count itself that the reader must refuse.
    many_points.points = 600;
    many_points.curves = {channel(1, 600, 1)};
    Record tagged_many_points = good(0);
    tagged_many_points.points = 900;
    for (Curve& c : tagged_many_points.curves) c.values.resize(900);
    const Case cases[] = {{"length 0", zero_length, 2},
                          {"length below the frame", short_length, 2},
                          {"section past the record", long_section, 2},
                          {"untagged POINT 600", many_points, 2},
                          {"tagged POINT 900", tagged_many_points, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        FileBuilder f;
        f.add(good(1)).add(c.bad).add(good(2)).add(good(3));
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        // This loop ends only if step moves forward past every damaged record. A length of 0 that
        // was simply added to the offset would keep it on the same record.
        int found = 0;
        while (step(in) == 0) ++found;
        EXPECT_EQ(found, c.found);
        // Only a lower bound is checked for the count, but the first damaged offset must be
        // exactly that of the bad record.
        EXPECT_GE(g_utility.stat_damaged_count, 1);
        EXPECT_EQ(g_utility.stat_first_damaged, f.records[1].first);
    }
    // A record cut off by the end of the file.
    g_utility.reset();
    FileBuilder f;
    f.add(good(1)).add(good(2));
    std::string bytes = f.str();
    // The first record stays whole and still gives the reference; the second lacks its last five
    // bytes, so the scan must end without selecting it.
    bytes.resize(bytes.size() - 5);
    StatInput& in = open(bytes);
    ASSERT_EQ(find_first(in), in.size());
    EXPECT_EQ(step(in), 1);
}

// A first record whose sweep no rate can play is never made the reference:
// the scan passes it as damaged and takes the next.
TEST_F(ReaderTest, AFirstRecordWithAnUnplayableSweepIsSkipped) {
    struct Case {
        const char* what;
        int start, end, points;
    };
    const Case cases[] = {{"start 0 Hz", 0, 20000, 6},
                          {"stop above the highest rate's", 20, 60000, 6},
                          {"start above stop", 8000, 2000, 6},
                          {"no points", 20, 20000, 0},
                          {"start past 16 bits", 40000, 45000, 6},
                          {"start above the highest a type takes", 25001, 50000, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.reset();
        Record bad = production_record("TYPE1", "031524101530", c.points, 0);
        bad.start = c.start;
        bad.end = c.end;
        FileBuilder f;
        f.add(bad).add(production_record("TYPE1", "031524101530", 6, 1));
        StatInput& in = open(f.str());
        ASSERT_EQ(find_first(in), in.size());
        EXPECT_EQ(g_utility.stat_first_damaged, f.records[0].first);
        EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
        EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 6);
    }
}

TEST_F(ReaderTest, TheTypeListHoldsEachNameOnceInOrder) {
    FileBuilder f;
    f.add(production_record("B", "031524101530", 4, 1))
        .add(production_record("A", "031524101530", 4, 1));
    f.add(production_record("USERDELETED", "031524101530", 4, 1))
        .add(production_record("B", "031524101530", 4, 1));
    Record odd;
    odd.kind = 0;
    odd.name = "#ODD";
    odd.points = 4;
    f.add(odd, 2);
    StatInput& in = open(f.str());
    // Five records give four names, because B occurs twice and keeps its first place.
    ASSERT_EQ(list_stat_types(in), 4);
    EXPECT_EQ(g_utility.stat_type_list[0], "B           ");
    EXPECT_EQ(g_utility.stat_type_list[2], "USERDELETED ");
    // A leading # is listed as !, and names are padded to 12 characters.
    EXPECT_EQ(g_utility.stat_type_list[3], "!ODD        ");

    struct Limit {
        int kind, types, listed;
    } limits[] = {{32, 600, 512}, {0, 200, 129}};
    // All the names differ, so the result shows the list's limit and not the number of types: 600
    // types stop at 512 for kind 32, and 200 stop at 129 for kind 0.
    for (const Limit& l : limits) {
        FileBuilder many;
        for (int i = 0; i < l.types; ++i) {
            Record r;
            r.kind = l.kind;
            r.name = "T" + std::to_string(i);
            r.points = 1;
            many.add(r);
        }
        StatInput& in2 = open(many.str());
        EXPECT_EQ(list_stat_types(in2), l.listed);
    }
}

// The list tells its percentage as it grows and keeps what it found when
// told to stop.
TEST_F(ReaderTest, TheTypeListTellsHowFarItIsAndStopsWhenAsked) {
    FileBuilder f;
    for (int i = 0; i < 40; ++i)
        f.add(production_record(i < 20 ? "FIRST" : "SECOND", "031524101530", 4, 1));
    StatInput& in = open(f.str());
    std::vector<int> told;
    // The comma expression stores the percentage and then returns true, which tells the listing to
    // go on.
    EXPECT_EQ(list_stat_types(in, [&told](int p) { return told.push_back(p), true; }), 2);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // Being sorted and having no equal neighbours together mean that the percentages strictly
    // rise, so none is told twice.
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end());
    // Returning false from 40 percent on stops the listing. The records are equally long and
    // SECOND starts halfway, at about 50 percent, so only FIRST has been listed by then.
    EXPECT_EQ(list_stat_types(in, [](int p) { return p < 40; }), 1);
    EXPECT_EQ(g_utility.stat_type_list, std::vector<std::string>{"FIRST       "});
}

TEST_F(ReaderTest, NoTypeRecordOrNoFile) {
    FileBuilder f;
    f.add(production_record("OTHER", "031524101530", 4, 1));
    StatInput& in = open(f.str());
    EXPECT_EQ(find_first(in), -1);
    // A StatInput that was never opened must end both scans with their ordinary results, -1 for
    // the first and 1 for the step.
    StatInput closed;
    EXPECT_EQ(find_first(closed), -1);
    EXPECT_EQ(step(closed), 1);
}

}  // namespace
}  // namespace utility_test
