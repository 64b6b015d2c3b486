#include "run/serial_numbers.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/run_mode.h"
#include "run/run_state.h"
#include "run/serial_memory.h"
#include "run/tests/stored_results_fixture.h"
#include "settings/settings_state.h"

namespace {

TEST(SerialText, ZeroAndBlankPadding) {
    struct Case {
        const char* in;
        const char* zero_padded;  // n = 16
    } cases[] = {
        {"42", "0000000000000042"},
        {"12AB", "000000000000012AB"},  // counts the first non-digit
        {"", ""},
        {"\x1b"
         "12",
         "\x1b"
         "12"},
        {"1234567890123456", "1234567890123456"},
        {"1ABCDEFGHIJKLMNO", "1ABCDEFGHIJKLMNO"},  // would not fit 18 bytes
    };
    for (const Case& c : cases) {
        char text[kSerialText] = {};
        std::strcpy(text, c.in);
        zero_pad_serial_text(text, 16);
        EXPECT_STREQ(text, c.zero_padded) << c.in;
    }
    char text[kSerialText] = "123";
    pad_serial_text(text);
    EXPECT_STREQ(text, "             123");
    std::strcpy(text, "1234567890123456");
    pad_serial_text(text);
    EXPECT_STREQ(text, "1234567890123456");
}

using SerialNumbers = StoredResults;

TEST_F(SerialNumbers, AdvanceAndStepBack) {
    struct Case {
        const char* held;
        const char* advanced;
    } cases[] = {
        {"0000000000000041", "0000000000000042"},
        {"", "0000000000000001"},
        {"ABC", "0000000000000001"},
        {"9999999999999999", "0000000000000000"},  // stays 16 digits
    };
    for (const Case& c : cases) {
        std::strcpy(run_state.unit_serials[1][2], c.held);
        advance_serial_number(g_typedb.loaded, 2, 1);
        EXPECT_STREQ(run_state.unit_serials[1][2], c.advanced) << c.held;
        EXPECT_STREQ(run_state.last_serial_text[1], c.advanced);
        EXPECT_EQ(run_state.serial_advanced[1], 1);
    }
    advance_serial_number(g_typedb.loaded, 0, 7);  // a step above 3 is 3
    EXPECT_STREQ(run_state.unit_serials[3][0], "0000000000000001");

    // The last of the selections (in the order last, first, second, third)
    // is read; every selected step takes the result.
    std::strcpy(run_state.unit_serials[3][1], "0000000000000050");
    std::strcpy(run_state.unit_serials[0][1], "0000000000000020");
    run_state.serial_step_flags[3] = run_state.serial_step_flags[0] = 1;
    step_back_serial_number(g_typedb.loaded, 1);
    EXPECT_STREQ(run_state.unit_serials[0][1], "0000000000000019");
    EXPECT_STREQ(run_state.unit_serials[3][1], "0000000000000019");
    std::strcpy(run_state.unit_serials[0][1], "0000000000000000");
    step_back_serial_number(g_typedb.loaded, 1);
    EXPECT_STREQ(run_state.unit_serials[0][1], "0000000000000000");
}

TEST_F(SerialNumbers, WrittenIntoThisUnitsDataRecordAndTextLines) {
    run_state.serial_step_flags[0] = 1;
    store(0);
    run_state.serial_step_flags[0] = 0;
    run_state.serial_step_flags[2] = 1;
    store(2);
    std::strcpy(run_state.unit_serials[2][0], "0000000000000041");
    advance_serial_number(g_typedb.loaded, 0, 2);

    const std::string dat = file("C:\\DATA\\V7M_STAT.DAT");
    EXPECT_EQ(dat.substr(static_cast<std::size_t>(run_state.dat_serial_offset[2]), 17),
              "\xFF"
              "0000000000000042");
    EXPECT_EQ(dat.substr(static_cast<std::size_t>(run_state.dat_serial_offset[0]), 17),
              std::string(17, '0'));  // step 0's record keeps its placeholder
    // Both selected lines take the number.
    run_state.serial_step_flags[0] = 1;
    advance_serial_number(g_typedb.loaded, 0, 2);
    const std::string txt = file("C:\\RES\\V7STAT.TXT");
    for (int j : {0, 2})
        EXPECT_EQ(txt.substr(static_cast<std::size_t>(run_state.txt_serial_offset[j]) - 3, 19),
                  "Sn=0000000000000043")
            << j;
}

// The run clears the selections before each unit: the automatic number
// still reaches the line of its own step, and no other.
TEST_F(SerialNumbers, TextLineOfTheSlotTakesTheNumberWithoutASelection) {
    store(0);
    store(1);
    std::strcpy(run_state.unit_serials[1][0], "0000000000000041");
    advance_serial_number(g_typedb.loaded, 0, 1);
    const std::string txt = file("C:\\RES\\V7STAT.TXT");
    const auto first = txt.find("Sn="), second = txt.find("Sn=", first + 1);
    EXPECT_EQ(txt.substr(first, 19), "Sn=" + std::string(16, '*'));
    EXPECT_EQ(txt.substr(second, 19), "Sn=0000000000000042");
}

TEST_F(SerialNumbers, NothingWrittenOverAnEarlierUnitsRecords) {
    run_state.serial_step_flags[0] = 1;
    store(0);
    const std::string dat = file("C:\\DATA\\V7M_STAT.DAT");
    const std::string txt = file("C:\\RES\\V7STAT.TXT");
    // The next unit stores nothing (store options off), then gets a number.
    clear_unit_serial_marks();
    advance_serial_number(g_typedb.loaded, 0, 0);
    EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT"), dat);
    EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), txt);

    // A record written to another folder since is not found by position.
    store(0);
    std::strcpy(g_settings.curve_file_path, "C:\\RES\\");
    const std::string dat2 = file("C:\\DATA\\V7M_STAT.DAT");
    advance_serial_number(g_typedb.loaded, 0, 0);
    EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT"), dat2);
    EXPECT_FALSE(sys::file_exists("C:\\RES\\V7M_STAT.DAT"));
}

