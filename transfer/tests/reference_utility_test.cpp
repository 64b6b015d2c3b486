// The Reference Utility's table work: rename and delete across the eight
// tables with their change-log entries and backups, and the copies to and
// from a media set.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "changelog/backup.h"
#include "changelog/recovery.h"
#include "platform/dbase/file_io.h"
#include "ref_utility_fixture.h"
#include "transfer/reference_utility.h"
#include "transfer/type_values.h"
#include "typedb/table_groups.h"
#include "typedb/text_fields.h"
#include "typedb/type_check.h"

namespace {

const std::string kAlpha = "ALPHA       ";
const std::string kBeta = "BETA        ";

class Rename : public RefUtilityTest {};

TEST_F(Rename, EveryKeyOfTheTypeMovesAndTheEntryComesFirst) {
    store("ALPHA", 1);
    store("OTHER", 2);
    add_record(g_typedb.tables.curve.table, "au" + kAlpha, 9);  // a tolerance curve of that name
    std::vector<std::vector<std::string>> expected;
    for (const NamedTable& t : ref_tables()) {
        std::vector<std::string> k = keys(t.table);
        for (std::string& key : k) {
            const bool curve = key.size() == 14;
            if (key.substr(curve ? 2 : 0) == kAlpha && key.substr(0, 2) != "au")
                key = (curve ? key.substr(0, 2) : "") + kBeta;
        }
        std::sort(k.begin(), k.end());
        expected.push_back(k);
    }
    const auto before = all_records();

    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_TRUE(rename_type_as(g_typedb.loaded, "ALPHA", "BETA"));
    EXPECT_TRUE(boxes.done());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Rename Type");
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want Rename \"ALPHA\" to \"BETA\"");

    const auto tables = ref_tables();
    const auto after = all_records();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].name);
        EXPECT_EQ(keys(tables[i].table), expected[i]);
        // The records keep their values under the new key.
        for (const auto& [key, rest] : before[i]) {
            std::string moved = key;
            if (key.find(kAlpha) != std::string::npos && key.substr(0, 2) != "au")
                moved.replace(key.find(kAlpha), 12, kBeta);
            ASSERT_TRUE(after[i].count(moved)) << moved;
            EXPECT_EQ(after[i].at(moved), rest);
        }
    }
    EXPECT_GE(expected[1].size(), 10u);
    EXPECT_EQ(expected[7].size(), 4u);
    const std::string log = change_log();
    EXPECT_NE(log.find("Old Type  rename from:ALPHA       \r\n"
                       "                   to:BETA        \r\n"),
              std::string::npos)
        << log;
}

TEST_F(Rename, RefusalsChangeNothing) {
    store("ALPHA", 1);
    store("BETA", 2);
    struct Case {
        const char* from;
        const char* to;
        const char* message;  // nullptr: the question, answered No
    };
    const Case cases[] = {
        {"GAMMA", "DELTA", "Old Type not found"},
        {"ALPHA", "BETA", "New Type already present"},
        {"ALPHA", "..\\X", "Not valid name"},
        {"ALPHA", "A.B", "Not valid name"},
        {"ALPHA", "DELTA", nullptr},
    };
    const auto before = all_records();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        BoxScript boxes;
        boxes.answer(c.message ? BoxAnswer::Ok : BoxAnswer::No);
        EXPECT_FALSE(rename_type_as(g_typedb.loaded, c.from, c.to));
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.shown().size(), 1u);
        if (c.message) {
            EXPECT_EQ(boxes.shown()[0].text, c.message);
        }
        EXPECT_EQ(all_records(), before);
    }
    BoxScript silent;
    EXPECT_FALSE(rename_type_as(g_typedb.loaded, "ALPHA", "\n"));
    EXPECT_FALSE(rename_type_as(g_typedb.loaded, "", "DELTA"));
    EXPECT_TRUE(silent.shown().empty());
    EXPECT_EQ(change_log(), "");
}

class Delete : public RefUtilityTest {};

