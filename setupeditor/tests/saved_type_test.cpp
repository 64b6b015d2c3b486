// A type edited in the dialog, stored as its setup record and read back:
// through the table engine and straight from the file's bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "app/app_state.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "typedb/links.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/tests/fixture.h"

#include "fixture.h"

namespace {

using namespace ids::setup;

// Field name to text of the type's record in a .DBF file.
std::map<std::string, std::string> stored_record(const std::string& path, const std::string& type) {
    auto text = sys::read_all(path);
    if (!text) return {};
    const std::string& b = *text;
    // Numbers in the header are stored low byte first: bytes 41 01 in hex give 321. The casts keep
    // a byte above 127 from turning negative and spoiling the OR.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
    };
    const size_t count = u16(4) | static_cast<size_t>(u16(6)) << 16;
    const size_t header = u16(8), length = u16(10);
    std::vector<std::pair<std::string, size_t>> fields;
    // Field descriptors take 32 bytes each and end at the 0D byte. The name is padded with zeros
    // to 11 bytes, so c_str() cuts it at the first zero; byte 16 holds the width.
    for (size_t d = 32; d + 32 <= header && b[d] != 0x0D; d += 32)
        fields.emplace_back(b.substr(d, 11).c_str(), static_cast<unsigned char>(b[d + 16]));
    for (size_t r = 0; r < count; ++r) {
        size_t at = header + r * length;
        // A record cut short by the end of the file, or marked deleted by an asterisk in its first
        // byte, is passed over. That flag byte counts in the record length but belongs to no
        // field.
        if (at + length > b.size() || b[at] == '*') continue;
        ++at;
        std::map<std::string, std::string> record;
        for (const auto& [name, width] : fields) {
            std::string v = b.substr(at, width);
            // An all-blank value comes out empty: the first erase removes everything, and npos + 1
            // then wraps to 0.
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            record[name] = v;
            at += width;
        }
        // The values are trimmed by now, so the type must be given without its padding.
        if (record["TYPE"] == type) return record;
    }
    return {};
}

// The tables stay open for the whole test. Members are destroyed after TearDown, so dir outlives
// the open tables.
class SavedType : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        dir.make_station();
        std::strcpy(g_settings.ref_path, "C:\\V7\\REF\\");
        std::strcpy(g_app.home_path, "C:\\HOME");
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\REF"));
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        // The group's opener reaches the run and adaptive tables through these.
        g_typedb_links = TypeDbState::quiet_links();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
    }
    void TearDown() override {
        close_setup_tables();
        g_typedb_links = TypeDbLinks{};
        EditorTest::TearDown();
    }
    sys::TempDir dir;
};

TEST_F(SavedType, EditedTypeReadsBackFieldForField) {
    open();
    enter(kName, "NEWTYPE");
    enter(kDescription, "edited");
    enter(kStop, "12000");
    enter(kTime, "3.5");
    enter(kVolt, "7");
    choose(kSmoothing[1], 4);
    choose(kDetector[0], 2);
    click(kFilterOn[2]);
    choose(kFilterType[2], 2);
    enter(kFilterFreq[2], "500");
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    click(kPolarityOn);
    click(kPolarityOn);
    click(kSyncDelayOn);
    enter(kSyncDelay, "1.5");
    // The edits reach the loaded setup only here, so this must come before the record is written.
    ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);

    const auto stored = stored_record("C:\\V7\\REF\\V7SETUP.DBF", "NEWTYPE");
    ASSERT_FALSE(stored.empty());
    // Times are stored in tenths, so 3.5 becomes 35. The level is stored as dB below 14 V: 20
    // log10(14 / 7) = 6.0206, kept as 602 hundredths and as 60 tenths. Row 2 of the filter list is
    // stored as 3.
    const std::map<std::string, std::string> want = {
        {"MEMO", "edited"},    {"START_FREQ", "20"}, {"END_FREQ", "12000"}, {"SWEEP_TIME", "35"},
        {"OUT_LEVEL2", "602"}, {"OUT_LEVEL", "60"},  {"D_SMOOTH_B", "4"},   {"A_LIN_LOG", "2"},
        {"F4_TYPE", "3"},      {"PULS_POS", "2"},    {"S_DELAY", "15"},     {"POINT", "200"},
    };
    for (const auto& [field, value] : want) EXPECT_EQ(stored.at(field), value) << field;

    // Read back through the engine, the dialog shows the same.
    set_setup_start_values();
    // The engine is given the name padded with blanks to 12 characters.
    ASSERT_EQ(read_setup_of_type("NEWTYPE     ", 0, 0), 0);
    std::strcpy(g_typedb.loaded.type_name[0], "NEWTYPE     ");
    // A fresh model, so no text can be left over from the editing above.
    ControlModel again;
    build_working_copy(g_typedb.loaded);
    init_setup_dialog(g_typedb.loaded, again, host);
    EXPECT_EQ(again.text(kDescription), "edited");
    EXPECT_EQ(again.text(kStop), "12000");
    EXPECT_EQ(again.text(kTime), "3.5");
    // 14 V less the stored 6.02 dB is 7.0005 V, not quite the 7 typed.
    EXPECT_EQ(again.text(kVolt), "7.0005");
    EXPECT_EQ(again.selected_text(kSmoothing[1]), "1/6 ");
    EXPECT_EQ(again.selected_text(kDetector[0]), "SPL");
    EXPECT_EQ(again.selected_text(kFilterType[2]), "FIX-HP  ");
    EXPECT_EQ(again.text(kFilterFreq[2]), "  500");
    EXPECT_TRUE(again.checked(kSyncDelayOn));
    EXPECT_EQ(again.text(kSyncDelay), "1.5");
}

TEST_F(SavedType, FolderThatCannotBeMadeIsReportedAndNotTaken) {
    // A plain file holds the name, so no folder can be made beneath it.
    ASSERT_TRUE(sys::write_all("C:\\BLOCK", "a file"));
    open();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    enter(kDataPath, "C:\\BLOCK\\SUB");
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, "Create Path");
    // rfind from position 0 tests the start of the text only.
    EXPECT_EQ(boxes.shown()[1].text.rfind("Can not Create Path: ", 0), 0u);
    EXPECT_EQ(g_setup_editor.edit_data_path, "");
    EXPECT_EQ(controls.text(kDataPath), "");

    boxes.answer(BoxAnswer::Yes);
    enter(kDataPath, "C:\\RESULTS");
    EXPECT_TRUE(sys::dir_exists("C:\\RESULTS\\"));
    // The accepted path gains a closing backslash in both the editor's state and the control.
    EXPECT_EQ(g_setup_editor.edit_data_path, "C:\\RESULTS\\");
    EXPECT_EQ(controls.text(kDataPath), "C:\\RESULTS\\");
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], "") << "the setup keeps its path until saved";
}

}  // namespace
