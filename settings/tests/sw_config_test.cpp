/*
 * Checks how Z950-SW.CFG is read into g_settings and written back from it. A test puts a text in
 * the temporary folder, runs the reader or the writer under a BoxScript that collects the boxes
 * shown, and then compares the option fields, the values derived from them, the file's bytes or
 * the box text. The settings are global and a read does not restore all of them, so tables of
 * cases reset the state before each read. Lines in the file are named by key (p44), while the
 * values live in fields and arrays whose index can differ from the key.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include "app/change_log_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

// Helpers shared by the tests below. read() and write() are for runs that must stay silent; a test
// that expects a box calls read_sw_config or write_sw_config itself under its own BoxScript.
class SwConfigTest : public SettingsTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first: it makes the station folder and fills home, which the
        // log folder below is made from.
        SettingsTest::SetUp();
        // The start-up makes it; where the change log cannot be written a
        // box names what the reader took otherwise.
        changelog::make_log_dir(home);
    }
    // Copies without a length check, so the text must fit the field with its end zero.
    // LongValuesAreCutToTheirBuffers shows the reader keeping 80 characters of a longer value.
    void field(int k, const char* text) { std::strcpy(g_settings.global_settings[k], text); }
    // Returned as a std::string so that EXPECT_EQ compares the characters and not two pointers.
    std::string field(int k) { return g_settings.global_settings[k]; }
    // Reads a file of the given text and expects no box.
    void read(const std::string& text) {
        // The file is replaced whole, but g_settings is left as it stands. What an earlier read or
        // the test itself set is still there when the reader starts.
        put("Z950-SW.CFG", text);
        // Made before the read so that it catches the boxes of that read. The text streamed below
        // is evaluated only when the check fails, so shown()[0] is not touched while the list is
        // empty.
        BoxScript script;
        read_sw_config(home);
        EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text;
    }
    // Gives the value of one key as it stands in the file, blanks included. Key 2 makes the head
    // "p02 = ", six characters and the end zero, which fits head[8]; the same six are skipped to
    // reach the value.
    std::string written_line(int key) {
        std::string text = get("Z950-SW.CFG");
        char head[8];
        std::snprintf(head, sizeof head, "p%02d = ", key);
        size_t at = text.find(head);
        // Keeps a key that was left out apart from one written with an empty value, which gives
        // "".
        if (at == std::string::npos) return "<none>";
        size_t end = text.find("\r\n", at);
        return text.substr(at + 6, end - at - 6);
    }
    void write() {
        BoxScript script;
        write_sw_config(home);
        EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text;
    }
};

// Fills fields, arrays and flags directly, without the reader, and compares the whole file. Fields
// left unset count too: the empty field 22 comes out as "ON ", 29 as "3   " and 30 as "ON  ", so
// changing what the writer puts for an empty field breaks this test.
TEST_F(SwConfigTest, WriterPutsSixtyNineLinesInKeyOrderWithTheirFormats) {
    put("Z950-SW.CFG", "");
    const char* on = "ON ";
    for (int k : {0, 8, 9, 10, 11, 15, 16, 25, 26, 27, 28, 34, 35, 40, 67, 69}) field(k, on);
    for (int k : {1, 13, 14, 21, 24, 33, 37, 38, 68, 70, 71, 85, 86}) field(k, "OFF");
    field(4, "EXT");
    field(7, "AUT");
    field(17, "ALL");
    field(18, "AUT");
    field(19, "TXT");
    // Text that is no plain option is written in a plain form, and which one depends on the key: "
    // x" in field 23 becomes "ON ", while "xx" in field 36 becomes "OFF".
    field(23, " x");
    // Field 31 holds ON here, yet its line is expected as OFF.
    field(31, "ON ");
    field(36, "xx");
    field(39, "USER");
    // The p57 line comes from field 40, set to ON in the loop above, so this text must not turn up
    // in the file.
    field(57, "never written");
    field(76, "2");
    field(77, "3");
    field(81, "ON  ");
    std::strcpy(g_settings.ref_path, "C:\\V7\\MY REF\\");
    std::strcpy(g_settings.curve_file_path, "C:\\V7\\DATA\\");
    std::strcpy(g_settings.stat_path, "D:\\RESULTS\\");
    g_settings.chain_delay = 2;
    // Keys p44 to p49 take entries 0 to 5 and p50 takes entry 7; the 99 in entry 6 has no line.
    // 0.125 is exact in binary, so two decimals is a tie, and 0.12 is expected, not 0.13.
    const float gains[8] = {0.3f, -1.25f, 0, 10, -10, 0.125f, 99, 2.5f};
    std::memcpy(g_settings.gain_adjust, gains, sizeof gains);
    // Keys p51 to p56 take entries 0 to 5, and the two 99s have no line. These numbers are padded
    // to five characters, so 5.5 gives " 5.50"; the gains above are not padded.
    const double mics[8] = {38.08, 14, 74, 5.5, 40.125, 20, 99, 99};
    std::memcpy(g_settings.mic_sensitivity, mics, sizeof mics);
    g_settings.print_scheme = 1;
    // Entries 0, 1 and 2 are written as p82, p83 and p84, here ON, OFF, ON.
    g_settings.input_48v_on[0] = g_settings.input_48v_on[2] = 1;
    // The file holds one more than the count, so 2 is written as p87 = 3.
    g_settings.noise_repeat_count = 2;
    write();

    std::vector<std::string> lines = {"p00 = ON ",
                                      "p01 = OFF",
                                      "p02 = C:\\V7\\MY&REF\\",
                                      "p03 = C:\\V7\\DATA\\",
                                      "p04 = EXT",
                                      "p07 = AUT",
                                      "p08 = ON ",
                                      "p09 = ON ",
                                      "p10 = ON ",
                                      "p11 = ON ",
                                      "p12 = 2    ",
                                      "p13 = OFF",
                                      "p14 = OFF",
                                      "p15 = ON ",
                                      "p16 = ON ",
                                      "p17 = ALL",
                                      "p18 = AUT",
                                      "p19 = TXT",
                                      "p21 = OFF",
                                      "p22 = ON ",
                                      "p23 = ON ",
                                      "p24 = OFF",
                                      "p25 = ON ",
                                      "p26 = ON ",
                                      "p27 = ON ",
                                      "p28 = ON ",
                                      "p29 = 3   ",
                                      "p30 = ON  ",
                                      "p31 = OFF",
                                      "p32 = D:\\RESULTS\\",
                                      "p33 = OFF",
                                      "p34 = ON ",
                                      "p35 = ON ",
                                      "p36 = OFF",
                                      "p37 = OFF",
                                      "p38 = OFF",
                                      "p39 = USER",
                                      "p44 = 0.30",
                                      "p45 = -1.25",
                                      "p46 = 0.00",
                                      "p47 = 10.00",
                                      "p48 = -10.00",
                                      "p49 = 0.12",
                                      "p50 = 2.50",
                                      "p51 = 38.08",
                                      "p52 = 14.00",
                                      "p53 = 74.00",
                                      "p54 =  5.50",
                                      "p55 = 40.12",
                                      "p56 = 20.00",
                                      "p57 = ON ",
                                      "p61 = 0.050",
                                      "p63 = 14.00",
                                      "p66 = OFF",
                                      "p67 = ON ",
                                      "p68 = OFF",
                                      "p69 = ON ",
                                      "p70 = OFF",
                                      "p71 = OFF",
                                      "p76 = 2",
                                      "p77 = 3",
                                      "p78 = 1",
                                      "p81 = ON  ",
                                      "p82 = ON ",
                                      "p83 = OFF",
                                      "p84 = ON ",
                                      "p85 = OFF",
                                      "p86 = OFF",
                                      "p87 = 3    "};
    // Guards the table itself: a line lost from it is reported as a wrong count before the long
    // text comparison.
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(get("Z950-SW.CFG"), crlf(lines));
    // Writing also changes the state: print_scheme is put into field 78 as text.
    EXPECT_STREQ(g_settings.global_settings[78], "1");
}

// Each case reads a file of one line and looks at the text kept in the field. That text need not
// be what the writer puts later: p12 = 3 is held as "3 sec.", while the p12 line is made from
// chain_delay and padded with blanks.
TEST_F(SwConfigTest, OptionFieldsFollowTheirReadingRules) {
    struct Case {
        const char* line;
        int field;
        const char* expected;
    } cases[] = {
        {"p00 = OFFLINE", 0, "OFF"},  // T3: first three
        {"p00 = ON", 0, "ON "},       // two characters get a blank
        {"p30 = X", 30, "X"},
        {"P09 = ON", 9, "ON "},             // capital P
        {"p07 = ONWARD", 7, "ONWARD"},      // P: as read
        {"p04 = external", 4, "external"},  // C
        {"p57 = ON", 40, "ON "},            // p57 lives in field 40
        {"p67 = ON", 67, "ON "},            // R
        {"p67 = NO", 67, "NO"},
        {"p67 = XEY", 67, "OFF"},
        {"p67 = O", 67, "OFF"},
        {"p81 = on", 81, "on"},  // F
        {"p81 = OFF", 81, "OFF"},
        {"p81 = ALL", 81, "OFF"},
        {"p12 = 3", 12, "3 sec."},
        {"p12 = 9", 12, "OFF   "},
        {"p87 = 7", 87, "7"},
        {"p13 = ON", 13, "ON"},  // C, flag as p09
        {"p76 = 7", 76, "7"},    // kept, though the style falls back to 1
    };
    for (const Case& c : cases) {
        // Without the reset a field set by an earlier case, such as field 0 or 67, could satisfy a
        // later one that set nothing.
        reset_all_state();
        read(std::string(c.line) + "\r\n");
        EXPECT_EQ(field(c.field), c.expected) << c.line;
    }
}

// Looks at the numbers and flags the reader derives from the text. The limits belong to the range:
// a gain of -10 is taken and -10.01 gives 0, a sensitivity of 14 is taken and 13.99 gives 38.08. A
// value outside takes its key's own fallback and is not moved to the nearest limit.
TEST_F(SwConfigTest, DerivedValuesAndTheirRanges) {
    struct Case {
        const char* line;
        // The lambdas read g_settings when they are called, after the case's read, so the table
        // can be built before anything is read.
        std::function<bool()> check;
    } cases[] = {
        {"P09 = ON", [] { return g_settings.multi_system == 1; }},
        {"p09 = on", [] { return g_settings.multi_system == 1; }},
        {"p11 = ON", [] { return g_settings.chain_on == 1; }},
        {"p12 = 3", [] { return g_settings.chain_delay == 3; }},
        {"p12 = 0", [] { return g_settings.chain_delay == 0; }},
        {"p13 = ON", [] { return g_settings.chain_break == 1; }},
        {"p44 = 12.5", [] { return g_settings.gain_adjust[0] == 0; }},
        {"p44 = -10", [] { return g_settings.gain_adjust[0] == -10; }},
        {"p44 = 10.01", [] { return g_settings.gain_adjust[0] == 0; }},
        {"p44 = -10.01", [] { return g_settings.gain_adjust[0] == 0; }},
        {"p50 = 3",
         [] { return g_settings.gain_adjust[7] == 3 && g_settings.gain_adjust[6] == 0; }},
        {"p51 = 80", [] { return g_settings.mic_sensitivity[0] == 38.08; }},
        {"p56 = 14", [] { return g_settings.mic_sensitivity[5] == 14; }},
        {"p56 = 13.99", [] { return g_settings.mic_sensitivity[5] == 38.08; }},
        {"p53 = 74.01", [] { return g_settings.mic_sensitivity[2] == 38.08; }},
        {"p61 = 0", [] { return g_settings.ext_amp_rs == 0.05; }},
        {"p61 = .5", [] { return g_settings.ext_amp_rs == 0.5; }},
        {"p61 = 10", [] { return g_settings.ext_amp_rs == 10; }},
        {"p61 = 10.001", [] { return g_settings.ext_amp_rs == 0.05; }},
        {"p61 = 0.0009", [] { return g_settings.ext_amp_rs == 0.05; }},
        {"p63 = 120", [] { return g_settings.ext_amp_vout == 14; }},
        {"p63 = 20.5", [] { return g_settings.ext_amp_vout == 20.5; }},
        {"p63 = 1", [] { return g_settings.ext_amp_vout == 1; }},
        {"p63 = 0.99", [] { return g_settings.ext_amp_vout == 14; }},
        {"p63 = 99.01", [] { return g_settings.ext_amp_vout == 14; }},
        {"p76 = 7", [] { return g_settings.curve_style == 1; }},
        {"p76 = 2", [] { return g_settings.curve_style == 2; }},
        {"p77 = 4", [] { return g_settings.font_size_setting == 4; }},
        {"p77 = 5", [] { return g_settings.font_size_setting == 0; }},
        {"p78 = 1", [] { return g_settings.print_scheme == 1; }},
        {"p78 = 2", [] { return g_settings.print_scheme == 0; }},
        {"p83 = ON",
         [] { return g_settings.input_48v_on[1] == 1 && g_settings.global_settings[83][0] == 0; }},
        {"p86 = ON", [] { return g_settings.third_system == 1; }},
        {"p87 = 4", [] { return g_settings.noise_repeat_count == 3; }},
        {"p87 = 1", [] { return g_settings.noise_repeat_count == 0; }},
        {"p87 = x", [] { return g_settings.noise_repeat_count == 0; }},
        // Past 32 bits a number takes its key's rule for a large value; it
        // never wraps into the range (4294967298 would be 2).
        {"p76 = 4294967298", [] { return g_settings.curve_style == 1; }},
        {"p77 = 4294967298", [] { return g_settings.font_size_setting == 0; }},
        {"p77 = -4294967294", [] { return g_settings.font_size_setting == 0; }},
        {"p78 = 4294967297", [] { return g_settings.print_scheme == 0; }},
        {"p45 = 4294967301", [] { return g_settings.gain_adjust[1] == 0; }},
        {"p54 = 100000000000000000000000040",
         [] { return g_settings.mic_sensitivity[3] == 38.08; }},
        {"p63 = -99999999999999999999", [] { return g_settings.ext_amp_vout == 14; }},
    };
    for (const Case& c : cases) {
        // Needed because some values outlast a read whose file lacks their key: multi_system set
        // by the p09 cases would otherwise still be 1 in the cases that follow.
        reset_all_state();
        read(std::string(c.line) + "\r\n");
        EXPECT_TRUE(c.check()) << c.line;
    }
}

// A number key whose value is no number, or goes on after the number, is
// named with the value used instead, and the file is kept as it was.
TEST_F(SwConfigTest, NumbersThatCannotBeReadAreNamedWithTheValueUsed) {
    // Three lines hold a value that cannot be read and the last one is good. The good one must
    // still be applied: p63 gives 12.
    put("Z950-SW.CFG", "p46 = 2.5dB\r\np52 = abc\r\np61 = x\r\np63 = 12\r\n");
    BoxScript script;
    read_sw_config(home);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
    // One box names the three lines together, and each value used instead is shown with the
    // decimals the writer uses for that key: 0.00, 38.08 and 0.050.
    EXPECT_EQ(script.shown()[0].text,
              "ERROR: Z950-SW.CFG is damaged:\n"
              "  line 1: the value 2.5dB of p46 cannot be read, 0.00 is used\n"
              "  line 2: the value abc of p52 cannot be read, 38.08 is used\n"
              "  line 3: the value x of p61 cannot be read, 0.050 is used\n"
              "The damaged file is kept as Z950-SW.CFG.bad.");
    // p46 is entry 2 of the gains, counted from p44, and p52 is entry 1 of the sensitivities,
    // counted from p51. The 2.5 at the start of "2.5dB" is not used.
    EXPECT_EQ(g_settings.gain_adjust[2], 0);
    EXPECT_EQ(g_settings.mic_sensitivity[1], 38.08);
    EXPECT_EQ(g_settings.ext_amp_rs, 0.05);
    EXPECT_EQ(g_settings.ext_amp_vout, 12);
    // The damaged text is copied, not moved: both files exist afterwards with the same bytes.
    EXPECT_EQ(get("Z950-SW.CFG.bad"), get("Z950-SW.CFG"));
}

// Sets values that differ from the start values, then reads a file with p00 alone. Most of them
// must fall back, but two survive because only their own key changes them.
TEST_F(SwConfigTest, EveryReadStartsFromItsStartValues) {
    g_settings.mic_sensitivity[2] = 50;
    g_settings.gain_adjust[7] = 3;
    g_settings.curve_style = 2;
    g_settings.ext_amp_rs = 1;
    g_settings.print_scheme = 1;
    g_settings.noise_repeat_count = 2;  // kept without p87
    g_settings.multi_system = 1;        // kept without p09
    field(33, "ON ");
    read("p00 = ON\n");
    // A missing p53 leaves 0, not the 38.08 that a p53 out of range would give.
    EXPECT_EQ(g_settings.mic_sensitivity[2], 0);
    EXPECT_EQ(g_settings.gain_adjust[7], 0);
    EXPECT_EQ(g_settings.curve_style, 1);
    EXPECT_EQ(g_settings.ext_amp_rs, 0.05);
    EXPECT_EQ(g_settings.print_scheme, 0);
    EXPECT_EQ(g_settings.noise_repeat_count, 2);
    EXPECT_EQ(g_settings.multi_system, 1);
    // The reader sets these four fields to OFF itself when their keys are missing; field 33 held
    // ON before the read.
    for (int k : {31, 33, 34, 81}) EXPECT_EQ(field(k), "OFF") << k;
}

// A folder is kept as the file gives it, '&' read as a blank: whatever its
// form, it is never replaced by another (the modes that would use it judge
// it). Only a path the file leaves empty is the current drive.
TEST_F(SwConfigTest, PathsTakeBlanksAsAmpersandsAndKeepTheFolderTheFileGives) {
    // The reader splits the text at blanks, so a folder with a blank can only pass as one word
    // with '&' in its place. The writer turns the blank back into '&', which the three checks
    // after write() confirm.
    read("p02 = C:\\V7\\MY&REF\\\np03 = \\DATA\\\np32 = &X\n");
    EXPECT_STREQ(g_settings.ref_path, "C:\\V7\\MY REF\\");
    EXPECT_STREQ(g_settings.curve_file_path, "\\DATA\\");
    EXPECT_STREQ(g_settings.stat_path, " X") << "not the Data folder in its place";
    write();
    EXPECT_EQ(written_line(2), "C:\\V7\\MY&REF\\");
    EXPECT_EQ(written_line(3), "\\DATA\\");
    EXPECT_EQ(written_line(32), "&X");

    // The current drive is that of the current directory.
    ASSERT_TRUE(sys::make_dirs("D:\\WORK"));
    ASSERT_TRUE(sys::set_current_dir("D:\\WORK"));
    // p02 stands last and has no value, so it arrives empty and becomes "D:", without a backslash.
    // "1abc" names no drive either but is not empty, so it is kept.
    read("p03 = 1abc\np02 =\n");
    EXPECT_STREQ(g_settings.ref_path, "D:");
    EXPECT_STREQ(g_settings.curve_file_path, "1abc");
}

// Without p32 the results folder takes the p03 folder; with p32 in the file its own value wins,
// even when the same state is read a second time.
TEST_F(SwConfigTest, MissingResultPathFollowsTheDataPath) {
    read("p03 = C:\\DATA\\\n");
    EXPECT_STREQ(g_settings.stat_path, "C:\\DATA\\");
    read("p03 = C:\\DATA\\\np32 = E:\\RES\\\n");
    EXPECT_STREQ(g_settings.stat_path, "E:\\RES\\");
}

// A folder the folder rule refuses is kept as the file holds it and
// written back so, with no line in the change log as if it were repaired; a
// mode that would use it is refused with the box naming folder, key and
// reason.
TEST_F(SwConfigTest, RefusedFolderKeysAreKeptAndRefusedWhereUsed) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7"));
    // All three folders pass the rule, the one with forward slashes included. Each case below
    // replaces one of them, so a refusal can only come from that key.
    const std::string inside = "p02 = C:\\V7\\REF\\\np03 = C:/V7/DATA/\np32 = C:\\V7\\RES\\\n";
    read(inside);
    {
        BoxScript boxes;
        EXPECT_TRUE(folder_keys_usable());
        EXPECT_TRUE(boxes.shown().empty());
    }
    const std::tuple<int, const char*, const char*, const char*> cases[] = {
        {2, "C:\\..\\..\\..\\X\\", "reference", "leads outside the drive folders"},
        {3, "C:/V7/../../X/", "data", "leads outside the drive folders"},
        {32, "C:\\V7\\..\\X\\", "results", "leads outside the drive folders"},
        {32, "ESCF\\", "results", "names no drive"},
        {3, "LOG\\", "data", "names no drive"},
        {2, "_REF", "reference", "names no drive"},
        {32, "/srv/x/", "results", "names no drive"},
        {2, "\\V7\\REF\\", "reference", "names no drive"},
        {32, "\\\\server\\share\\", "results", "is a network folder, not one on a drive"},
        {3, "Q:\\DATA\\", "data", "is on drive Q:, which is not mapped"},
    };
    for (const auto& [key, folder, name, why] : cases) {
        SCOPED_TRACE(folder);
        // Adding 100 and dropping the first digit pads the key to two places: 2 gives 102, then
        // "02", then "p02 = ".
        const std::string line = "p" + std::to_string(key + 100).substr(1) + " = ";
        std::string text = inside;
        const auto at = text.find(line) + line.size();
        // The log is removed for each case so that the search at the end of the loop sees only
        // what this case's read and write add.
        std::filesystem::remove(dir / "LOG" / "V7_LOG.TXT");
        // Replaces the old folder from just after "p02 = " up to the line end, which stays in
        // place. The read itself must show no box: the folder is judged only when
        // folder_keys_usable is called.
        read(text.replace(at, text.find('\n', at) - at, folder));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_FALSE(folder_keys_usable());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        // The first three characters of line are the key as the box names it, such as p02.
        EXPECT_EQ(boxes.shown()[0].text,
                  "The " + std::string(name) + " folder \"" + folder + "\" (" + line.substr(0, 3) +
                      " in Z950-SW.CFG) " + why +
                      ".\nChoose another one under Path in the Global Menu.");
        write();
        EXPECT_EQ(written_line(key), folder);
        // get() gives an empty string for a file that is not there, so a run that makes no log
        // passes as well.
        EXPECT_EQ(get("LOG/V7_LOG.TXT").find(" is read as "), std::string::npos)
            << get("LOG/V7_LOG.TXT");
    }
}

// Field 40 belongs to p57, so p40 = ON must leave it empty. The second list holds further keys
// that the writer has no line for, whether or not they were in the file.
TEST_F(SwConfigTest, IgnoredKeysChangeNothingAndAreNotWritten) {
    read("p05 = ON\np06 = ON\np40 = ON\np88 = ON\np99 = ON\n");
    for (int k : {5, 6, 40}) EXPECT_EQ(field(k), "") << k;
    write();
    for (int k : {5, 6, 20, 40, 41, 58, 62, 64, 72, 79, 80}) EXPECT_EQ(written_line(k), "<none>");
}

TEST_F(SwConfigTest, WordAssemblyOfKeysEqualsSignsAndValues) {
    // "=x" counts as "=" alone; keys may repeat (the last wins) and the rest
    // of a key word is ignored.
    read("p01 =x OFF\np04 = KEY\np04 = EXT\np07xyz = ON junk\n\n  p08\t=\tON");
    EXPECT_EQ(field(1), "OFF");
    EXPECT_EQ(field(4), "EXT");
    EXPECT_EQ(field(7), "ON ");
    EXPECT_EQ(field(8), "ON ");
}

// At the end of the file the last key is applied once more with the last word read. For p13 = OFF
// trailing the field first takes OFF and then "trailing", so a stray word on the last line
// replaces the value.
TEST_F(SwConfigTest, LastKeyIsAppliedAgainWithTheValueHeldAtTheEnd) {
    read("p04 = KEY\np13 = OFF trailing\n");
    EXPECT_EQ(field(13), "trailing");
    EXPECT_EQ(g_settings.chain_break, 0);
    read("p04 = KEY\np01 =\n");  // "=" but no value: applied empty
    EXPECT_EQ(field(1), "");
}

// A key without "=" gets the error box naming its line wherever it stands,
// and is not read: the program goes on, and the next write leaves the line
// out (the key as the program holds it instead).
TEST_F(SwConfigTest, AKeyWithoutEqualsIsNamedAndNotReadWhereverItStands) {
    const struct {
        const char* where;
        std::string text;
        int line;
        // The text the box is expected to quote; only the last case overrides it, with a key that
        // has no value at all.
        std::string shown = "p01 OFF";
    } cases[] = {
        {"in the middle", "p00 = ON\r\np01 OFF\r\np04 = EXT\r\n", 2},
        {"last", "p00 = ON\r\np04 = EXT\r\np01 OFF\r\n", 3},
        // Without its line end it says no less: no line is cut off.
        {"last, without its line end", "p00 = ON\r\np04 = EXT\r\np01 OFF", 3},
        {"a key alone, last, without its line end", "p00 = ON\r\np04 = EXT\r\np99", 3, "p99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        reset_all_state();
        // Set to the opposite of the file's p01 OFF, so a line read by mistake would show, both in
        // field 1 and in the p01 line written afterwards.
        field(1, "ON ");
        put("Z950-SW.CFG", c.text);
        BoxScript script;
        read_sw_config(home);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(script.shown()[0].text,
                  "-glo 1, ERROR: Missing '=' in sw-config-file ??\nZ950-SW.CFG, line " +
                      std::to_string(c.line) + ": " + c.shown +
                      "\nThe line is not read and is left out when the file is "
                      "written again.");
        // No end of the program was asked for, unlike MissingFileIsFatal, where the code is 1. Nor
        // is a .bad copy made, as it is for numbers that cannot be read.
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
        EXPECT_FALSE(std::filesystem::exists(dir / "Z950-SW.CFG.bad"));
        EXPECT_EQ(field(0), "ON ");
        EXPECT_EQ(field(1), "ON ");
        EXPECT_EQ(field(4), "EXT");
        write();
        EXPECT_EQ(written_line(1), "ON ");
    }
}

// No file is put in the folder first. Answering the box with Ok leaves the exit code 1 checked
// below.
TEST_F(SwConfigTest, MissingFileIsFatal) {
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    read_sw_config(home);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "-glo 1, ERROR: no sw-config-file found ??");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

TEST_F(SwConfigTest, LongValuesAreCutToTheirBuffers) {
    // The path has 303 characters, of which the first 259 are kept; of the 200 characters for p04
    // the first 80 are kept.
    std::string path = "C:\\" + std::string(300, 'a');
    std::string value(200, 'x');
    read("p02 = " + path + "\np04 = " + value + "\n");
    // A word of more than 260 characters is read in two pieces; the second
    // piece is a stray value.
    EXPECT_EQ(std::string(g_settings.ref_path), path.substr(0, 259));
    EXPECT_EQ(field(4), value.substr(0, 80));
}

TEST_F(SwConfigTest, BinaryJunkNeitherCrashesNorSetsAnything) {
    std::string junk;
    // 37 is odd, so i * 37 + 11 runs through each byte value once in 256 steps, sixteen times in
    // all. The two erase lines then take out p and P, with which a key begins, so no key can form
    // by chance and the fields must stay empty.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
    junk.erase(std::remove(junk.begin(), junk.end(), 'p'), junk.end());
    junk.erase(std::remove(junk.begin(), junk.end(), 'P'), junk.end());
    // Junk is a damaged file: the fatal box (closed here without ending).
    auto read_junk = [this](const std::string& text) {
        put("Z950-SW.CFG", text);
        BoxScript script;
        script.answer(BoxAnswer::Cancel);
        read_sw_config(home);
        // A failed ASSERT leaves only this lambda; the test goes on with the checks after the
        // call.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, BoxKind::FatalError);
        EXPECT_NE(script.shown()[0].text.find("the file holds bytes that are no text"),
                  std::string::npos);
    };
    read_junk(junk);
    for (int k = 0; k < kGlobalFieldCount; ++k) {
        // The reader sets these four to OFF itself, as EveryReadStartsFromItsStartValues shows, so
        // they are not empty.
        if (k != 31 && k != 33 && k != 34 && k != 81) {
            EXPECT_EQ(field(k), "") << k;
        }
    }
    // The length 10 is given because the text holds a zero byte, at which a plain C string would
    // end. The value stops there too: field 4 gets "A", although the file is reported as damaged.
    read_junk(std::string("p04 = A\0B\n", 10) + junk.substr(0, 100) + "\np05 = x");
    EXPECT_EQ(field(4), "A");
}

TEST_F(SwConfigTest, RoundTripKeepsEveryValueTheReaderAccepts) {
    // Values as the writer puts them; fields kept as read lose trailing
    // blanks, since the reader works word by word.
    std::string text =
        "p00 = ON \r\np01 = OFF\r\np02 = C:\\V7\\A&B\\\r\np03 = D:\\DATA\\\r\np04 = KEY\r\n"
        "p07 = AUT\r\np08 = ON \r\np09 = ON \r\np10 = ON \r\np11 = ON \r\np12 = 4    \r\n"
        "p13 = ON\r\np14 = OFF\r\np15 = ON \r\np16 = ON \r\np17 = PASS\r\np18 = ON \r\n"
        "p19 = DBF\r\np21 = ON \r\np22 = OFF\r\np23 = ON\r\np24 = OFF\r\np25 = ON\r\n"
        "p26 = OFF\r\np27 = ON\r\np28 = OFF\r\np29 = 5\r\np30 = ON \r\np31 = OFF\r\n"
        "p32 = E:\\RES\\\r\np33 = ON \r\np34 = ON \r\np35 = ON\r\np36 = OFF\r\np37 = ON\r\n"
        "p38 = OFF\r\np39 = USER\r\np44 = 0.30\r\np45 = -9.99\r\np46 = 10.00\r\n"
        "p47 = -0.50\r\np48 = 1.25\r\np49 = 0.00\r\np50 = 2.00\r\np51 = 38.08\r\n"
        "p52 = 14.00\r\np53 = 74.00\r\np54 = 40.50\r\np55 = 30.25\r\np56 = 50.00\r\n"
        "p57 = ON \r\np61 = 0.001\r\np63 = 99.00\r\np66 = ON \r\np67 = ON \r\np68 = OFF\r\n"
        "p69 = ON \r\n"
        "p70 = OFF\r\np71 = ON \r\np76 = 2\r\np77 = 4\r\np78 = 1\r\np81 = ON\r\n"
        "p82 = ON \r\np83 = OFF\r\np84 = ON \r\np85 = ON \r\np86 = ON \r\np87 = 2    \r\n";
    // Several numbers stand on a limit of their range, such as 10.00, 14.00, 74.00, 0.001 and
    // 99.00. If a limit were refused, the fallback would be written and the comparison of the
    // files would fail.
    read(text);
    write();
    EXPECT_EQ(get("Z950-SW.CFG"), text);
    // The p12 and p87 lines are made from these numbers and not from the text read. p87 = 2 is
    // held as 1 and gets its one back when written.
    EXPECT_EQ(g_settings.chain_delay, 4);
    EXPECT_EQ(g_settings.font_size_setting, 4);
    EXPECT_EQ(g_settings.noise_repeat_count, 1);
    EXPECT_EQ(g_settings.ext_amp_rs, 0.001);
}

TEST_F(SwConfigTest, WriteFailureIsFatalAndKeepsTheOldFile) {
    put("Z950-SW.CFG", "p00 = ON \r\n");
    // A folder where the new file would go makes the write fail.
    std::filesystem::create_directory(dir / "Z950-SW.CFG~");
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    write_sw_config(home);
    ASSERT_EQ(script.shown().size(), 1u);
    // The box names the file and the system's reason.
    EXPECT_EQ(script.shown()[0].text, std::string("-glo 3, ERROR: no sw-config-file found ??") +
                                          "\n" + std::string("Z950-SW.CFG") + "\nIs a directory");
    // The new text goes to the name with '~' first, so when that cannot be opened the old file has
    // not been touched.
    EXPECT_EQ(get("Z950-SW.CFG"), "p00 = ON \r\n");
}

// The second letter tells the options apart: N in ON, X in EXT, U in AUT and F in OFF. Case does
// not matter, as "aut" shows, and an empty field counts as off.
TEST_F(SwConfigTest, OptionTestsLookAtTheSecondCharacter) {
    field(0, "ON ");
    field(1, "oN");
    field(2, "OFF");
    field(4, "EXT");
    field(7, "aut");
    EXPECT_TRUE(global_option_on(0));
    EXPECT_TRUE(global_option_on(1));
    EXPECT_FALSE(global_option_on(2));
    EXPECT_FALSE(global_option_on(3));  // never read: off
    EXPECT_TRUE(global_option_ext(4));
    EXPECT_TRUE(global_option_auto(7));
    EXPECT_FALSE(global_option_auto(0));
}

}  // namespace