TEST_F(Delete, StarTakesEverythingSaysSoAndBacksUpEveryName) {
    store("ALPHA", 1);
    store("BETA", 2);
    store("DEFAULT1", 3);
    add_record(g_typedb.tables.curve.table, "au" + std::string("TOLX        "), 4);
    add_record(g_typedb.tables.curve.table, "al" + std::string("TOLX        "), 5);
    add_record(g_typedb.tables.curve.table, "xp" + std::string("DEMO0       "), 6);
    add_record(g_typedb.tables.ph_curve.table, "pu" + std::string("ORPHAN      "), 7);

    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    EXPECT_EQ(delete_types_matching(g_typedb.loaded, "*"), 6);
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Delete Type");
    EXPECT_EQ(boxes.shown()[0].text,
              "\n\nDo you to Delete \"*\"\n\nThis also deletes 1 DEFAULT type(s) and 3 "
              "tolerance or demonstration curve(s).");
    for (const NamedTable& t : ref_tables()) EXPECT_TRUE(keys(t.table).empty()) << t.name;

    // One entry and one backup, under a stamp of its own, for every name.
    const std::string log = change_log();
    EXPECT_EQ(count_of(log, "Current Type Deleted"), 6);
    ASSERT_TRUE(changelog::open_log_copies());
    const auto log_setups = keys(g_typedb.tables.log_setup.table);
    EXPECT_EQ(log_setups.size(), 3u);
    std::vector<std::string> stamps;
    for (const std::string& k : keys(g_typedb.tables.log_curve.table))
        stamps.push_back(k.substr(2));
    const auto curves = keys(g_typedb.tables.log_curve.table);
    EXPECT_EQ(std::count_if(curves.begin(), curves.end(),
                            [](const std::string& k) { return k.rfind("au", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(curves.begin(), curves.end(),
                            [](const std::string& k) { return k.rfind("xp", 0) == 0; }),
              1);
    const auto ph = keys(g_typedb.tables.log_ph_curve.table);
    EXPECT_EQ(std::count_if(ph.begin(), ph.end(),
                            [](const std::string& k) { return k.rfind("pu", 0) == 0; }),
              4);
    std::vector<std::string> unique = log_setups;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique.size(), log_setups.size());
    changelog::close_log_copies();
}

TEST_F(Delete, PatternTakesOnlyItsNamesAndNoCancelsEverything) {
    store("AB1", 1);
    store("AB12", 2);
    store("AB", 3);
    const auto before = all_records();
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        EXPECT_EQ(delete_types_matching(g_typedb.loaded, "AB?"), 0);
        EXPECT_EQ(boxes.shown().at(0).text, "\n\nDo you to Delete \"AB?\"");
        EXPECT_EQ(all_records(), before);
    }
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(delete_types_matching(g_typedb.loaded, "\r"), 0);
        EXPECT_EQ(boxes.shown().at(0).text, "Not valid name");
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    EXPECT_EQ(delete_types_matching(g_typedb.loaded, "AB?"), 1);
    for (const NamedTable& t : ref_tables()) {
        for (const std::string& k : keys(t.table))
            EXPECT_EQ(k.find("AB1         "), std::string::npos) << t.name;
    }
    EXPECT_EQ(keys(g_typedb.tables.setup.table),
              (std::vector<std::string>{"AB          ", "AB12        "}));
    EXPECT_EQ(keys(g_adaptive.ai_curve_table).size(), 4u);
}

// The default types the mode's end writes follow the types the utility
// changes: a renamed default is named by its new name, a deleted one by
// none; a rename or a delete the operator declines leaves them alone.
TEST_F(Delete, TheDefaultTypesFollowARenameAndForgetADeletedType) {
    store("ALPHA", 1);
    store("OTHER", 2);
    for (int s : {0, 2}) copy_text(g_typedb.default_type_name[s], NAME_SIZE, "ALPHA");
    copy_text(g_typedb.default_type_name[1], NAME_SIZE, "OTHER");
    auto defaults = [] {
        return std::vector<std::string>(std::begin(g_typedb.default_type_name),
                                        std::end(g_typedb.default_type_name));
    };
    const struct Step {
        const char* what;
        std::function<bool()> change;
        BoxAnswer answer;
        std::vector<std::string> after;
    } steps[] = {
        {"a rename declined",
         [] { return rename_type_as(g_typedb.loaded, "ALPHA", "BETA"); },
         BoxAnswer::No,
         {"ALPHA", "OTHER", "ALPHA"}},
        {"a rename",
         [] { return rename_type_as(g_typedb.loaded, "ALPHA", "BETA"); },
         BoxAnswer::Yes,
         {"BETA", "OTHER", "BETA"}},
        {"a delete declined",
         [] { return delete_types_matching(g_typedb.loaded, "B*") == 1; },
         BoxAnswer::No,
         {"BETA", "OTHER", "BETA"}},
        {"a delete",
         [] { return delete_types_matching(g_typedb.loaded, "B*") == 1; },
         BoxAnswer::Yes,
         {"", "OTHER", ""}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        BoxScript boxes;
        boxes.answer(step.answer);
        EXPECT_EQ(step.change(), step.answer == BoxAnswer::Yes);
        EXPECT_EQ(defaults(), step.after);
    }
}

// A backup that fails keeps its type; what failed it keeps the types after
// it too, and one box says it once, naming them.
TEST_F(Delete, ATypeWhoseBackupFailsKeepsItsRecords) {
    store("ALPHA", 1);
    store("BETA", 2);
    const auto before = all_records();
    ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7SETUP.DBF", "not a table"));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    for (int i = 0; i < 8; ++i) boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(delete_types_matching(g_typedb.loaded, "*"), 0);
    EXPECT_EQ(all_records(), before);
    std::vector<std::string> errors;
    for (const auto& box : boxes.shown())
        if (box.kind == BoxKind::Error) errors.push_back(box.text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("Type ALPHA was not deleted: it is as it was before.\nIts backup "
                              "into the LOG tables failed.\n",
                              0),
              0u)
        << errors[0];
    EXPECT_TRUE(errors[0].ends_with("\nNothing of BETA was deleted either.\nThe program goes on."))
        << errors[0];
    EXPECT_EQ(count_of(change_log(), "Current Type Deleted"), 0);
}

// Media sets: the set written from the reference tables and read back.
class MediaCopy : public RefUtilityTest {
  protected:
    void SetUp() override {
        RefUtilityTest::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
    }
    void TearDown() override {
        dbase::detail::stop_writes_after(-1);
        dbase::detail::skip_flushes(false);
        RefUtilityTest::TearDown();
    }
    // Removes every record of the eight reference tables.
    static void empty_reference_tables() {
        for (const NamedTable& t : ref_tables()) {
            for (long r = 1; r <= t.table->record_count(); ++r) {
                ASSERT_EQ(t.table->go(r), dbase::Code::ok);
                t.table->delete_record();
            }
            ASSERT_FALSE(dbase::failed(t.table->pack()));
            ASSERT_TRUE(keys(t.table).empty());
        }
    }
    // Copies every type of the set; the texts of the boxes shown.
    std::vector<std::string> copy_all() const {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_TRUE(open_media_set(base));
        EXPECT_EQ(copy_types_from_media(g_typedb.loaded, "*", base, nullptr), 0);
        close_media_set();
        return box_texts(boxes);
    }
    // A field of the type's record in one table of the set, as stored
    // characters.
    void poke_set(MediaKind kind, const std::string& name, const char* field,
                  const char* stored) const {
        poke_key(kind, padded_type_name(name), field, [&](std::string) { return stored; });
    }
    // The characters of a field of the record of the key, changed.
    void poke_key(MediaKind kind, const std::string& key, const char* field,
                  const std::function<std::string(std::string)>& change) const {
        poke_media_record(base, kind, key, field, change);
    }
    const std::string base = "C:\\SETS\\LINE1";
};

// A reader of .DBF files of its own: the header, the field descriptors and
// the live records as stored, every field's characters.
std::vector<std::vector<std::string>> read_dbf(const std::string& path) {
    const std::string bytes = sys::read_all(path).value_or("");
    std::vector<std::vector<std::string>> rows;
    if (bytes.size() < 32) return rows;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16;
    const std::size_t header = u16(8);
    const std::size_t length = u16(10);
    std::vector<std::size_t> widths;
    for (std::size_t at = 32; at + 32 <= header && bytes[at] != '\r'; at += 32)
        widths.push_back(static_cast<unsigned char>(bytes[at + 16]));
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t start = header + r * length;
        if (start + length > bytes.size() || bytes[start] == '*') continue;
        std::vector<std::string> row;
        std::size_t at = start + 1;
        for (std::size_t w : widths) {
            row.push_back(bytes.substr(at, w));
            at += w;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(MediaCopy, OutAndBackIntoAnEmptyDatabaseRecordByRecord) {
    store("ALPHA", 1);
    store("BETA", 2);
    store("DEFAULT1", 3);
    add_record(g_typedb.tables.curve.table, "au" + std::string("TOLX        "), 4);
    const auto stored = all_records();

    std::vector<std::string> notes;
    {
        BoxScript boxes;
        write_media_set("*", base, [&](const std::string& text) { notes.push_back(text); });
        EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    }
    ASSERT_EQ(notes.size(), 16u);
    EXPECT_EQ(notes[0], "\nPlease wait - create C:\\SETS\\LINE1.dbs");
    EXPECT_EQ(notes[15], "\nPlease wait - copying C:\\SETS\\LINE1.dic");

    // What the set holds, read without the engine: every record of the
    // reference tables, field by field.
    const auto tables = ref_tables();
    for (int k = 0; k < MEDIA_KINDS; ++k) {
        const auto kind = static_cast<MediaKind>(k);
        SCOPED_TRACE(media_extension(kind));
        const auto rows = read_dbf(base + media_extension(kind));
        ASSERT_EQ(rows.size(), stored[k].size());
        for (const auto& row : rows) {
            std::string rest;
            for (std::size_t i = 1; i < row.size(); ++i) rest += row[i] + "|";
            ASSERT_TRUE(stored[k].count(row[0])) << row[0];
            EXPECT_EQ(stored[k].at(row[0]), rest);
        }
    }

    empty_reference_tables();
    BoxScript boxes;
    ASSERT_TRUE(open_media_set(base));
    EXPECT_EQ(copy_types_from_media(g_typedb.loaded, "*", base, nullptr), 0);
    close_media_set();
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    auto back = all_records();
    // The tolerance curve of no type stays on the set.
    EXPECT_EQ(back[1].erase("au" + std::string("TOLX        ")), 0u);
    auto expected = stored;
    expected[1].erase("au" + std::string("TOLX        "));
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(back[i], expected[i]) << tables[i].name;
    EXPECT_EQ(count_of(change_log(), "Current Type copy from a *.DBS file"), 3);
}

// A change log that takes no entry keeps every type of the set out: the
// copy stops at the first type, and one box says why and names the types
// after it, not the same words three times.
TEST_F(MediaCopy, ACopyTheChangeLogCannotTakeIsOneBoxNamingEveryTypeNotCopied) {
    store("ALPHA", 1);
    store("BETA", 2);
    store("GAMMA", 3);
    write_media_set("*", base, nullptr);
    empty_reference_tables();
    const auto empty = all_records();
    sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT");
    ASSERT_TRUE(sys::make_dir("C:\\HOME\\LOG\\V7_LOG.TXT"));  // a folder in its place
    BoxScript boxes;
    ASSERT_TRUE(open_media_set(base));
    copy_types_from_media(g_typedb.loaded, "*", base, nullptr);
    close_media_set();
    EXPECT_EQ(box_texts(boxes),
              (std::vector<std::string>{
                  "Type ALPHA was not copied from the media set: it is as it was before.\nThe "
                  "change log LOG\\V7_LOG.TXT cannot be written: C:\\HOME\\LOG\\V7_LOG.TXT\nIs "
                  "a directory\nThe types after it in C:\\SETS\\LINE1.DBS were not copied "
                  "either: BETA, GAMMA.\nThe program goes on."}));
    EXPECT_EQ(all_records(), empty);
}

TEST_F(MediaCopy, OverwriteRenameAndSkipFollowTheAnswers) {
    store("ALPHA", 1);
    store("BETA", 2);
    write_media_set("*", base, nullptr);
    // The stations's own versions differ from the set's.
    store("ALPHA", 7);
    store("BETA", 8);
    const auto own = all_records();

    std::vector<std::string> asked;
    BoxScript boxes;
    ASSERT_TRUE(open_media_set(base));
    copy_types_from_media(g_typedb.loaded, "*", base, [&](char* name) {
        asked.push_back(name);
        if (std::string(name) == kAlpha) return 3;  // overwrite
        std::strcpy(name, "GAMMA       ");          // BETA as a new type
        return 0;
    });
    close_media_set();
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    EXPECT_EQ(asked, (std::vector<std::string>{kAlpha, kBeta}));
    EXPECT_EQ(keys(g_typedb.tables.setup.table),
              (std::vector<std::string>{kAlpha, kBeta, "GAMMA       "}));
    const auto now = all_records();
    EXPECT_NE(now[0].at(kAlpha), own[0].at(kAlpha));
    EXPECT_EQ(now[0].at(kBeta), own[0].at(kBeta));
    EXPECT_NE(now[0].at("GAMMA       ").find("memo 2"), std::string::npos);
    EXPECT_NE(now[0].at(kAlpha).find("memo 1"), std::string::npos);
    // The overwritten type was backed up first.
    ASSERT_TRUE(changelog::open_log_copies());
    bool backed_up = false;
    for (const auto& [key, rest] : records(g_typedb.tables.log_setup.table))
        backed_up = backed_up || rest == own[0].at(kAlpha);
    changelog::close_log_copies();
    EXPECT_TRUE(backed_up);
}

TEST_F(MediaCopy, ASetWithAnotherFieldWidthIsRefusedAndChangesNothing) {
    store("ALPHA", 1);
    write_media_set("*", base, nullptr);
    // The set's V7F_AVE table from a program whose TOL_1 is one wider.
    std::vector<dbase::FieldInfo> fields = field_infos(media_reference_info(MEDIA_DBA).fields);
    fields[1].width += 1;
    ASSERT_EQ(sys::remove_file(base + ".DBA"), 0);
    {
        dbase::Context ctx;
        ctx.settings.auto_open = false;
        ASSERT_NE(ctx.create(base + ".DBA", fields), nullptr);
    }
    empty_reference_tables();
    const auto before = all_records();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_FALSE(open_media_set(base));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The media table C:\\SETS\\LINE1.DBA does not have the record layout of V7F_AVE.\n"
              "Nothing was copied.");
    EXPECT_EQ(media_table(MEDIA_DBS), nullptr);
    EXPECT_EQ(copy_types_from_media(g_typedb.loaded, "*", base, nullptr), 7);
    EXPECT_EQ(all_records(), before);
    EXPECT_EQ(count_of(change_log(), "copy from a *.DBS"), 0);
}

// A reading's temporary indexes are its own work files: gone once the set
// is closed, so that the next start does not take them for a crash's.
TEST_F(MediaCopy, ClosingTheSetRemovesItsTemporaryIndexes) {
    store("ALPHA", 1);
    write_media_set("*", base, nullptr);
    empty_reference_tables();
    BoxScript boxes;
    ASSERT_TRUE(open_media_set(base));
    EXPECT_TRUE(sys::file_exists("TEMP.MDS"));
    EXPECT_EQ(copy_types_from_media(g_typedb.loaded, "*", base, nullptr), 0);
    close_media_set();
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(keys(g_typedb.tables.setup.table), std::vector<std::string>{kAlpha});
    for (int k = 0; k < MEDIA_KINDS; ++k) {
        const std::string index =
            std::string("TEMP") + media_index_extension(static_cast<MediaKind>(k));
        EXPECT_FALSE(sys::file_exists(index)) << index;
    }
}

TEST_F(MediaCopy, ATypeNameThatIsNoNameIsNotCopied) {
    store("ALPHA", 1);
    write_media_set("*", base, nullptr);
    {
        dbase::Context ctx;
        ctx.settings.auto_open = false;
        dbase::Table* dbs = ctx.open(base + ".DBS");
        ASSERT_NE(dbs, nullptr);
        ASSERT_EQ(dbs->go(1), dbase::Code::ok);
        dbs->field("TYPE")->assign("..\\..\\X");
        ASSERT_FALSE(dbase::failed(dbs->flush()));
    }
    empty_reference_tables();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    ASSERT_TRUE(open_media_set(base));
    copy_types_from_media(g_typedb.loaded, "*", base, nullptr);
    close_media_set();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find(": C:\\SETS\\LINE1.DBS: not a valid type name"),
              std::string::npos);
    EXPECT_TRUE(keys(g_typedb.tables.setup.table).empty());
}

// A type that a reader or the type-text import would refuse stays out of the
// copy, judged by the fields' domains on the values as the set stores them;
// the others of the set are copied, and one box lists what was left out and
// why. What the readers mend in a copied type (a start of 3 Hz read as 5, as
// the import stores it) goes to the change log.
TEST_F(MediaCopy, ATypeTheImportWouldRefuseIsLeftOutAndTheRestCopied) {
    for (const char* name : {"ALPHA", "BETA", "DELTA", "EPSILON", "ETA", "GAMMA", "ZETA"})
        store(name, 1);
    write_media_set("*", base, nullptr);
    poke_set(MEDIA_DBS, "ALPHA", "END_FREQ", "10");
    poke_set(MEDIA_DBS, "ETA", "STAT_PATH", "ESCF\\");
    poke_set(MEDIA_DPS, "DELTA", "R_START", "40000");
    poke_set(MEDIA_DBS, "EPSILON", "START_FREQ", "3");
    poke_set(MEDIA_DBS, "GAMMA", "START_FREQ", "40000");
    poke_set(MEDIA_DBS, "GAMMA", "DELAY_TIME", "-5");
    // Above this station's 30000 Hz, inside what a user can enter.
    poke_set(MEDIA_DBS, "ZETA", "END_FREQ", "40000");
    empty_reference_tables();

    const std::vector<std::string> shown = copy_all();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "These types of C:\\SETS\\LINE1.DBS were not copied:\n"
              "ALPHA: C:\\SETS\\LINE1.DBS: \"End frequency:\" 10: the stop frequency is below the "
              "start frequency\n"
              "DELTA: C:\\SETS\\LINE1.DPS: R_START holds 40000, which does not fit its field "
              "(-32768..32767)\n"
              "ETA: C:\\SETS\\LINE1.DBS: STAT_PATH \"ESCF\\\" names no drive\n"
              "GAMMA: C:\\SETS\\LINE1.DBS: START_FREQ holds 40000, which does not fit its field "
              "(-32768..32767) (and 1 more)");
    const std::vector<std::string> copied{kBeta, "EPSILON     ", "ZETA        "};
    EXPECT_EQ(keys(g_typedb.tables.setup.table), copied);
    for (const NamedTable& t : ref_tables()) {
        for (const std::string& key : keys(t.table)) {
            const std::string name = key.size() == 14 ? key.substr(2) : key;
            EXPECT_TRUE(std::find(copied.begin(), copied.end(), name) != copied.end())
                << t.name << " " << key;
        }
    }
    const std::string log = change_log();
    EXPECT_EQ(count_of(log, "Current Type copy from a *.DBS file"), 3);
    EXPECT_EQ(count_of(log,
                       "Type EPSILON copied from a media set: C:\\SETS\\LINE1.DBS: "
                       "START_FREQ 3 is read as 5"),
              1);
    EXPECT_EQ(count_of(log,
                       "Type ZETA copied from a media set: C:\\SETS\\LINE1.DBS: "
                       "END_FREQ 40000 is read as 30000"),
              1);
}

// A point of a curve off the 12-bit scale of the curves, or one that is no
// number, leaves the type out, named with the set's file, the curve, the
// point and what it holds; a point past the type's point count is never read
// and keeps nothing out.
// A curve point is carried as it stands, one off the code scale included; a
// point that is no number leaves its type out.
TEST_F(MediaCopy, ACurvePointThatIsNoNumberLeavesTheTypeOut) {
    for (const char* name : {"ALPHA", "BETA", "DELTA", "GAMMA"}) store(name, 1);
    write_media_set("*", base, nullptr);
    // Point i (from 1) of a curve record of the set.
    auto poke_point = [&](MediaKind kind, const std::string& key, int i, const char* four) {
        poke_key(kind, key, "DATA1", [&](std::string text) {
            text.resize(200, ' ');
            return text.replace(static_cast<std::size_t>(i - 1) * 4, 4, four);
        });
    };
    poke_point(MEDIA_DBC, "ub" + std::string(kAlpha), 3, "9999");
    poke_point(MEDIA_DPC, "pu" + std::string(kBeta), 1, "-5  ");
    poke_point(MEDIA_DBC, "la" + std::string("DELTA       "), 2, "abcd");
    // GAMMA has 10 points.
    poke_point(MEDIA_DBC, "ua" + std::string("GAMMA       "), 11, "9999");
    empty_reference_tables();

    const std::vector<std::string> shown = copy_all();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "These types of C:\\SETS\\LINE1.DBS were not copied:\n"
              "DELTA: C:\\SETS\\LINE1.DBC: la point 2 (DATA1) holds \"abcd\", which is not a "
              "number");
    EXPECT_EQ(keys(g_typedb.tables.setup.table),
              (std::vector<std::string>{kAlpha, kBeta, "GAMMA       "}));
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "ub" + std::string(kAlpha)));
    EXPECT_EQ(g_typedb.tables.curve.table->field("DATA1")->text().substr(8, 4), "9999");
}

