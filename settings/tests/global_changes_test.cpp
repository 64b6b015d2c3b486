/*
 * Checks the change log of the global settings: the values held in g_settings are compared with
 * the text of an old Z950-SW.CFG, and differences are appended to LOG/V7_LOG.TXT as from/to pairs.
 * The tests fill the memory side first, then write the old file and run the comparison, directly
 * or through write_sw_config. The log is mostly compared as one exact string, so a missing, extra
 * or reordered line fails, as does a changed blank. That works because the fixture replaces the
 * clock with a fixed time, which makes the entry's date line a constant. g_settings is global, so
 * what a test leaves unset counts as well: it must hold the state the fixture starts from.
 */
#include <cstring>
#include <functional>

#include "app/change_log_file.h"
#include "platform/sys/date_stamp.h"
#include "settings/global_changes.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

// The fixed time for the log's date line. std::tm counts years from 1900 and months from 0, so 126
// is 2026 and 2 is March. Changing a field here means changing the digits in kHead too.
std::tm march_5_2026() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    return t;
}

// The digits are month, day, year, hour, minute and second, two each: 03 05 26 09 07 03 for the
// time in march_5_2026(). The leading line break belongs to the entry, so an entry starts with an
// empty line.
const std::string kHead = "\r\nDate: 030526090703\r\n";
const std::string kEnd =
    "*****************************************************************************\r\n";

// Sets the clock and the log folder around each test and gives the tests short helpers. The log is
// appended to and not replaced, so a test that logs twice sees both entries unless one of them was
// empty.
class GlobalChangesTest : public SettingsTest {
  protected:
    // The base set-up runs first, before home is used. The clock source that was active is kept,
    // so TearDown can put it back.
    void SetUp() override {
        SettingsTest::SetUp();
        previous_clock_ = sys::set_local_time_source(&march_5_2026);
        changelog::make_log_dir(home);
    }
    // Undoes SetUp in reverse order. Without restoring the clock, later tests in the same process
    // would still get the fixed time.
    void TearDown() override {
        sys::set_local_time_source(previous_clock_);
        SettingsTest::TearDown();
    }
    // Writes one text slot of the settings. strcpy checks no length, so the text with its closing
    // zero must fit the slot. The slot number is often the key number of the file, field(1)
    // standing against p01, but not for all keys: the p57 item is compared with slot 40.
    void field(int k, const char* text) { std::strcpy(g_settings.global_settings[k], text); }
    std::string log() { return get("LOG/V7_LOG.TXT"); }
    // Appends the entry for the given old file and expects no box.
    void log_against(const std::string& old_file) {
        // The old file has to be in place before the call, since it is the "from" side of the
        // comparison. The "to" side is whatever g_settings holds at that moment, so callers set it
        // beforehand.
        put("Z950-SW.CFG", old_file);
        BoxScript script;
        log_global_settings_changes(home);
        EXPECT_TRUE(script.shown().empty());
        // The working file must not be left behind, whether or not an entry was written.
        EXPECT_FALSE(exists("V7_TMP.TXT"));
    }

    sys::LocalTimeSource previous_clock_ = nullptr;
};

