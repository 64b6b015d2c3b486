/*
 * Checks the binary record a measured unit leaves in V7M_STAT.DAT, byte by byte, and the rule that
 * picks the folder for that file. The fixture puts known names, settings and curve points into the
 * shared globals; a test then builds a record in memory, or writes it and reads the file back.
 * Writing adds the record behind those already there and notes in run_state, per chain step, where
 * it starts, where its serial number lies and that it is stored. Marking a record as deleted
 * relies on these notes, so it has to come after the write.
 */
#include "run/stat_data_file.h"

#include <cstring>
#include <string>

#include "app/testing/box_script.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/run_state.h"
#include "run/tests/run_fixture.h"
#include "settings/settings_state.h"

namespace {

using Bytes = std::string;

// Low byte first, whatever the host's order: 334 is 0x14E and comes out as 4E 01.
Bytes u16(int v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
Bytes f64(double v) {
    Bytes b(8, '\0');
    std::memcpy(b.data(), &v, 8);  // the test host is little-endian
    return b;
}

class StatDataFile : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
        std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
        // With the settings cleared, entries 7 and 14 do not read "AUT", so tests that leave them
        // alone find their file in the Data folder set above.
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        // The name is padded to fill its 12-byte field. The date stamp is pinned because the
        // record carries it at offset 16 and the whole head is compared byte for byte.
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        std::strcpy(sys::g_date_stamp, "121226103059");
        std::memset(run_state.dat_record_stored, 0, sizeof run_state.dat_record_stored);
        std::memset(run_state.curve_unit_offset, 0, sizeof run_state.curve_unit_offset);
        // Entries other than 0 and 4 are zero, so a record that picks up the wrong microphone
        // shows 0.0 rather than a believable sensitivity.
        std::fill(std::begin(g_settings.mic_sensitivity), std::end(g_settings.mic_sensitivity),
                  0.0);
        g_settings.mic_sensitivity[0] = 11.5;
        g_settings.mic_sensitivity[4] = 22.25;
        g_typedb.loaded.setup.POINT[0] = 4;
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][1] = 1;
        g_typedb.loaded.setup.channel_gain[0][0] = 8;
        g_typedb.loaded.setup.channel_gain[0][1] = 9;
        g_typedb.loaded.setup.F2_DISP[0] = 1;
        g_typedb.loaded.setup.F2_GAIN[2][0] = 1;
        // Each source gets its own thousand: 1000 for channel A, 2000 for channel B one
        // INPUT_BLOCK further, 3000 for the unsmoothed copy. A curve taken from the wrong block is
        // then visible in its values.
        for (int i = 0; i < 4; ++i) {
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(1000 + i);
            g_typedb.loaded.curves.input_data[INPUT_BLOCK + i] =
                static_cast<std::int16_t>(2000 + i);
            g_typedb.loaded.curves.input_data_2[i] = static_cast<std::int16_t>(3000 + i);
        }
    }
    // A file that does not exist reads as empty, so a missing record shows up as a wrong size or
    // text and not as a crash.
    static Bytes file(const std::string& path) { return sys::read_all(path).value_or(""); }
    static Bytes curve(int first, int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) b += u16(first + i);
        return b;
    }
    sys::TempDir dir;
    UnitRecord rec;
};

TEST_F(StatDataFile, RecordByteForByte) {
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 2));
    const Bytes got = file("C:\\DATA\\V7M_STAT.DAT");
    // The fixed part is 278 bytes; each of the two channels adds a 20-byte head and 2 bytes for
    // each of 4 points, 334 in all.
    const int length = 278 + 2 * (20 + 2 * 4);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(length));
    // The smaller length words count themselves: 19 is 2 + 17 zeros, 188 is 2 + 179 of text + 7
    // zero bytes, and 31 below is 2 + 1 + 4 + three 8-byte values. A field that changes its width
    // must change its length word too.
    Bytes head = u16(32) + u16(length) + "SPEAKER-12  " + "121226103059" + u16(3) + u16(242) +
                 u16(19) + "00000000000000000" + u16(188);
    EXPECT_EQ(got.substr(0, 53), head);
    EXPECT_EQ(static_cast<unsigned char>(got[53]), 0xEF);  // the result text, tested on its own
    EXPECT_EQ(got.substr(53 + 179, 7), Bytes(7, '\0'));
    Bytes ref = u16(31) + "\xBF" + Bytes(4, '\0') + f64(11.5) + f64(11.5) + f64(11.5) + u16(20) +
                u16(20000) + u16(4) + u16(2);
    EXPECT_EQ(got.substr(239, 39), ref);
    // Channel A: id, lin/log, gain, smoothing, 0, 0, level correction.
    Bytes a = u16(1) + u16(0) + u16(8) + u16(0) + u16(0) + u16(0) + f64(0) + curve(1000, 4);
    // Channel B shown relative with the filter gain on.
    Bytes b = u16(2) + u16(0) + u16(9) + u16(0) + u16(1) + u16(1) + f64(0) + curve(2000, 4);
    EXPECT_EQ(got.substr(278), a + b);
    EXPECT_EQ(run_state.dat_record_offset[2], 0);
    // The 17 zeros begin at 34, after 4 bytes of lengths, 24 of name and stamp and three more
    // words.
    EXPECT_EQ(run_state.dat_serial_offset[2], 34);
    EXPECT_EQ(run_state.dat_record_stored[2], 1);
}

