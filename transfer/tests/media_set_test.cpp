// Media set files: base names, creation in the reference tables' layouts,
// opening with and without the companion tables, and the layout check.

#include <gtest/gtest.h>

#include "platform/sys/files.h"
#include "transfer/media_set.h"
#include "transfer_fixture.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"

namespace {

// A dot counts only inside the last path part, and the rows expect extensions of two or three
// letters to be cut in either case, so "AB.DB" gives "AB" while ".dbsx" stays.
TEST(MediaBaseName, CutsTheExtensionOfTheFileNameOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\SETS\\LINE1.DBS", "D:\\SETS\\LINE1"},
        {"D:\\SETS\\LINE1.dbs", "D:\\SETS\\LINE1"},
        {"D:\\SETS\\LINE1", "D:\\SETS\\LINE1"},
        {"D:\\SETS\\LINE1.dbsx", "D:\\SETS\\LINE1.dbsx"},  // a longer extension stays
        {"D:\\V1.2\\LINE1.dbs", "D:\\V1.2\\LINE1"},
        {"D:\\V1.2\\LINE1", "D:\\V1.2\\LINE1"},  // a dot in a folder is no extension
        {"D:\\SET.S\\A", "D:\\SET.S\\A"},
        {"A.DB", "A.DB"},  // four characters or fewer: whole
        {"AB.DB", "AB"},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(media_base_name(path), base) << path;
    EXPECT_EQ(media_file_name("D:\\V1.2\\LINE1", ".DBA"), "D:\\V1.2\\LINE1.DBA");
    // An extension already present is not doubled, so a caller may pass either a base name or a
    // full file name.
    EXPECT_EQ(media_file_name("TEMP.MDC", ".MDC"), "TEMP.MDC");
    EXPECT_EQ(media_file_name("TEMP", ".MIS"), "TEMP.MIS");
}

class MediaSet : public TransferTest {
  protected:
    // The open tables are held outside the fixture and reached by kind, so one left open would
    // carry over into the next test. Kinds that a test did not open are closed here as well.
    void TearDown() override {
        for (int k = 0; k < MEDIA_KINDS; ++k) close_media_table(static_cast<MediaKind>(k));
        TransferTest::TearDown();
    }
    const std::string base = "C:\\SETS\\LINE1";
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
    }
};

TEST_F(MediaSet, CreatedTablesMirrorTheReferenceLayoutsWithoutIndexes) {
    // The leftover file sits where the .DBA table goes. Creation has to replace it, or the later
    // open and the empty record count would fail.
    ASSERT_TRUE(sys::write_all(base + ".DBA", "an older file of that name"));
    for (int k = 0; k < MEDIA_KINDS; ++k) {
        const auto kind = static_cast<MediaKind>(k);
        SCOPED_TRACE(media_extension(kind));
        ASSERT_EQ(create_media_table(kind, base), 0);
        // Creating leaves the table closed, and the separate open below is what makes it reachable
        // through its kind.
        EXPECT_EQ(media_table(kind), nullptr);
        ASSERT_EQ(open_media_table(kind, base), 0);
        EXPECT_EQ(media_table(kind)->record_count(), 0);
        EXPECT_EQ(media_table(kind)->index_count(), 0);
        EXPECT_TRUE(media_layout_matches(kind));
        EXPECT_EQ(media_table(kind)->field_count(),
                  static_cast<int>(media_reference_info(kind).fields.size()));
        EXPECT_EQ(close_media_table(kind), 0);
    }
    EXPECT_EQ(media_table(MEDIA_DBS), nullptr);
    // An index file beside the tables would show that index tags had been carried over from the
    // reference tables.
    for (const std::string& name : sys::list_dir("C:\\SETS"))
        EXPECT_EQ(name.find(".MDX"), std::string::npos) << name;
}

TEST_F(MediaSet, MissingCompanionsStayClosedAndAMissingSetupTableIsReported) {
    for (MediaKind kind : {MEDIA_DBS, MEDIA_DBC}) ASSERT_EQ(create_media_table(kind, base), 0);
    {
        BoxScript boxes;
        for (MediaKind kind : {MEDIA_DBA, MEDIA_DBN, MEDIA_DPS, MEDIA_DPC, MEDIA_DIS, MEDIA_DIC})
            EXPECT_EQ(open_media_table(kind, base), 1);
        EXPECT_TRUE(boxes.done()) << "missing companions are tested, not reported";
        EXPECT_EQ(open_media_table(MEDIA_DBS, base), 0);
        // The index goes to the base name given here, not beside the media set, so it appears as
        // TEMP.MDS.
        EXPECT_EQ(create_media_index(MEDIA_DBS, "TEMP"), 0);
        EXPECT_TRUE(sys::file_exists("TEMP.MDS"));
    }
    // The engine reports a missing .DBC itself.
    std::string reported;
    // The hook writes to a local string by reference, so it has to be taken out again before that
    // string goes out of scope.
    dbase::set_default_error_hook([&](const std::string& message) { reported = message; });
    EXPECT_EQ(open_media_table(MEDIA_DBC, "C:\\SETS\\NONE"), 1);
    dbase::set_default_error_hook({});
    EXPECT_NE(reported.find("NONE.DBC"), std::string::npos) << reported;
}

TEST_F(MediaSet, LayoutCheckSeesAChangedWidth) {
    std::vector<dbase::FieldInfo> fields = field_infos(media_reference_info(MEDIA_DBA).fields);
    // Only the width of the fourth field differs. The field count stays equal, so a check that
    // merely counted fields would miss the change.
    fields[3].width += 1;
    {
        // The inner block ends this context before the table is opened again through the media
        // functions.
        dbase::Context ctx;
        ctx.settings.auto_open = false;
        ASSERT_NE(ctx.create(base + ".DBA", fields), nullptr);
    }
    ASSERT_EQ(open_media_table(MEDIA_DBA, base), 0);
    EXPECT_FALSE(media_layout_matches(MEDIA_DBA));
}

}  // namespace