// Covers many items in one entry. p12 and p13 are folded into the chain pair, p17 into the
// statistics pair and p19 into the results pair, so they have no pairs of their own. The last "p00
// = OFF" differs from memory but stands after p87, and nothing may be logged for it.
TEST_F(GlobalChangesTest, EntryListsChangedItemsInTheOrderOfTheOldFile) {
    std::strcpy(g_settings.change_author, "****");
    // The name goes into the first line of the entry. Tests that leave it unset expect that line
    // to end right after the colon and its blank.
    field(0, "ON ");
    field(1, "ON ");
    // In the old file an "&" stands for a blank in this path, so "OLD&REF" must be logged as "OLD
    // REF".
    std::strcpy(g_settings.ref_path, "C:\\V7\\NEW\\");
    field(4, "EXT");
    g_settings.multi_system = 1;
    // The old side is OFF and is logged in short form. The new side is ON, so slots 12 and 13 are
    // joined to it: "ON , delay: 2 sec., break: OFF".
    g_settings.chain_on = 1;
    field(11, "ON ");
    field(12, "2 sec.");
    field(13, "OFF");
    // Statistics are ON on both sides. The change of the count from ALL to PASS is enough to log
    // the pair.
    field(16, "ON ");
    field(17, "PASS");
    field(18, "AUT");
    field(19, "DBF");
    // Equal to the old "0.30" at two decimals, so no pair appears for p44, although 0.3f is not
    // exactly 0.3. The next gain goes from 0.00 to 1.50 and is logged.
    g_settings.gain_adjust[0] = 0.3f;
    g_settings.gain_adjust[1] = 1.5f;
    // Stored without a sign; the log puts a minus in front, so 40 against the old 38.08 gives
    // "-38.08 dB" and "-40.00 dB".
    g_settings.mic_sensitivity[0] = 40;
    field(40, "ON ");
    // Must be set for p61 and p63 to be compared at all. 0.1 against 0.050 is then logged, while
    // 14.004 against 14.00 counts as equal.
    g_settings.ext_amplifier = 1;
    g_settings.ext_amp_rs = 0.1;
    g_settings.ext_amp_vout = 14.004;
    // The old file has p82 and p84 but no p83, so the three flags give two pairs.
    g_settings.input_48v_on[0] = g_settings.input_48v_on[1] = g_settings.input_48v_on[2] = 1;
    // Memory counts from 0 and the file from 1: 3 here is logged as "4    ", against the old "1".
    g_settings.noise_repeat_count = 3;
    log_against(
        "p00 = ON\r\np01 = OFF\r\np02 = C:\\V7\\OLD&REF\\\r\np04 = KEY\r\np09 = OFF\r\n"
        "p11 = OFF\r\np12 = OFF  \r\np13 = OFF\r\np16 = ON \r\np17 = ALL\r\np18 = OFF\r\n"
        "p19 = TXT\r\np44 = 0.30\r\np45 = 0.00\r\np51 = 38.08\r\np57 = OFF\r\np61 = 0.050\r\n"
        "p63 = 14.00\r\np82 = OFF\r\np84 = OFF\r\np87 = 1    \r\np00 = OFF\r\n");
    EXPECT_EQ(log(), kHead +
                         crlf({
                             "Global changes made by: ****",
                             "Display by reject changed      from: OFF",
                             "                                 to: ON ",
                             "Reference path changed         from: C:\\V7\\OLD REF\\",
                             "                                 to: C:\\V7\\NEW\\",
                             "Control start changed          from: KEY",
                             "                                 to: EXT",
                             "System multiplexer changed     from: OFF",
                             "                                 to: ON ",
                             "Chain function changed         from: OFF",
                             "                                 to: ON , delay: 2 sec., break: OFF",
                             "Screen statistics changed      from: ON , count: ALL",
                             "                                 to: ON , count: PASS",
                             "Store results to file changed  from: OFF",
                             "                                 to: AUT, file type: DBF",
                             "Input 12 gain adj. changed     from: 0.00",
                             "                                 to: 1.50",
                             "11 Spl sensitivity changed     from: -38.08 dB",
                             "                                 to: -40.00 dB",
                             "Calibrate -6 db Lock changed   from: OFF",
                             "                                 to: ON ",
                             "External Rs Ch B changed       from: 0.050 Ohm",
                             "                                 to: 0.100 Ohm",
                             "+48 Volt on input 1            from: OFF",
                             "                                 to: ON ",
                             "+48 Volt on input 2            from: OFF",
                             "                                 to: ON ",
                             "Noise Repeat Count             from: 1",
                             "                                 to: 4    ",
                         }) +
                         kEnd);
}

