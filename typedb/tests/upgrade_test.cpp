/*
 * Writes tables in older field layouts to disk, runs the program's own prepare or open step on
 * them, and reads the outcome back. The old table is made through a RawTable that goes out of
 * scope before the step runs; a second RawTable then opens the result by name. A successful
 * upgrade builds the new table under a _NEW name, carries over the records not marked deleted,
 * fills the added fields with defaults and keeps the replaced table as _OLD. The failure tests
 * compare the table's bytes before and after, and expect one message box and no _NEW file left
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "platform/sys/paths.h"
#include "table_fixture.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/log_tables.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"

namespace {

// The current field list without some fields, and with some widths changed.
std::vector<dbase::FieldInfo> old_layout(std::span<const FieldDef> fields,
                                         std::set<std::string> drop,
                                         std::map<std::string, int> widths = {}) {
    std::vector<dbase::FieldInfo> out;
    for (const FieldDef& f : fields) {
        std::string name = f.name;
        // The drop set and the width map are looked up by the upper-case name, so their entries
        // must be written in upper case; a lower-case entry would match nothing and leave the
        // layout current.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (drop.count(name)) continue;
        int width = widths.count(name) ? widths[name] : f.length;
        out.push_back({name, f.type, width, f.decimals});
    }
    return out;
}

// The table name in an index file's header (16 bytes from byte 4).
std::string index_header_name(const std::string& mdx) {
    const std::string bytes = sys::read_all(mdx).value_or("");
    // A missing file reads as an empty string here and gives an empty name, as does one shorter
    // than the 4 + 16 bytes needed.
    if (bytes.size() < 20) return {};
    const std::string field = bytes.substr(4, 16);
    // The name ends at the first zero byte. Without one, find returns npos and the whole 16 bytes
    // are the name.
    return field.substr(0, field.find('\0'));
}

// One table's upgrade: dropped and widths shape the old layout, prepare is the step under test,
// and the expected values are checked on both records that survive. The stem begins the names of
// the work file and the kept copy, such as V7S_NEW and V7S_OLD for V7SETUP.
struct UpgradeCase {
    const char* table;
    const char* stem;
    std::span<const FieldDef> (*fields)();
    std::set<std::string> dropped;
    std::map<std::string, int> widths;
    std::int16_t (*prepare)();
    // The record values written into the old table, and what the new one holds.
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<std::pair<std::string, std::string>> expected;
    const char* key;  // of the records: key + record number
};

class UpgradeTest : public TablesTest {
  protected:
    // Three records, the second marked deleted.
    void build_old(const UpgradeCase& c) {
        RawTable raw(ref(c.table), old_layout(c.fields(), c.dropped, c.widths));
        ASSERT_NE(raw.table, nullptr);
        for (int n = 1; n <= 3; ++n) {
            // A copy, since each record adds a TYPE of its own: with the key SETUP they are
            // SETUP1, SETUP2 and SETUP3, which later tells which of them were carried over.
            auto values = c.stored;
            values.push_back({"TYPE", std::string(c.key) + std::to_string(n)});
            raw.add(values);
        }
        raw.table->go(2);
        // Deleting only marks the record. It still counts in the old table, which is why the kept
        // copy has three records and the rebuilt one two.
        raw.table->delete_record();
        raw.table->flush();
    }
};

}  // namespace

// Each case leaves out fields that the current layout has and gives the values the upgrade must
// supply. Most are fixed, but OUT_LEVEL2 is worked out from the old OUT_LEVEL: 95 becomes 950.
// HELP_FILE is also stored narrower than it is now, so its text has to survive a change of width.
TEST_F(UpgradeTest, OldLayoutsAreRebuiltWithEveryLiveRecord) {
    const std::vector<UpgradeCase> cases = {
        {"V7SETUP",
         "V7S",
         setup_fields,
         {"OUT_MUTE", "OUT_LEVEL2", "PULS_START", "FAVE_REF"},
         {{"HELP_FILE", 80}},
         prepare_setup_table,
         {{"OUT_LEVEL", "95"},
          {"POINT", "700"},
          {"HELP_FILE", "C:\\HELP\\A B.HTM"},
          {"A_MUX", "4"}},
         {{"OUT_LEVEL2", "950"},
          {"OUT_MUTE", "0"},
          {"PULS_START", "-1"},
          {"FAVE_REF", "-1"},
          {"POINT", "700"},
          {"HELP_FILE", "C:\\HELP\\A B.HTM"},
          {"A_MUX", "4"}},
         "SETUP"},
        {"V7F_AVE",
         "V7F",
         fave_fields,
         {"TOL_15", "TOL_16", "TOL_17", "TOL_18", "TOL_19", "TOL_20", "TOL_21", "TOL_22", "TOL_23",
          "TOL_24", "TOL_25", "TOL_26", "TOL_27", "TOL_28", "TOL_29", "TOL_30"},
         {},
         open_or_create_fave_table,
         {{"TOL_1", "2100"}, {"TOL_14", "1900"}},
         {{"TOL_1", "2100"}, {"TOL_14", "1900"}, {"TOL_15", "-1"}, {"TOL_30", "-1"}},
         "FAVE"},
        {"V7S_AVE",
         "V7SA",
         s_ave_fields,
         {"SLP_START", "SLP_END", "SLP_HZPTS", "SLP_SPAN", "SLP_UPPER", "SLP_LOWER"},
         {},
         open_or_create_s_ave_table,
         {{"AVE_1B", "1"}, {"UPPER_3", "1234567"}},
         {{"AVE_1B", "1"}, {"UPPER_3", "1234567"}, {"SLP_END", "0"}},
         "SAVE"},
        {"PH_SETUP",
         "PHS",
         ph_setup_fields,
         {"WAKEUP", "R23_ON", "R23_CH", "N_IN", "R_HIGH"},
         {},
         prepare_ph_setup_table,
         {{"P_DELAY", "120"}},
         {{"P_DELAY", "120"}, {"N_IN", "22"}, {"R23_ON", "0"}, {"R_HIGH", "0"}, {"WAKEUP", "0"}},
         "PHASE"},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.table);
        build_old(c);
        // Left by an interrupted upgrade and by an earlier one.
        ASSERT_TRUE(sys::write_all(ref(std::string(c.stem) + "_NEW.DBF"), "half a table"));
        // Both leftovers must give way: the half-written _NEW file must not stop the rebuild or
        // end up as the table, and the earlier _OLD copy is replaced by the table upgraded now.
        ASSERT_TRUE(sys::write_all(ref(std::string(c.stem) + "_OLD.DBF"), "an older table"));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);  // PH_SETUP or SETUP never asks here
        EXPECT_EQ(c.prepare(), 0);
        EXPECT_TRUE(boxes.shown().empty());

        RawTable now(ref(c.table));
        ASSERT_NE(now.table, nullptr);
        EXPECT_EQ(now.table->field_count(), static_cast<int>(c.fields().size()));
        EXPECT_EQ(now.table->record_count(), 2);  // the deleted record stays deleted
        for (long n : {1L, 2L}) {
            now.table->go(n);
            // The copy closes the gap of the deleted record, so the new record 1 is the old 1 and
            // the new record 2 is the old 3. The cut to the key and one digit drops the blanks
            // that pad the field.
            EXPECT_EQ(now.table->field("TYPE")->text().substr(0, std::strlen(c.key) + 1),
                      std::string(c.key) + (n == 1 ? "1" : "3"));
            for (const auto& [name, value] : c.expected) {
                dbase::Field* f = now.table->field(name);
                ASSERT_NE(f, nullptr) << name;
                // Text is compared only as far as the expected value goes, because the field is
                // padded with blanks. Numbers are compared as values, so their alignment in the
                // field does not matter.
                if (f->type() == 'C')
                    EXPECT_EQ(f->text().substr(0, value.size()), value) << name;
                else
                    EXPECT_EQ(f->to_long(), std::stol(value)) << name;
            }
        }
        // The index has to carry the table's final name. Building under the _NEW name and only
        // renaming the files would leave the work name in this header.
        EXPECT_EQ(index_header_name(ref(std::string(c.table) + ".MDX")), c.table);
        RawTable old(ref(std::string(c.stem) + "_OLD"));
        ASSERT_NE(old.table, nullptr);
        // Three records, the deleted one included, show that this is the table just replaced and
        // not the text written there before the upgrade.
        EXPECT_EQ(old.table->record_count(), 3);
        EXPECT_FALSE(sys::file_exists(ref(std::string(c.stem) + "_NEW.DBF")));

        // The rebuilt table passes the test: nothing more happens.
        sys::remove_file(ref(std::string(c.stem) + "_OLD.DBF"));
        // The _OLD copy was removed first, so a second rebuild would betray itself by making that
        // file again.
        EXPECT_EQ(c.prepare(), 0);
        EXPECT_FALSE(sys::file_exists(ref(std::string(c.stem) + "_OLD.DBF")));
    }
}

// A value of its own for every field of every record, fitting the field.
std::string sample_value(const dbase::FieldInfo& f, int field, int record) {
    if (f.type == 'C')
        return ("R" + std::to_string(record) + "F" + std::to_string(field) + " x")
            .substr(0, f.width);
    // One position is left for a minus sign, and no value has more than six digits: a width of 4
    // gives a limit of 1000. A width of 1 would give a limit of 1 and so nothing but zeros, which
    // is why the next line takes 10 for it.
    long limit = 1;
    for (int i = 0; i < std::min(f.width - 1, 6); ++i) limit *= 10;
    // Field 5 of record 2 at width 4 gives 185 + 22 = 207. Field 6 gives 222 + 22 = 244, stored as
    // -244 because 6 divides by three. One-digit fields never get a sign, as it would not fit.
    const long v = (field * 37L + record * 11L) % (f.width == 1 ? 10 : limit);
    return std::to_string(f.width > 1 && field % 3 == 0 ? -v : v);
}

// Unlike the test of single fields above, this one fills the whole old layout with sample values
// and checks every field of the rebuilt table, whether carried over or added. The order of the
// cases matters: V7SETUP comes before PH_SETUP, whose expected B_ENDPT is worked out from the
// points gathered in the V7SETUP pass.
TEST_F(UpgradeTest, OldestLayoutsKeepEveryValueAndGetEveryDefault) {
    struct Case {
        const char* table;
        std::span<const FieldDef> (*fields)();
        std::set<std::string> dropped;
        std::int16_t (*prepare)();
        // The value of a dropped field, as read back.
        std::map<std::string, std::string> defaults;
        // Compared as text in a field of type C, where "0" would mean a zero followed by blanks.
        // The path fields therefore have blank entries of their own in defaults.
        std::string fallback;  // of every other dropped field
    };
    std::set<std::string> setup_newer = {
        "PULS_START", "PULS_END",   "IO_8_15",    "FAVE_START", "FAVE_END",   "FAVE_REF",
        "F2_GAIN",    "F4_GAIN",    "HELP_FILE",  "Q_HIGH",     "Q_LOW",      "Q_TYPE",
        "Q_RE",       "F_HIGH",     "F_LOW",      "MOVE_CUR_A", "MOVE_CUR_B", "MOVE_CUR_C",
        "MOVE_CUR_D", "SAVE",       "DAT_PATH",   "AVE_HIGH",   "OUT_LEVEL2", "PULS_POS",
        "SWEEP_REV",  "D_SMOOTHC2", "R_SMOOTHC2", "F3_GAIN",    "F3_DISP",    "EBP_HIGH",
        "EBP_LOW",    "EBP_TYPE",   "CUR_GAIN",   "STAT_PATH",  "SWEEPSLOW",  "P_DELAY",
        "S_DELAY",    "OUT_MUTE",   "AVE_LOW"};
    std::set<std::string> ph_newer;
    // The index counts from 0, so the first 30 fields form the old layout and the rest are newer.
    // The names are put in upper case because old_layout compares them that way.
    for (int i = 30; i < PH_SETUP_FIELD_COUNT; ++i) {
        std::string name = ph_setup_fields()[i].name;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ph_newer.insert(name);
    }
    std::set<std::string> tol_newer;
    for (int i = 15; i <= 30; ++i) tol_newer.insert("TOL_" + std::to_string(i));
    const std::string blank254(254, ' ');
    const std::vector<Case> cases = {
        {"V7SETUP",
         setup_fields,
         setup_newer,
         prepare_setup_table,
         {{"PULS_START", "-1"},
          {"PULS_END", "-1"},
          {"FAVE_START", "-1"},
          {"FAVE_END", "-1"},
          {"FAVE_REF", "-1"},
          {"HELP_FILE", blank254},
          {"DAT_PATH", blank254},
          {"STAT_PATH", blank254}},
         "0"},
        {"V7F_AVE", fave_fields, tol_newer, open_or_create_fave_table, {}, "-1"},
        {"V7S_AVE",
         s_ave_fields,
         {"SLP_START", "SLP_END", "SLP_HZPTS", "SLP_SPAN", "SLP_UPPER", "SLP_LOWER"},
         open_or_create_s_ave_table,
         {},
         "0"},
        // R23_ON and R23_CH get -1, which a one-digit field reads back as 0.
        {"PH_SETUP",
         ph_setup_fields,
         ph_newer,
         prepare_ph_setup_table,
         {{"N_CH", "1"},
          {"N_IN", "22"},
          {"N_GAIN", "4"},
          {"B_CH", "1"},
          {"H_IN", "1"},
          {"H_CH", "1"},
          {"R_START", "-1"},
          {"R_END", "-1"}},
         "0"},
    };
    // The type loaded, whose points no copy takes: B_ENDPT is the last point
    // of each record's own type in V7SETUP.
    g_typedb.loaded.setup.POINT[0] = 250;
    // Points of each type, keyed by its TYPE text. The PH_SETUP pass finds its types here because
    // sample_value gives the same text for the same field position and record number, so TYPE has
    // to stand at the same place in both layouts.
    std::map<std::string, long> own_points;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::vector<dbase::FieldInfo> old_fields = old_layout(c.fields(), c.dropped);
        std::vector<std::vector<std::pair<std::string, std::string>>> records;
        {
            RawTable raw(ref(c.table), old_fields);
            ASSERT_NE(raw.table, nullptr);
            for (int n = 1; n <= 3; ++n) {
                std::vector<std::pair<std::string, std::string>> values;
                for (std::size_t i = 0; i < old_fields.size(); ++i) {
                    values.push_back(
                        {old_fields[i].name, sample_value(old_fields[i], static_cast<int>(i), n)});
                }
                raw.add(values);
                records.push_back(values);
            }
            raw.table->go(2);
            raw.table->delete_record();
            raw.table->flush();
        }
        EXPECT_EQ(c.prepare(), 0);

        RawTable now(ref(c.table));
        ASSERT_NE(now.table, nullptr);
        ASSERT_EQ(now.table->record_count(), 2);
        for (long n : {1L, 2L}) {
            now.table->go(n);
            // Record 2 was deleted, so the new record 2 is compared with the third set of values,
            // at index 2.
            const auto& stored = records[n == 1 ? 0 : 2];
            std::map<std::string, std::string> was(stored.begin(), stored.end());
            if (std::string(c.table) == "V7SETUP")
                own_points[was.at("TYPE")] = std::clamp(std::stol(was.at("POINT")), 10L, 500L);
            // Fields count from 1 here, unlike the vectors above. A value from the old record
            // comes first, then the field's own default, then the fallback.
            for (int i = 1; i <= now.table->field_count(); ++i) {
                const dbase::Field* f = now.table->field(i);
                if (f->name() == "OUT_LEVEL2") continue;  // below
                const auto it = was.find(f->name());
                std::string expected =
                    it != was.end()
                        ? it->second
                        : (c.defaults.count(f->name()) ? c.defaults.at(f->name()) : c.fallback);
                // Points count from 0, so the last one is the number of points less one. Sample
                // points are held to 10 to 500 first: a stored -244 counts as 10 and gives 9. The
                // loaded type's 250 points would give 249, the mistake this looks for.
                if (std::string(c.table) == "PH_SETUP" && f->name() == "B_ENDPT")
                    expected = std::to_string(own_points.at(was.at("TYPE")) - 1);
                if (f->type() == 'C') {
                    // The whole width is compared here, so stray characters after the value would
                    // show. The expected text must not be longer than the field, or the count of
                    // blanks would wrap round.
                    EXPECT_EQ(f->text(), expected + std::string(f->width() - expected.size(), ' '))
                        << f->name();
                } else {
                    EXPECT_EQ(f->to_long(), std::stol(expected)) << f->name();
                }
            }
            // A layout without OUT_LEVEL2 takes the older unit's value times ten.
            if (std::string(c.table) == "V7SETUP") {
                EXPECT_EQ(now.table->field("OUT_LEVEL2")->to_long(),
                          10 * std::stol(was.at("OUT_LEVEL")));
            }
        }
    }
}

TEST_F(UpgradeTest, CurveTablesWithoutTheLastFiveFields) {
    using Case = std::tuple<const char*, const char*, std::int16_t (*)()>;
    for (auto [table, stem, prepare] : {Case{"V7CURVE", "V7C", prepare_curve_table},
                                        Case{"PH_CURVE", "PHC", prepare_ph_curve_table}}) {
        SCOPED_TRACE(table);
        // TYPE holds a two-character tag and a name of 12. The old layout ends at DATA5; V7CURVE
        // has two more fields between TYPE and the data, which PH_CURVE lacks.
        std::vector<dbase::FieldInfo> fields = {{"TYPE", 'C', 14, 0}};
        if (std::string(table) == "V7CURVE")
            fields.insert(fields.end(), {{"LIN_LOG", 'N', 1, 0}, {"MAX", 'N', 4, 0}});
        for (int i = 1; i <= 5; ++i) fields.push_back({"DATA" + std::to_string(i), 'C', 200, 0});
        {
            RawTable raw(ref(table), fields);
            raw.add({{"TYPE", "uaOLDCURVE"}, {"DATA1", "12  7   "}, {"DATA5", "4095"}});
        }
        EXPECT_EQ(prepare(), 0);
        RawTable now(ref(table));
        ASSERT_NE(now.table, nullptr);
        ASSERT_NE(now.table->field("DATA10"), nullptr);
        now.table->go(1);
        EXPECT_EQ(now.table->field("DATA1")->text().substr(0, 8), "12  7   ");
        EXPECT_EQ(now.table->field("DATA5")->text().substr(0, 4), "4095");
        // DATA5 is the last field with old contents and DATA6 the first one added, so the two
        // checks together show that nothing was shifted across that border.
        EXPECT_EQ(now.table->field("DATA6")->text(), std::string(200, ' '));
        EXPECT_TRUE(sys::file_exists(ref(std::string(stem) + "_OLD.DBF")));
        EXPECT_EQ(index_header_name(ref(std::string(table) + ".MDX")), table);
    }
}

// The upgrade is made to fail once in the copying and once in the replacing. Both times the old
// table must remain byte for byte, still open with its three records, and the user is told once.
TEST_F(UpgradeTest, FailureLeavesTheOldTableAsItWas) {
    for (const char* step : {"copy", "replace"}) {
        SCOPED_TRACE(step);
        {
            RawTable raw(ref("V7F_AVE"), old_layout(fave_fields(), {"TOL_15"}));
            for (int n = 1; n <= 3; ++n)
                raw.add({{"TYPE", "T" + std::to_string(n)}, {"TOL_1", "2000"}});
        }
        const auto before = sys::read_all(ref("V7F_AVE.DBF"));
        // The fault hook is a lambda without captures and can reach only static variables. Their
        // initial values would be set just once, so both are assigned again in each round.
        static const char* failing;
        static int copies;
        failing = step;
        copies = 0;
        set_rebuild_fault([](const char* s) {
            if (std::string(s) != failing) return false;
            // True makes the step fail. The copy step fails the second time it is reached, when
            // part of the work is done; the replace step fails at once.
            return std::string(s) != "copy" || ++copies == 2;
        });
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        // The result is 0 although the upgrade failed: the table is still opened, in its old
        // layout.
        EXPECT_EQ(open_or_create_fave_table(), 0);
        set_rebuild_fault(nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find("V7F_AVE.DBF"), std::string::npos);
        EXPECT_EQ(sys::read_all(ref("V7F_AVE.DBF")), before);
        EXPECT_FALSE(sys::file_exists(ref("V7F_NEW.DBF")));
        EXPECT_FALSE(sys::file_exists(ref("V7F_NEW.MDX")));
        RawTable still(ref("V7F_AVE"));
        ASSERT_NE(still.table, nullptr);
        EXPECT_EQ(still.table->record_count(), 3);
        // The table is closed before its files are removed, and the removal lets the next round
        // build its old table with no leftovers of this one.
        still.context.close_all();
        for (const char* f : {"V7F_AVE.DBF", "V7F_AVE.MDX", "V7F_OLD.DBF", "V7F_OLD.MDX"})
            sys::remove_file(ref(f));
    }
}

// The copy kept of the table before its upgrade is written whole beside the
// copy of an earlier upgrade: when it cannot be, that one stays as it was,
// and so does the table.
TEST_F(UpgradeTest, ACopyOfTheOldTableThatCannotBeWrittenLeavesTheEarlierCopy) {
    {
        RawTable raw(ref("V7F_AVE"), old_layout(fave_fields(), {"TOL_15"}));
        raw.add({{"TYPE", "T1"}, {"TOL_1", "2000"}});
    }
    const auto before = sys::read_all(ref("V7F_AVE.DBF"));
    ASSERT_TRUE(sys::write_all(ref("V7F_OLD.DBF"), "an older table"));
    ASSERT_TRUE(sys::make_dirs(ref("V7F_OLD.DBF.$$$")));  // no work file can be made there
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(open_or_create_fave_table(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("V7F_AVE.DBF"), std::string::npos);
    // The earlier copy must not be given up before the new one is complete, so its text is still
    // the one written above.
    EXPECT_EQ(sys::read_all(ref("V7F_OLD.DBF")), "an older table");
    EXPECT_EQ(sys::read_all(ref("V7F_AVE.DBF")), before);
    EXPECT_FALSE(sys::file_exists(ref("V7F_NEW.DBF")));
}

TEST_F(UpgradeTest, ReadFailureMidwayLeavesTheOldTable) {
    long width = 0;
    {
        RawTable raw(ref("V7F_AVE"), old_layout(fave_fields(), {"TOL_15"}));
        for (int n = 1; n <= 3; ++n)
            raw.add({{"TYPE", "T" + std::to_string(n)}, {"TOL_1", "2000"}});
        width = raw.table->record_width();
    }
    // The table is opened while it is whole and its file shortened afterwards, so the failure
    // comes in the middle of the copy and not at the opening.
    ASSERT_EQ(open_fave_table(), 0);
    // Records 2 and 3 can no longer be read: the copy stops after the first.
    const auto native = sys::to_native(ref("V7F_AVE.DBF"));
    // Two record widths come off the end, which leaves the first of the three records whole.
    std::filesystem::resize_file(native, std::filesystem::file_size(native) - 2 * width);
    const auto before = sys::read_all(ref("V7F_AVE.DBF"));

    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    TableSlot slot = fave_table_info().main;
    // Called directly, as the table is already open. The result is true even though the copy
    // stopped, so it does not tell whether the table was rebuilt; the unchanged bytes below do.
    EXPECT_TRUE(upgrade_table(fave_table_info(), slot, ref_folder()));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("V7F_AVE.DBF"), std::string::npos);
    EXPECT_EQ(sys::read_all(ref("V7F_AVE.DBF")), before);
    EXPECT_FALSE(sys::file_exists(ref("V7F_NEW.DBF")));
}

TEST_F(UpgradeTest, LogCopyIsRebuiltInTheLogFolder) {
    {
        RawTable raw("C:\\HOME\\LOG\\V7SETUP", old_layout(setup_fields(), {"OUT_MUTE"}));
        raw.add({{"TYPE", "BACKUP"}, {"POINT", "250"}});
    }
    // An existing table in the log folder is upgraded in place with its record kept, not replaced
    // by an empty one. The _OLD copy must land beside it and not in the reference folder, where it
    // could take the place of that table's own copy.
    EXPECT_EQ(create_log_setup_table(), 0);
    EXPECT_TRUE(sys::file_exists("C:\\HOME\\LOG\\V7S_OLD.DBF"));
    EXPECT_FALSE(sys::file_exists(ref("V7S_OLD.DBF")));
    RawTable now("C:\\HOME\\LOG\\V7SETUP");
    ASSERT_NE(now.table->field("OUT_MUTE"), nullptr);
    EXPECT_EQ(now.table->record_count(), 1);
    EXPECT_EQ(index_header_name("C:\\HOME\\LOG\\V7SETUP.MDX"), "V7SETUP");
}
