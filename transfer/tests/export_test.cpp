// The export of stored types: one type, every type, the companion file and
// the failures it reports.

#include <gtest/gtest.h>

#include <string>

#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "platform/sys/testing/file_size_limit.h"
#include "transfer/export.h"
#include "transfer/type_text.h"
#include "transfer_fixture.h"

namespace {

// The search resumes one character past each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The tests share the group's tables and `g_typedb.loaded`. `store` fills `loaded` and writes it
// out, so after several stores it holds the last type stored, and an export of an earlier one has
// to fetch its values from the tables.
class Export : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        open_new_group();
    }
    // Stores system 0 as the type, with its own description and sensitivity
    // frequency, so that each block can be told apart.
    static void store(const char* name, int seed) {
        // These two calls come before the assignments below so that they cannot overwrite the
        // values that tell the types apart.
        small_type(name);
        as_the_text_carries();
        std::snprintf(g_typedb.loaded.setup.MEMO[0], MEMO_SIZE, "memo %d", seed);
        g_typedb.loaded.setup.FREQ_MOVE[0][0] = 1;
        // Seed 2 gives the 200 Hz and seed 4 the 400 Hz that the tests look for in the text.
        g_typedb.loaded.setup.SEN_FREQ[0][0] = 100 * seed;
        // Odd seeds switch this on and even ones off, which lets a test count the "ON " lines it
        // expects.
        g_typedb.loaded.setup.T_ON[0][0] = seed % 2;
        g_typedb.loaded.setup.AI_ON[0] = seed % 2;
        const std::string padded = padded_type_name(name);
        write_type_tables(padded.c_str());
        // A failed ASSERT leaves only `store`; the calling test is marked failed but runs on.
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, padded.c_str()), 0);
    }
    const std::string path = "C:\\HOME\\V7export.txt";
    // Must be the name the export derives from `path`: a single export is given only `path`, and
    // its companion is then read back from here.
    const std::string companion = "C:\\HOME\\V7export.tai";
};

TEST_F(Export, AllTypesGoOutInTableOrderWithOneHeader) {
    // Stored out of alphabetical order, so that the order in the file cannot simply be the order
    // of storing.
    store("BETA", 2);
    store("ALPHA", 1);
    store("DEFAULT1", 3);
    // A file already there must be replaced, not added to; the header check at position 0 below
    // would fail if this text stayed in front.
    ASSERT_TRUE(sys::write_all(path, "old content"));
    BoxScript boxes;
    ASSERT_TRUE(export_all_types_text(g_typedb.loaded, path, companion, 0, 0));
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(g_transfer.exported_count, 3);
    EXPECT_EQ(g_transfer.progress_text, "Type name: DEFAULT1\nRecord no: 3");

    const std::string text = sys::read_all(path).value_or("");
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(text.rfind(kTypeTextHeader, 0), 0u);
    EXPECT_EQ(count_of(text, "Export Utility ver. 3.9"), 1);
    // Name and description are searched as one piece, so a block with another type's memo is not
    // found.
    const std::size_t a = text.find("\"Type:\",\"ALPHA       \"\r\n\"Description:\",\"memo 1 ");
    const std::size_t b = text.find("\"Type:\",\"BETA        \"\r\n\"Description:\",\"memo 2 ");
    const std::size_t d = text.find("\"Type:\",\"DEFAULT1    \"\r\n\"Description:\",\"memo 3 ");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, d);
    // Each block carries its own values, and the next begins right after
    // the three empty lines.
    EXPECT_NE(text.find("\"Sentivity test:\",200,\"Hz\"", b), std::string::npos);
    // Also fails if the text is missing, since npos is greater than any position.
    EXPECT_LT(text.find("\"Sentivity test:\",100,\"Hz\"", a), b);
    EXPECT_EQ(text.substr(b - 6, 6), "\r\n\r\n\r\n");
    // Of the seeds 1, 2 and 3, the two odd ones have the test on.
    EXPECT_EQ(count_of(text, "\"Thd test:\",\"ON \""), 2);

    const std::string ai = sys::read_all(companion).value_or("");
    EXPECT_EQ(count_of(ai, "Ai-Export Utility ver. 1.0"), 1);
    EXPECT_EQ(count_of(ai, "\"Type:\""), 3);
    EXPECT_LT(ai.find("ALPHA"), ai.find("BETA"));
}