// A set without one file of a pair that belongs together (a type's phase
// setup and its phase-family limits, its adaptive setup and its averages)
// copies neither: the box that names the missing file says what is left out
// with it, and every type comes in without either, the rest of it whole.
TEST_F(MediaCopy, ASetWithoutOneFileOfAPairCopiesNeither) {
    struct Case {
        const char* missing;
        const char* box;
        MediaKind left_out[2];
    } cases[] = {
        {".DIC",
         "Missing *.DIC file\nThe set's .DIS file is left out with it: the adaptive limits "
         "(AI_SETUP and AI_CURVE) of no type are copied.",
         {MEDIA_DIS, MEDIA_DIC}},
        {".DPC",
         "Missing *.DPC file\nThe set's .DPS file is left out with it: the phase-family tests "
         "(PH_SETUP and PH_CURVE) of no type are copied.",
         {MEDIA_DPS, MEDIA_DPC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        empty_reference_tables();
        store("ALPHA", 1);
        write_media_set("*", base, nullptr);
        ASSERT_EQ(sys::remove_file(base + c.missing), 0);
        empty_reference_tables();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        ASSERT_TRUE(open_media_set(base));
        EXPECT_EQ(copy_types_from_media(g_typedb.loaded, "*", base, nullptr), 0);
        close_media_set();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.box);
        const auto tables = ref_tables();
        for (int k = 0; k < MEDIA_KINDS; ++k) {
            const auto kind = static_cast<MediaKind>(k);
            const bool left = kind == c.left_out[0] || kind == c.left_out[1];
            EXPECT_EQ(keys(tables[static_cast<std::size_t>(k)].table).empty(), left)
                << tables[static_cast<std::size_t>(k)].name;
        }
    }
}

// A set holds no type that its own load or the copy back would refuse (a
// start above the stop, a folder the load keeps and the copy back refuses
// by the folder rule), so that no copy back loses it: the copy to media
// leaves such a type out with one box naming each and why, and the set's
// types all come back; an average point off the code scale is carried.
TEST_F(MediaCopy, ATypeTheCopyBackWouldRefuseIsNotCopiedToMedia) {
    for (const char* name : {"ALPHA", "BETA", "DELTA", "EPSILON", "ETA", "GAMMA"}) store(name, 1);
    // The character places of point i (from 1) of DATA1 in a reference record.
    auto poke_ref = [](dbase::Table* t, const std::string& key, const char* field, int i,
                       const char* text) {
        ASSERT_TRUE(seek_key(t, key));
        std::string value = t->field(field)->text();
        if (i > 0)
            value.replace(static_cast<std::size_t>(i - 1) * 4, 4, text);
        else
            value = text;
        ASSERT_EQ(t->field(field)->assign(value), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(t->flush()));
    };
    poke_ref(g_typedb.tables.curve.table, "ua" + std::string(kAlpha), "DATA1", 3, "abcd");
    poke_ref(g_adaptive.ai_curve_table, "r0" + std::string(kBeta), "DATA1", 1, "9999");
    poke_ref(g_typedb.tables.setup.table, "DELTA       ", "DELAY_TIME", 0, "5abc");
    poke_ref(g_typedb.tables.setup.table, "EPSILON     ", "START_FREQ", 0, "26000");
    poke_ref(g_typedb.tables.setup.table, "ETA         ", "STAT_PATH", 0, "\\\\srv\\DATA\\");
    ASSERT_EQ(check_reference_type("ETA         ", 0, 0).refusal(), nullptr);
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        write_media_set("*", base, nullptr);
        ASSERT_EQ(box_texts(boxes).size(), 1u);
        EXPECT_EQ(box_texts(boxes)[0],
                  "These types were not copied to C:\\SETS\\LINE1.DBS, the copy from it would "
                  "refuse them:\n"
                  "ALPHA: " +
                      ref("V7CURVE.DBF") +
                      ": ua point 3 (DATA1) holds \"abcd\", which is not a number\n"
                      "DELTA: " +
                      ref("V7SETUP.DBF") +
                      ": DELAY_TIME holds \"5abc\", which is not a number\n"
                      "EPSILON: " +
                      ref("V7SETUP.DBF") +
                      ": \"End frequency:\" 20000: the stop frequency is below the start "
                      "frequency\n"
                      "ETA: " +
                      ref("V7SETUP.DBF") +
                      ": STAT_PATH \"\\\\srv\\DATA\\\" is a network folder, not one on a drive");
    }
    for (int k = 0; k < MEDIA_KINDS; ++k) {
        const auto kind = static_cast<MediaKind>(k);
        for (const auto& row : read_dbf(base + media_extension(kind)))
            EXPECT_TRUE(row[0].find("GAMMA") != std::string::npos ||
                        row[0].find("BETA") != std::string::npos)
                << media_extension(kind) << " " << row[0];
    }
    empty_reference_tables();
    EXPECT_TRUE(copy_all().empty());
    EXPECT_EQ(keys(g_typedb.tables.setup.table), (std::vector<std::string>{kBeta, "GAMMA       "}));
}