TEST_F(SerialNumbers, ResultFileOffOnlyTheDataRecord) {
    std::strcpy(g_settings.global_settings[18], "OFF");
    run_state.serial_step_flags[0] = 1;
    store(0);
    EXPECT_FALSE(sys::file_exists("C:\\RES\\V7STAT.TXT"));
    advance_serial_number(g_typedb.loaded, 0, 0);
    EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT")
                  .substr(static_cast<std::size_t>(run_state.dat_serial_offset[0]), 17),
              "\xFF"
              "0000000000000001");
}

TEST_F(SerialNumbers, DbfRecordTakesTheNumber) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    store(1);
    store(3);
    advance_serial_number(g_typedb.loaded, 0, 1);
    close_stat_table();
    const std::string dbf = file("C:\\RES\\V7STAT.DBF");
    ASSERT_GT(dbf.size(), 12u);
    const std::string first = dbf_record(dbf, 0), second = dbf_record(dbf, 1);
    EXPECT_NE(first.find("0000000000000001"), std::string::npos);
    EXPECT_EQ(second.find("0000000000000001"), std::string::npos);
}

// A result file that cannot be written is the unit's one box: nothing
// stored is lost, so Run goes on, and no box after it ends the program. The
// program's own message names the table, so only the table form gives it.
TEST_F(SerialNumbers, AFailedResultWriteIsOneBoxAndRunGoesOn) {
    std::strcpy(g_settings.stat_path, "C:\\MISSING\\");
    const struct Case {
        const char* form;
        std::string box;
    } cases[] = {
        {"TXT",
         "The unit of type SPEAKER-12 was not stored:\nV7STAT.TXT could not be written: "
         "C:\\MISSING\\V7STAT.TXT\nNo such file or directory\nRun goes on with the next unit."},
        {"DBF",
         "The unit of type SPEAKER-12 was not stored:\nV7STAT.DBF could not be written: "
         "C:\\MISSING\\V7STAT.DBF\n-run 1, ERROR in write V7STAT.DBF file !!!\nRun goes on "
         "with the next unit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        std::strcpy(g_settings.global_settings[19], c.form);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        write_stat_dbf(g_typedb.loaded, rec, 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text, c.box);
    }
}

TEST_F(SerialNumbers, TypeFolderThatIsTheResultsFolder) {
    std::strcpy(g_settings.global_settings[18], "AUT");
    std::strcpy(g_settings.global_settings[19], "DBF");
    g_typedb.loaded.setup.SAVE[0] = 4;
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\RES\\");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    // System 2 writes to the Results folder's open table, system 1 to the
    // same file as its own folder, in turn.
    std::strcpy(g_typedb.loaded.type_name[1], "WOOFER      ");
    g_typedb.loaded.setup.SAVE[1] = 4;
    g_typedb.loaded.setup.POINT[1] = 4;
    g_typedb.loaded.setup.group_enabled[1][0] = 1;
    UnitRecord other;
    other.system = 1;
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, other, 1));
    store(0);
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, other, 1));
    store(0);
    advance_serial_number(g_typedb.loaded, 0, 0);
    close_stat_table();
    EXPECT_TRUE(boxes.done());
    const std::string all = file("C:\\RES\\V7STAT.DBF");
    ASSERT_GT(all.size(), 12u);
    const char* types[] = {"WOOFER      ", "SPEAKER-12  ", "WOOFER      ", "SPEAKER-12  "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dbf_record(all, i).substr(1, 12), types[i]) << i;
    const std::string dbf = file("C:\\RES\\V7STAT.DBF");
    ASSERT_GT(dbf.size(), 12u);
    EXPECT_EQ(dbf_record(dbf, 1).find("0000000000000001"), std::string::npos);
    EXPECT_NE(dbf_record(dbf, 3).find("0000000000000001"), std::string::npos);
}