TEST_F(Export, OneTypeIsLoadedFromEveryTable) {
    store("ONE", 4);
    // Leaves OTHER in `loaded`, so the memo 4 and 400 Hz expected below can only come from reading
    // ONE back.
    store("OTHER", 5);
    BoxScript boxes;
    // The 1 puts a semicolon after each label checked here, where the 0 in the other tests gives a
    // comma.
    ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "ONE", path, 1, 0));
    EXPECT_TRUE(boxes.done());
    const std::string text = sys::read_all(path).value_or("");
    EXPECT_EQ(text.rfind(kTypeTextHeader, 0), 0u);
    EXPECT_EQ(count_of(text, "\"Type:\""), 1);
    EXPECT_NE(text.find("\"Description:\";\"memo 4 "), std::string::npos);
    EXPECT_NE(text.find("\"Sentivity test:\";400,\"Hz\""), std::string::npos);
    EXPECT_NE(sys::read_all(companion).value_or("").find("\"Type:\";\"ONE         \""),
              std::string::npos);
}

TEST_F(Export, ErrorsAreReportedNotSuccess) {
    store("ONE", 1);
    {
        BoxScript boxes;
        EXPECT_FALSE(export_one_type_text(g_typedb.loaded, "NOPE", path, 0, 0));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Type not found");
        EXPECT_FALSE(sys::file_exists(path));
    }
    {
        BoxScript boxes;
        EXPECT_FALSE(
            export_one_type_text(g_typedb.loaded, "ONE", "C:\\NO\\SUCH\\DIR\\V7export.txt", 0, 0));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Error writing file C:\\NO\\SUCH\\DIR\\V7export.txt\nNo such file or directory");
    }
    {
        // A sweep the engine cannot plan is refused, not the end of the program.
        BoxScript boxes;
        small_type("BAD");
        // Set in `loaded` and exported without storing, because a table read raises a start
        // frequency below 5 to 5 and the fault would be gone.
        g_typedb.loaded.setup.START_FREQ[0] = 2;
        std::string out;
        EXPECT_FALSE(export_type_text(g_typedb.loaded, 1, out, 0, 0));
        EXPECT_EQ(out, "");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    }
}