// A round trip: what write_sw_config stores must compare as equal to the memory it came from. A
// value formatted one way when written and another way when compared would show up here as a false
// change.
TEST_F(GlobalChangesTest, SavingUnchangedSettingsAppendsNothing) {
    for (int k : {0, 8, 9, 10, 11, 15, 16, 21, 33, 34, 40, 67, 69}) field(k, "ON ");
    for (int k : {1, 7, 13, 14, 30, 68, 86}) field(k, "OFF");
    field(4, "KEY");
    field(12, "3 sec.");
    field(17, "ALL");
    field(18, "AUT");
    field(19, "TXT");
    // A path of 106 characters with a blank in it: both the length and the blank must survive
    // being written and read back.
    std::strcpy(g_settings.ref_path, ("C:\\" + std::string(100, 'r') + " x\\").c_str());
    std::strcpy(g_settings.curve_file_path, "D:\\DATA\\");
    std::strcpy(g_settings.stat_path, "D:\\DATA\\");
    g_settings.multi_system = g_settings.chain_on = 1;
    g_settings.chain_delay = 3;
    // 0.125, and 22.333 below, have more decimals than the log shows, so a stored value that lost
    // digits must still count as unchanged.
    const float gains[8] = {0.3f, -1.25f, 0.125f, 10, -10, 0.1f, 0, 2.5f};
    // Copies raw bytes, so the array in g_settings must have the same element type as the local
    // one and room for eight values. The same holds for the doubles below, where the two values
    // not listed are 0.
    std::memcpy(g_settings.gain_adjust, gains, sizeof gains);
    const double mics[8] = {38.08, 14, 74, 40.125, 22.333, 20};
    std::memcpy(g_settings.mic_sensitivity, mics, sizeof mics);
    g_settings.ext_amplifier = 1;
    g_settings.ext_amp_rs = 0.0123;
    g_settings.ext_amp_vout = 12.345;
    g_settings.input_48v_on[1] = 1;
    g_settings.noise_repeat_count = 2;
    // The file must exist, since a missing one brings up a fatal error box. Empty, it has no keys
    // and so nothing to compare.
    put("Z950-SW.CFG", "");
    BoxScript script;
    write_sw_config(home);  // from an empty file: nothing to compare
    // This is the call under test: it compares memory with the file the first call wrote.
    write_sw_config(home);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(log(), "");
    EXPECT_FALSE(exists("V7_TMP.TXT"));
}

// The reverse of the chain case above: the old side is ON and carries the details, with the file's
// bare "3" logged as "3 sec.". The new side is OFF, so slot 13 is left out even though it holds
// "ON ".
TEST_F(GlobalChangesTest, ChainItemFromOnShowsDelayAndBreak) {
    g_settings.chain_on = 0;
    field(11, "OFF");
    field(12, "OFF   ");
    field(13, "ON ");
    log_against("p11 = ON\r\np12 = 3\r\np13 = ON\r\n");
    EXPECT_EQ(log(), kHead +
                         crlf({"Global changes made by: ",
                               "Chain function changed         from: ON, delay: 3 sec., break: ON",
                               "                                 to: OFF"}) +
                         kEnd);
}

// Both new sides are OFF, so neither the count nor the file type follows them, though slots 17 and
// 19 differ from the old file too. The old sides are on and show theirs.
TEST_F(GlobalChangesTest, CombinedItemsShortFormsWhenOff) {
    field(16, "OFF");
    field(17, "ALL");
    field(18, "OFF");
    field(19, "DBF");
    log_against("p16 = ON\r\np17 = PASS\r\np18 = AUT\r\np19 = TXT\r\n");
    EXPECT_EQ(log(), kHead +
                         crlf({"Global changes made by: ",
                               "Screen statistics changed      from: ON , count: PASS",
                               "                                 to: OFF",
                               "Store results to file changed  from: AUT, file type: TXT",
                               "                                 to: OFF"}) +
                         kEnd);
}

// Runs the same old file twice with the same values in memory; the flag for the amplifier is the
// one difference. The first run must leave the log empty, which is why the second comparison
// expects a single entry. The voltage is logged with three decimals, so the old "14.00" becomes
// "14.000".
TEST_F(GlobalChangesTest, ExternalAmplifierValuesOnlyWhilePresent) {
    g_settings.ext_amp_rs = 0.2;
    g_settings.ext_amp_vout = 20;
    const std::string old = "p61 = 0.050\r\np63 = 14.00\r\n";
    log_against(old);
    EXPECT_EQ(log(), "");
    g_settings.ext_amplifier = 1;
    log_against(old);
    EXPECT_EQ(
        log(),
        kHead +
            crlf({"Global changes made by: ", "External Rs Ch B changed       from: 0.050 Ohm",
                  "                                 to: 0.200 Ohm",
                  "External Vo Ch B changed       from: 14.000 V",
                  "                                 to: 20.000 V"}) +
            kEnd);
}