// A value a table's own rules would refuse names the record that holds it,
// so that the copy's box can name the file.
TEST_F(MediaCopy, AFieldFaultNamesItsRecord) {
    small_type("ALPHA");
    TypeSetup& t = g_typedb.loaded.setup;
    t.DELAY_TIME[0] = -5;
    t.N_IN[0][0] = 100;
    t.ai_count_x[0][0] = 100000000;
    std::vector<std::pair<MediaKind, std::string>> found;
    for (const FieldFault& f : type_field_faults(g_typedb.loaded))
        found.emplace_back(f.record, f.what);
    EXPECT_EQ(found, (std::vector<std::pair<MediaKind, std::string>>{
                         {MEDIA_DBS, "DELAY_TIME holds -5, below 0"},
                         {MEDIA_DPS, "N_IN holds 100, which does not fit its field (-9..99)"},
                         {MEDIA_DIS, "AI_NX0 holds 100000000, outside 0..99999999"}}));
}

TEST_F(MediaCopy, AStopAtAnyWriteLeavesTheTablesReadable) {
    store("ALPHA", 1);
    store("BETA", 2);
    write_media_set("*", base, nullptr);
    empty_reference_tables();
    ASSERT_EQ(close_ref_tables(), 0);
    close_ai_tables();
    const std::string ref_dir = "C:\\V7\\REF\\";
    std::vector<std::pair<std::string, std::string>> saved;
    for (const std::string& name : sys::list_dir(ref_dir))
        saved.emplace_back(ref_dir + name, *sys::read_all(ref_dir + name));

    dbase::detail::skip_flushes(true);
    bool completed = false;
    for (long n = 0; !completed && n < 2000; n += 3) {
        SCOPED_TRACE(n);
        for (const auto& [path, bytes] : saved) ASSERT_TRUE(sys::write_all(path, bytes));
        {
            BoxScript quiet;
            for (int i = 0; i < 40; ++i) quiet.answer(BoxAnswer::Ok);
            ASSERT_EQ(open_setup_tables(), 0);
            ASSERT_TRUE(open_media_set(base));
            dbase::detail::stop_writes_after(n);
            copy_types_from_media(g_typedb.loaded, "*", base, nullptr);
            completed = box_texts(quiet).empty();
            // The program stops here: nothing more reaches the files, and
            // every table is let go whatever its close says.
            close_media_set();
            for (int k = 0; k < MEDIA_KINDS; ++k) {
                const RefTableInfo& info = media_reference_info(static_cast<MediaKind>(k));
                close_table_slot(info.main);
                close_table_slot(info.log);
            }
            dbase::detail::stop_writes_after(-1);
        }
        // The next start: a change cut short is undone, every table opens
        // and every record it holds is found through its index.
        BoxScript quiet;
        for (int i = 0; i < 40; ++i) quiet.answer(BoxAnswer::Ok);
        EXPECT_TRUE(changelog::finish_unfinished_change(g_app.home_path));
        ASSERT_EQ(open_setup_tables(), 0);
        for (const NamedTable& t : ref_tables()) {
            ASSERT_NE(t.table, nullptr) << t.name;
            for (const std::string& key : keys(t.table))
                EXPECT_TRUE(seek_key(t.table, key)) << t.name << " " << key;
        }
        if (completed) {
            EXPECT_EQ(keys(g_typedb.tables.setup.table), (std::vector<std::string>{kAlpha, kBeta}));
        }
        close_ref_tables();
        close_ai_tables();
    }
    EXPECT_TRUE(completed);
    ASSERT_EQ(open_setup_tables(), 0);
}

}  // namespace