TEST_F(StatDataFile, LengthsCountsAndOffsetsAgree) {
    g_typedb.loaded.setup.POINT[0] = 500;
    // 278 + 2 * (20 + 2 * 500) = 2318.
    EXPECT_EQ(build_stat_data_record(g_typedb.loaded, rec, 0).size(), 2318u);
    // Smoothing on channel A adds the unsmoothed copy, and the length says so.
    g_typedb.loaded.setup.smooth_d[0][0][0] = 3;
    // Back to 4 points, as the fixture filled only the first four with known values.
    g_typedb.loaded.setup.POINT[0] = 4;
    auto r = build_stat_data_record(g_typedb.loaded, rec, 0);
    ASSERT_EQ(r.size(), 278u + 2 * 28 + 8);
    // The length word sits at bytes 2 and 3: 342 is stored as 86 and 1, and 86 + 256 gives it
    // back.
    EXPECT_EQ(r[2] | r[3] << 8, static_cast<int>(r.size()));
    const Bytes rb(r.begin(), r.end());
    EXPECT_EQ(rb.substr(278 + 6, 2), u16(3));
    EXPECT_EQ(rb.substr(278 + 20, 16), curve(1000, 4) + curve(3000, 4));
    // A channel whose enable is not 1 is neither written nor counted.
    g_typedb.loaded.setup.group_enabled[0][3] = 3;
    r = build_stat_data_record(g_typedb.loaded, rec, 0);
    // The channel count is the last word of the fixed part, at 276; the count is small enough for
    // its low byte alone.
    EXPECT_EQ(r[276], 2);

    // Step 0 smooths channel A, step 1 does not: records of their own sizes.
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 1));
    // Step 2 is left out on purpose: offsets follow the order of writing, not the step number.
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 3));
    const auto first = static_cast<std::int64_t>(r.size());
    const auto second =
        static_cast<std::int64_t>(build_stat_data_record(g_typedb.loaded, rec, 1).size());
    // The 8 bytes are the unsmoothed copy, 4 points of 2 bytes. The records are 342 and 334 bytes
    // long, so step 3 starts at 676.
    EXPECT_EQ(second, first - 8);
    EXPECT_EQ(run_state.dat_record_offset[0], 0);
    EXPECT_EQ(run_state.dat_record_offset[1], first);
    EXPECT_EQ(run_state.dat_record_offset[3], first + second);
    EXPECT_EQ(run_state.dat_serial_offset[3], first + second + 34);
}

TEST_F(StatDataFile, MicrophoneOfChannelA) {
    struct Case {
        int mux;
        double mic;
    };
    g_settings.mic_sensitivity[1] = 12.0;
    // Input 22 reads sensitivity entry 4 and input 12 entry 1, while 5 and 11 both read entry 0.
    for (Case c : {Case{22, 22.25}, Case{5, 11.5}, Case{12, 12.0}, Case{11, 11.5}}) {
        g_typedb.loaded.setup.channel_options.MUX[0][0] = static_cast<std::int16_t>(c.mux);
        const auto r = build_stat_data_record(g_typedb.loaded, rec, 0);
        const Bytes rb(r.begin(), r.end());
        EXPECT_EQ(rb.substr(246, 8), f64(c.mic)) << c.mux;
    }
}