TEST_F(GlobalChangesTest, MissingItemsAndEmptyTextsGiveNoEntry) {
    field(0, "ON ");                 // old file has no p00
    g_settings.input_48v_on[0] = 1;  // nor p82
    field(1, "");                    // never read: empty in memory
    // p01 and p08 have a value in the file but none in memory, and p07 has none in the file. An
    // empty text on either side means there is nothing to compare.
    log_against("p01 = ON\r\np07 = \r\np08 = ON\r\n");
    EXPECT_EQ(log(), "");
}

// One item at a time: the old file holds only its keys, so every other item
// is absent and gives no entry.
TEST_F(GlobalChangesTest, EveryItemWithItsLabelAndComparison) {
    // One row of the table. old_file may hold several keys on one line, parted by blanks, and the
    // loop adds the line end. set works on the global settings and runs after they were reset.
    // Some rows pin down how little of a text counts: "ONX" is equal to "ON ", and "XN" passes for
    // a multiplexer that is on.
    struct Case {
        const char* old_file;
        std::function<void()> set;
        std::vector<std::string> lines;  // the pairs; none: no entry
    } cases[] = {
        {"p00 = OFF",
         [] { std::strcpy(g_settings.global_settings[0], "ON "); },
         {"Display by approve changed     from: OFF", "                                 to: ON "}},
        {"p00 = ONX", [] { std::strcpy(g_settings.global_settings[0], "ON "); }, {}},
        {"p00 = on",
         [] { std::strcpy(g_settings.global_settings[0], "ON "); },  // upper case only
         {"Display by approve changed     from: on", "                                 to: ON "}},
        {"p02 = C:\\A&B", [] { std::strcpy(g_settings.ref_path, "C:\\A B"); }, {}},
        {"p03 = C:\\OLD",
         [] { std::strcpy(g_settings.curve_file_path, "D:\\NEW"); },
         {"Data path changed              from: C:\\OLD",
          "                                 to: D:\\NEW"}},
        // A folder without a drive is the folder the file gives, not "C:".
        {"p03 = \\OLD", [] { std::strcpy(g_settings.curve_file_path, "\\OLD"); }, {}},
        {"p03 = \\OLD",
         [] { std::strcpy(g_settings.curve_file_path, "C:"); },
         {"Data path changed              from: \\OLD", "                                 to: C:"}},
        {"p07 = ON",
         [] { std::strcpy(g_settings.global_settings[7], "AUT"); },
         {"Store data by approve changed  from: ON ", "                                 to: AUT"}},
        {"p08 = OFF",
         [] { std::strcpy(g_settings.global_settings[8], "ON "); },
         {"Graph auto scale changed       from: OFF", "                                 to: ON "}},
        {"p09 = on",
         [] { g_settings.multi_system = 0; },
         {"System multiplexer changed     from: on", "                                 to: OFF"}},
        {"p09 = XN", [] { g_settings.multi_system = 1; }, {}},
        {"p10 = OFF",
         [] { std::strcpy(g_settings.global_settings[10], "ON "); },
         {"List description field changed from: OFF", "                                 to: ON "}},
        {"p14 = OFF",
         [] { std::strcpy(g_settings.global_settings[14], "AUT"); },
         {"Store data by reject changed   from: OFF", "                                 to: AUT"}},
        {"p15 = OFF",
         [] { std::strcpy(g_settings.global_settings[15], "ON "); },
         {"User ID status changed         from: OFF", "                                 to: ON "}},
        {"p16 = ON p17 = AL",
         [] {
             // The old "AL" counts as equal to "ALL", so the shortened count is no change.
             std::strcpy(g_settings.global_settings[16], "ON ");
             std::strcpy(g_settings.global_settings[17], "ALL");
         },
         {}},
        {"p18 = OFF p19 = TXT",
         [] {
             // OFF on both sides, but the file type differs and that alone logs the pair. The
             // short form leaves the type out, so both lines read OFF.
             std::strcpy(g_settings.global_settings[18], "OFF");
             std::strcpy(g_settings.global_settings[19], "DBF");
         },
         {"Store results to file changed  from: OFF", "                                 to: OFF"}},
        {"p21 = OFF",
         [] { std::strcpy(g_settings.global_settings[21], "ON "); },
         {"User password status changed   from: OFF", "                                 to: ON "}},
        {"p33 = OFF",
         [] { std::strcpy(g_settings.global_settings[33], "ON "); },
         {"Reload screen stat. changed    from: OFF", "                                 to: ON "}},
        {"p34 = OFF",
         [] { std::strcpy(g_settings.global_settings[34], "ON "); },
         {"Graph display delay changed    from: OFF", "                                 to: ON "}},
        {"p44 = 0",
         [] { g_settings.gain_adjust[0] = -1.5f; },
         {"Input 11 gain adj. changed     from: 0", "                                 to: -1.50"}},
        {"p45 = 0",
         [] { g_settings.gain_adjust[1] = 1.5f; },
         {"Input 12 gain adj. changed     from: 0", "                                 to: 1.50"}},
        {"p46 = 0",
         [] { g_settings.gain_adjust[2] = 1.5f; },
         {"Channel C gain adj. changed    from: 0", "                                 to: 1.50"}},
        {"p47 = 0",
         [] { g_settings.gain_adjust[3] = 1.5f; },
         {"Input 13 gain adj. changed     from: 0", "                                 to: 1.50"}},
        {"p48 = 0",
         [] { g_settings.gain_adjust[4] = 1.5f; },
         {"Input 21 gain adj. changed     from: 0", "                                 to: 1.50"}},
        {"p49 = 0",
         [] { g_settings.gain_adjust[5] = 1.5f; },
         {"Input 22 gain adj. changed     from: 0", "                                 to: 1.50"}},
        {"p50 = 0",
         [] { g_settings.gain_adjust[7] = 1.5f; },
         {"Input 23 gain adj. changed     from: 0", "                                 to: 1.50"}},
        {"p50 = 1.499", [] { g_settings.gain_adjust[7] = 1.5f; }, {}},  // the same at two decimals
        {"p51 = 38.08",
         [] { g_settings.mic_sensitivity[0] = 5.5; },
         {"11 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: - 5.50 dB"}},
        {"p52 = 38.08",
         [] { g_settings.mic_sensitivity[1] = 40; },
         {"12 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: -40.00 dB"}},
        {"p53 = 38.08",
         [] { g_settings.mic_sensitivity[2] = 40; },
         {"13 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: -40.00 dB"}},
        {"p54 = 38.08",
         [] { g_settings.mic_sensitivity[3] = 40; },
         {"21 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: -40.00 dB"}},
        {"p55 = 38.08",
         [] { g_settings.mic_sensitivity[4] = 40; },
         {"22 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: -40.00 dB"}},
        {"p56 = 38.08",
         [] { g_settings.mic_sensitivity[5] = 40; },
         {"23 Spl sensitivity changed     from: -38.08 dB",
          "                                 to: -40.00 dB"}},
        {"p61 = 0.05",
         [] {
             // Without this flag the row would pass for the wrong reason, since the item would not
             // be compared. With it, 0.0504 rounds to 0.050 and equals the old 0.05.
             g_settings.ext_amplifier = 1;
             g_settings.ext_amp_rs = 0.0504;
         },
         {}},
        {"p63 = 14.004",
         [] {
             // The comparison is coarser than the three decimals the log prints: 14.004 and 14 are
             // the same voltage here.
             g_settings.ext_amplifier = 1;
             g_settings.ext_amp_vout = 14;
         },
         {}},
        {"p67 = OFF",
         [] { std::strcpy(g_settings.global_settings[67], "ON "); },
         {"Repeat test by reject changed  from: OFF", "                                 to: ON "}},
        {"p68 = OFF",
         [] { std::strcpy(g_settings.global_settings[68], "ON "); },
         {"Repeat test C2 stop changed    from: OFF", "                                 to: ON "}},
        {"p83 = ON",
         [] { g_settings.input_48v_on[1] = 0; },
         {"+48 Volt on input 2            from: ON", "                                 to: OFF"}},
        {"p84 = ON",
         [] { g_settings.input_48v_on[2] = 0; },
         {"+48 Volt on input 2            from: ON", "                                 to: OFF"}},
        {"p86 = OFF",
         [] { g_settings.third_system = 1; },
         {"Multiplex System 3             from: OFF", "                                 to: ON "}},
        {"p87 = 3", [] { g_settings.noise_repeat_count = 2; }, {}},
        {"p87 = 9",
         [] { g_settings.noise_repeat_count = 1; },
         {"Noise Repeat Count             from: 9", "                                 to: 2    "}},
        {"p87 = 2",
         [] { g_settings.noise_repeat_count = 7; },  // no to-line for a count outside 0..3
         {"Noise Repeat Count             from: 2"}},
        // Keys without an item, and keys after p87, give no entry.
        {"p22 = OFF p29 = 5 p31 = ON p35 = ON p39 = USER p69 = ON p76 = 2 p77 = 3 p78 = 1 "
         "p81 = ON p85 = ON",
         [] {
             // The slots get texts that differ from the old file, so an empty log shows that these
             // keys are not compared, and not that they happened to match.
             for (int k : {22, 31, 35, 69, 81, 85})
                 std::strcpy(g_settings.global_settings[k], "XX");
             for (int k : {29, 39, 76, 77, 78}) std::strcpy(g_settings.global_settings[k], "0");
         },
         {}},
        {"p87 = 1 p00 = OFF", [] { std::strcpy(g_settings.global_settings[0], "ON "); }, {}},
    };
    for (const Case& c : cases) {
        // Clears what the row before it set. The fixed clock has to outlast this, because later
        // rows still expect the date line of kHead.
        reset_all_state();
        // Entries are appended, so the log of the row before must go. remove() just returns false
        // when there is no file, as after a row without an entry.
        std::filesystem::remove(dir / "LOG" / "V7_LOG.TXT");
        c.set();
        log_against(std::string(c.old_file) + "\r\n");
        // The author is not set after the reset, so the name after the colon is empty.
        std::vector<std::string> lines = {"Global changes made by: "};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        // A row without lines expects an empty log: not even the date and author lines may be
        // written. The old text is printed on failure to tell which row it was.
        EXPECT_EQ(log(), c.lines.empty() ? "" : kHead + crlf(lines) + kEnd) << c.old_file;
    }
}