// The numbers given are kept beside V7S_RUN.BIN: after a restart the next
// unit goes on from the last one, and an entry that would give numbers again
// asks first.
TEST_F(SerialNumbers, GivenNumbersOutliveARestartAndAreNotGivenTwiceUnasked) {
    ASSERT_TRUE(sys::make_dirs("C:\\HOME"));
    std::strcpy(g_app.home_path, "C:\\HOME");
    run_state.serial_auto[0] = 1;
    engine_state.run_record.system = 0;
    engine_state.run_record.stat_step = 0;
    auto unit = [this] {
        clear_unit_serial_marks();
        store(0);
        advance_serial_number(g_typedb.loaded, 0, 0);
    };
    for (int u = 0; u < 3; ++u) unit();
    EXPECT_EQ(file("C:\\HOME\\V7S_SN.TXT"), "SPEAKER-12   0 0000000000000003 0000000000000003\r\n");

    // A restart: nothing in memory, the run entry takes the type's numbers.
    std::memset(run_state.unit_serials, 0, sizeof run_state.unit_serials);
    restore_unit_serials(g_typedb.loaded, g_app.home_path, 0);
    unit();
    EXPECT_STREQ(run_state.unit_serials[0][0], "0000000000000004");

    // 2 would give 3 and 4 again: asked first; No changes nothing.
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        set_user_number(g_typedb.loaded, "2");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "User - Number");
        EXPECT_EQ(boxes.shown()[0].text,
                  "The serial numbers from 2 on were given to type SPEAKER-12 already (up to "
                  "4).\nDo you want to give them again?");
        EXPECT_STREQ(run_state.unit_serials[0][0], "0000000000000004");
    }
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);
        set_user_number(g_typedb.loaded, "2");
        EXPECT_TRUE(boxes.done());
    }
    // The entry is the last unit's number; the next unit has the one after it.
    unit();
    EXPECT_STREQ(run_state.unit_serials[0][0], "0000000000000003");
    EXPECT_EQ(file("C:\\HOME\\V7S_SN.TXT"), "SPEAKER-12   0 0000000000000003 0000000000000004\r\n");
    {
        BoxScript boxes;
        set_user_number(g_typedb.loaded, "1000");  // nothing from there on was given
        EXPECT_TRUE(boxes.shown().empty());
    }
    unit();
    EXPECT_STREQ(run_state.unit_serials[0][0], "0000000000001001");

    // Lines that do not have the layout are passed over.
    ASSERT_TRUE(sys::write_all("C:\\HOME\\V7S_SN.TXT",
                               "garbage\r\nSPEAKER-12   0 00000000000000x1 0000000000000001\r\n"));
    EXPECT_FALSE(given_serials(g_app.home_path, "SPEAKER-12", 0));
    g_app.home_path[0] = '\0';
    run_state.serial_auto[0] = 0;
}

// The memory as whichever editor saved it: CR LF, LF alone or CR alone after
// each line, a byte-order mark before the first.
TEST_F(SerialNumbers, TheMemoryIsReadWhateverEndsItsLines) {
    ASSERT_TRUE(sys::make_dirs("C:\\HOME"));
    const std::string other = "OTHER        0 0000000000000007 0000000000000009";
    const std::string mine = "SPEAKER-12   1 0000000000000003 0000000000000004";
    for (const std::string mark : {"", "\xEF\xBB\xBF"})
        for (const std::string end : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(testing::Message()
                         << mark.size() << " " << end.size() << " " << static_cast<int>(end[0]));
            ASSERT_TRUE(sys::write_all("C:\\HOME\\V7S_SN.TXT", mark + other + end + mine + end));
            for (const char* type : {"OTHER", "SPEAKER-12"}) {
                const std::optional<GivenSerials> given =
                    given_serials("C:\\HOME", type, type[0] == 'O' ? 0 : 1);
                ASSERT_TRUE(given) << type;
                EXPECT_EQ(given->highest, type[0] == 'O' ? 9u : 4u);
            }
        }
}

}  // namespace