TEST_F(StatDataFile, FolderRule) {
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\TYPE\\");
    struct Case {
        const char *p07, *p14;
        int save;
        const char* dat;
        const char* folder;
    };
    // The type's folder is used where "AUT" in entry 7 goes with SAVE 1, or "AUT" in entry 14 with
    // SAVE 2. Otherwise, or when DAT_PATH is empty, the Data folder is used; an empty result means
    // the folder is refused.
    const Case cases[] = {
        {"AUT", "ON ", 1, "C:\\TYPE\\", "C:\\TYPE\\"},  // any unit of the type, also rejected ones
        {"ON ", "AUT", 2, "C:\\TYPE\\", "C:\\TYPE\\"},
        {"ON ", "AUT", 2, "", "C:\\DATA\\"},  // empty DAT_PATH: the Data folder
        {"AUT", "ON ", 1, "", "C:\\DATA\\"},
        {"AUT", "AUT", 4, "C:\\TYPE\\", "C:\\DATA\\"},  // SAVE bits not set
        {"ON ", "ON ", 3, "C:\\TYPE\\", "C:\\DATA\\"},
        {"AUT", "ON ", 1, "C:/TYPE/", "C:\\TYPE\\"},  // a slash separates as a backslash
        {"AUT", "ON ", 1, "C:\\TYPE", "C:\\TYPE\\"},  // files go inside it
        {"AUT", "ON ", 1, "C:\\..\\..\\X\\", ""},     // outside the drive folders
    };
    // The last row must stay the refused one: its settings are still in place after the loop, and
    // the write below depends on them.
    for (const Case& c : cases) {
        std::strcpy(g_settings.global_settings[7], c.p07);
        std::strcpy(g_settings.global_settings[14], c.p14);
        g_typedb.loaded.setup.SAVE[0] = static_cast<short>(c.save);
        std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], c.dat);
        EXPECT_EQ(stat_data_folder(g_typedb.loaded, 0), c.folder)
            << c.p07 << c.p14 << c.save << c.dat;
    }
    // The refused folder: nothing written, the operator told.
    BoxScript boxes;
    EXPECT_FALSE(write_stat_data_record(g_typedb.loaded, rec, 0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(run_state.dat_record_stored[0], 0);
}

// A type folder written with slashes holds the units' file, not the drive's
// root; the folder text stays as the engineer wrote it.
TEST_F(StatDataFile, SlashedTypeFolderHoldsTheFile) {
    // "AUT" together with SAVE 1 selects the type's folder; without both, the file would land in
    // C:\DATA and the slashes would go untested.
    std::strcpy(g_settings.global_settings[7], "AUT");
    g_typedb.loaded.setup.SAVE[0] = 1;
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:/TYPE/DAT/");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);  // "Create Path"
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The box shows the folder after conversion, with backslashes and without the closing
    // separator.
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to Create Path: C:\\TYPE\\DAT");
    EXPECT_FALSE(file("C:\\TYPE\\DAT\\V7M_STAT.DAT").empty());
    EXPECT_EQ(run_state.dat_record_path[0], "C:\\TYPE\\DAT\\V7M_STAT.DAT");
    EXPECT_FALSE(sys::file_exists("C:\\V7M_STAT.DAT"));
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], "C:/TYPE/DAT/");
}

TEST_F(StatDataFile, CancelMarksOnlyThisUnitsRecord) {
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 1));
    const Bytes before = file("C:\\DATA\\V7M_STAT.DAT");
    mark_user_deleted_dat(g_typedb.loaded, 0, 1);
    Bytes after = file("C:\\DATA\\V7M_STAT.DAT");
    ASSERT_EQ(after.size(), before.size());
    // The type name follows the two length words, hence 4 bytes into the record. "USERDELETED "
    // has the same 12 characters, so the mark overwrites in place and later records keep their
    // offsets.
    const std::size_t at = static_cast<std::size_t>(run_state.dat_record_offset[1]) + 4;
    EXPECT_EQ(after.substr(at, 12), "USERDELETED ");
    after.replace(at, 12, before.substr(at, 12));
    EXPECT_EQ(after, before);  // exactly those 12 bytes

    // A step without a record of this unit, or a record that is no longer
    // the one written, is left alone.
    run_state.dat_record_stored[0] = 0;
    // Here the stored flag alone stops the mark, since the name in the file still matches.
    mark_user_deleted_dat(g_typedb.loaded, 0, 0);
    run_state.dat_record_stored[0] = 1;
    std::strcpy(g_typedb.loaded.type_name[0], "OTHER       ");
    // Now the flag is set again but the loaded type's name differs from the one on disk, which has
    // to stop it as well. The check below covers both calls.
    mark_user_deleted_dat(g_typedb.loaded, 0, 0);
    EXPECT_EQ(file("C:\\DATA\\V7M_STAT.DAT").substr(4, 12), "SPEAKER-12  ");
}

}  // namespace