// A byte of 0xFF turns into -1 when a signed char is widened, the usual value of EOF. A copy loop
// that mixes the two up would stop there and lose the rest of the path and the closing line of
// stars.
TEST_F(GlobalChangesTest, EntryWithAByteFFIsAppendedWhole) {
    std::strcpy(g_settings.stat_path,
                "C:\\D\xff"
                "TA\\");
    field(30, "ON ");
    log_against("p30 = OFF\r\np32 = C:\\OLD\\\r\n");
    EXPECT_EQ(log(),
              kHead +
                  crlf({"Global changes made by: ", "Delete stat. function changed  from: OFF",
                        "                                 to: ON ",
                        "Result file path changed       from: C:\\OLD\\",
                        "                                 to: C:\\D\xff"
                        "TA\\"}) +
                  kEnd);
}

// No old file is written here, and the call goes through write_sw_config to show that the failed
// comparison does not stop the saving that follows.
TEST_F(GlobalChangesTest, MissingOldFileIsFatalAndTheSettingsAreStillWritten) {
    field(0, "ON ");
    BoxScript script;
    script.answer(BoxAnswer::Cancel);  // closed without ending the program
    write_sw_config(home);
    // An ASSERT, because the next lines index the first box and must not run when there is none.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(script.shown()[0].text, "-glo 1, ERROR: no sw-config-file found ??");
    EXPECT_EQ(log(), "");
    // Eleven characters are exactly the first line, "p00 = ON " being nine and the line end two.
    EXPECT_EQ(get("Z950-SW.CFG").substr(0, 11), "p00 = ON \r\n");
}

// A key of the old file without "=" holds no old value: nothing is compared
// for it and nothing is said (its reader named it at the start).
TEST_F(GlobalChangesTest, AnOldKeyWithoutEqualsIsNotCompared) {
    // p00 is a complete line and serves as the control: its pair must appear, which proves that
    // the comparison ran and did not stop at the broken p01 after it.
    put("Z950-SW.CFG", "p00 = OFF\r\np01\r\n");
    field(0, "ON ");
    field(1, "ON ");
    BoxScript script;
    log_global_settings_changes(home);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_NE(log().find("Display by approve changed     from: OFF"), std::string::npos);
    // Slot 1 holds "ON ", so a p01 taken as an empty or OFF value could have been logged; its
    // label must be absent.
    EXPECT_EQ(log().find("Display by reject"), std::string::npos);
}

}  // namespace