// An export that does not fit on the disk leaves both files as they were,
// whichever of them fails, and no work file beside them.
TEST_F(Export, AnExportThatCannotBeWrittenLeavesTheFilesThatWereThere) {
    store("ALPHA", 1);
    store("BETA", 2);
    ASSERT_TRUE(export_all_types_text(g_typedb.loaded, path, companion, 0, 0));
    // The sizes of a complete export, from which the limits below are worked out.
    const std::size_t text_size = sys::read_all(path).value_or("").size(),
                      ai_size = sys::read_all(companion).value_or("").size();
    // With equal sizes no limit could stop one file and let the other through.
    ASSERT_NE(text_size, ai_size);
    const std::string& larger = text_size > ai_size ? path : companion;
    // With sizes of 900 and 400, the limits are 399, where neither file fits and the text file is
    // the one reported, and 899, where only the larger fails.
    const struct {
        std::size_t limit;
        const std::string& failing;
    } cases[] = {{std::min(text_size, ai_size) - 1, path},
                 {std::max(text_size, ai_size) - 1, larger}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_TRUE(sys::write_all(path, "old text"));
        ASSERT_TRUE(sys::write_all(companion, "old ai"));
        BoxScript boxes;
        {
            // The limit holds for this block only, so the checks and the next round's writes run
            // without it.
            sys::testing::FileSizeLimit full(c.limit);
            EXPECT_FALSE(export_all_types_text(g_typedb.loaded, path, companion, 0, 0));
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Error writing file " + c.failing + "\nFile too large");
        // Under the second limit the smaller file fits, yet it too must keep its old content:
        // neither is replaced unless both can be written.
        EXPECT_EQ(sys::read_all(path).value_or(""), "old text");
        EXPECT_EQ(sys::read_all(companion).value_or(""), "old ai");
        EXPECT_FALSE(sys::file_exists(path + "~"));
        EXPECT_FALSE(sys::file_exists(companion + "~"));
    }
}

// A stored type whose sweep cannot be planned is left out with the box that
// says why, as a type its reader refuses; the others go out.
TEST_F(Export, ATypeWhoseSweepCannotBePlannedIsLeftOut) {
    store("ALPHA", 1);
    store("BETA", 2);
    small_type("AB1");
    // Reading caps the end frequency only from above, so this 10 comes back from the table
    // unchanged and the sweep still cannot be planned.
    g_typedb.loaded.setup.END_FREQ[0] = 10;
    write_type_tables(padded_type_name("AB1").c_str());
    const std::string why = unplanned_sweep_text("AB1", 20, 10, 10);
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        // The export of all types still succeeds with one left out; the count below shows it.
        ASSERT_TRUE(export_all_types_text(g_typedb.loaded, path, companion, 0, 0));
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, why);
        EXPECT_EQ(g_transfer.exported_count, 2);
        for (const std::string& file : {path, companion}) {
            const std::string text = sys::read_all(file).value_or("");
            // This shorter text matches the header of either file, as the companion's "Ai-Export
            // Utility ver. 1.0" contains it.
            EXPECT_EQ(count_of(text, "Export Utility ver."), 1) << file;
            EXPECT_EQ(count_of(text, "\"Type:\""), 2) << file;
            EXPECT_EQ(count_of(text, "AB1"), 0) << file;
        }
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    const std::string one = "C:\\HOME\\ONE.txt";
    // Asked for alone, the same type makes the export fail, and no file is created.
    EXPECT_FALSE(export_one_type_text(g_typedb.loaded, "AB1", one, 0, 0));
    EXPECT_TRUE(boxes.done());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, why);
    EXPECT_FALSE(sys::file_exists(one));
}

TEST_F(Export, AMissingLimitCurveIsShownAndTheExportGoesOn) {
    store("ONE", 1);
    // Removed after storing, so that just this curve is missing from an otherwise complete type.
    ASSERT_EQ(delete_curve_record(padded_type_name("ONE").c_str(), 6), 0);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_TRUE(export_all_types_text(g_typedb.loaded, path, companion, 0, 0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "ERROR in read V7CURVE.DBF file");
    // Unlike a type whose sweep cannot be planned, this one is still written and counted.
    EXPECT_EQ(g_transfer.exported_count, 1);
    EXPECT_NE(sys::read_all(path).value_or("").find("\"Type:\",\"ONE         \""),
              std::string::npos);
}

TEST(ExportCompanion, NameFromTheChosenPath) {
    // A .txt ending is replaced in its own letter case. A path without an extension, or with the
    // short ".T", gets ".tai" added, and the dot in the folder "DA.TA" does not count as one.
    const struct {
        const char* path;
        const char* companion;
    } cases[] = {
        {"V7export.txt", "V7export.tai"},
        {"C:\\DATA\\LINE.TXT", "C:\\DATA\\LINE.TAI"},
        {"V7EXPL.TXT", "V7EXPL.TAI"},
        {"C:\\DATA\\LINE", "C:\\DATA\\LINE.tai"},
        {"C:\\DA.TA\\LINE", "C:\\DA.TA\\LINE.tai"},
        {"C:\\DATA\\LINE.T", "C:\\DATA\\LINE.T.tai"},
    };
    for (const auto& c : cases) EXPECT_EQ(export_companion_path(c.path), c.companion) << c.path;
}

}  // namespace
