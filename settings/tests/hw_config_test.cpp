/*
 * Checks the reader and the writer of Z950-HW.CFG by comparing settings and file text after each.
 * The reader sets the defaults first and then applies the keys it finds, so a file with only an
 * unknown key serves to get plain defaults. The fixture's read() and write() also demand that no
 * message box appears; tests that expect one call the functions directly under their own
 * BoxScript. The instrument serial and the buffer size source are globals that change the outcome,
 * so SetUp fixes both.
 */
#include <cstring>
#include <functional>

#include "app/change_log_file.h"
#include "settings/hw_config.h"
#include "settings_fixture.h"

namespace {

// One line for each key in file order, with the writer's widths: p21 has four digits filled with
// zeros, p26 and p36 three, p42 four places filled with blanks, p27 and p28 six decimals. The
// defaults p17 = 3 and p46 = 1 let tests tell a key read as 0 from one left alone.
const std::vector<std::string> kDefaultLines = {
    "p00 = 0",        "p01 = 0",        "p02 = 0",    "p03 = 0",
    "p04 = 0",        "p05 = 0",        "p06 = 0",    "p07 = 0",
    "p08 = 0",        "p09 = 0",        "p10 = 0",    "p11 = 0",
    "p12 = 0",        "p13 = 0",        "p14 = 0",    "p15 = 0",
    "p16 = 0",        "p17 = 3",        "p18 = 0",    "p19 = 0",
    "p20 = 0",        "p21 = 0000",     "p22 = 0",    "p23 = 0",
    "p24 = 0",        "p25 = 0",        "p26 = 000",  "p27 = 1.000000",
    "p28 = 1.000000", "p29 = 0",        "p30 = 0",    "p31 = REJECTED",
    "p32 = 0",        "p33 = APPROVED", "p34 = 0",    "p35 = Ambient Noise",
    "p36 = 000",      "p37 = 0",        "p38 = 0",    "p39 = 0",
    "p40 = 0",        "p41 = 0",        "p42 =  128", "p43 = 0",
    "p44 = 0",        "p45 = 0",        "p46 = 1",    "p47 = 0"};

class HwConfigTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The start-up makes it; where the change log cannot be written a
        // box names what the reader took otherwise.
        changelog::make_log_dir(home);
        g_app.instrument_serial = 210001;
        // Without a source the writer takes p42 from g_settings.asio_buffer_size. The old source
        // is kept because it has to be put back for later tests.
        previous_source_ = set_buffer_size_source(nullptr);
    }
    void TearDown() override {
        set_buffer_size_source(previous_source_);
        SettingsTest::TearDown();
    }
    void read(const std::string& text) {
        put("Z950-HW.CFG", text);
        BoxScript script;
        EXPECT_EQ(read_hw_config_file(home), 0);
        // The streamed part is evaluated only when the check fails, so shown()[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text;
    }
    void write() {
        BoxScript script;
        write_hw_config_file(home);
        EXPECT_TRUE(script.shown().empty());
    }
    BufferSizeSource previous_source_ = nullptr;
};

TEST_F(HwConfigTest, DefaultsAreWrittenAsFortyEightLines) {
    g_settings.hw_config[5] = 2;  // overwritten by the defaults
    read("p48 = 0\r\n");          // no key the program keeps: the defaults
    ASSERT_EQ(kDefaultLines.size(), 48u);
    write();
    EXPECT_EQ(get("Z950-HW.CFG"), crlf(kDefaultLines));
    EXPECT_EQ(g_settings.hw_config[30], 1);
    EXPECT_EQ(g_settings.analysis_in_worker, 1);
}

TEST_F(HwConfigTest, WidthsOfTheWriter) {
    read("p48 = 0\r\n");  // no key the program keeps: the defaults
    // Each value tries one width: 100 is filled to 0100, -5 to -05 with the sign counted, 7 to
    // 007, 8192 fills its four places, and 12 outgrows its single place without being cut.
    g_settings.hw_config[21] = 100;
    g_settings.latency_correction = -5;
    g_settings.phase_delay_base = 7;
    g_settings.output_cal[0] = 0.987;
    g_settings.asio_buffer_size = 8192;
    g_settings.hw_config[26] = 12;  // p41: "%1d" is a minimum width
    write();
    std::string text = get("Z950-HW.CFG");
    for (const char* line : {"p21 = 0100\r\n", "p26 = -05\r\n", "p36 = 007\r\n",
                             "p27 = 0.987000\r\n", "p42 = 8192\r\n", "p41 = 12\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(HwConfigTest, ValuesAreClampedOrZeroedByTheirKey) {
    // Values out of range follow one of two rules. Selections such as p05 and switches such as p29
    // fall to 0, and so does the number p21: 10000 gives 0, not 9999. Quantities go to the nearer
    // limit: p26 to -1000 or 1000, p36 to 0 or 999, p42 to 32 or 8192. The switches p37, p38, p46
    // and p47 follow this second rule, so p37 = 7 gives 1.
    struct Case {
        const char* line;
        // For p17, whose default is 3, a result of 0 shows that the value was zeroed and not
        // merely ignored. p42 = 100 becomes 128 although it lies between the limits, while 64
        // stays as it is.
        std::function<bool()> check;
    } cases[] = {
        {"p05 = 7", [] { return g_settings.hw_config[5] == 0; }},
        {"p05 = 3", [] { return g_settings.hw_config[5] == 3; }},
        {"p15 = 2", [] { return g_settings.hw_config[15] == 2; }},
        {"p15 = 3", [] { return g_settings.hw_config[15] == 0; }},
        {"p18 = 2", [] { return g_settings.hw_config[18] == 0; }},
        {"p17 = 4", [] { return g_settings.hw_config[17] == 0; }},
        {"p21 = 12000", [] { return g_settings.hw_config[21] == 0; }},
        {"p21 = 0250", [] { return g_settings.hw_config[21] == 250; }},
        {"p21 = 10000", [] { return g_settings.hw_config[21] == 0; }},
        {"p22 = 1", [] { return g_settings.hw_config[22] == 0; }},
        {"p26 = -2000", [] { return g_settings.latency_correction == -1000; }},
        {"p26 = 1500", [] { return g_settings.latency_correction == 1000; }},
        {"p27 = 3.5", [] { return g_settings.output_cal[0] == 2.0; }},
        {"p28 = 0.1", [] { return g_settings.output_cal[1] == 0.5; }},
        {"p36 = 1200", [] { return g_settings.phase_delay_base == 999; }},
        {"p37 = 7", [] { return g_settings.swap_inputs == 1; }},
        {"p39 = -3", [] { return g_settings.model_flag == 0; }},
        {"p40 = 1", [] { return g_settings.output_pulse_negative == 1; }},
        {"p41 = 2", [] { return g_settings.hw_config[26] == 2; }},
        {"p42 = 100", [] { return g_settings.asio_buffer_size == 128; }},
        {"p42 = 16", [] { return g_settings.asio_buffer_size == 32; }},
        {"p42 = 20000", [] { return g_settings.asio_buffer_size == 8192; }},
        {"p42 = 64", [] { return g_settings.asio_buffer_size == 64; }},
        {"p43 = 3", [] { return g_settings.hw_config[27] == 3; }},
        {"p44 = 1", [] { return g_settings.hw_config[28] == 1 && g_settings.right_invert == 1; }},
        {"p44 = 2", [] { return g_settings.hw_config[28] == 0 && g_settings.right_invert == 0; }},
        {"p45 = 2", [] { return g_settings.hw_config[29] == 2 && g_settings.ext_amp_mode == 2; }},
        {"p45 = 3", [] { return g_settings.hw_config[29] == 0 && g_settings.ext_amp_mode == 0; }},
        {"p46 = 5", [] { return g_settings.hw_config[30] == 1; }},
        {"p46 = 0", [] { return g_settings.hw_config[30] == 0; }},
        {"p47 = 9",
         [] { return g_settings.hw_config[31] == 1 && g_settings.pc_sound_monitor_on == 1; }},
        {"p16 = 4", [] { return g_settings.hw_config[16] == 0; }},
        {"p20 = 3", [] { return g_settings.hw_config[20] == 3; }},
        {"p20 = 4", [] { return g_settings.hw_config[20] == 0; }},
        {"p23 = 4", [] { return g_settings.hw_config[23] == 0; }},
        {"p25 = -1", [] { return g_settings.hw_config[25] == 0; }},
        {"p19 = 1", [] { return g_settings.hw_config[19] == 1; }},
        {"p19 = 2", [] { return g_settings.hw_config[19] == 0; }},
        {"p21 = -1", [] { return g_settings.hw_config[21] == 0; }},
        {"p29 = 2", [] { return g_settings.reject_flag_yellow == 0; }},
        {"p30 = 1", [] { return g_settings.reject_text_on == 1; }},
        {"p32 = 2", [] { return g_settings.approve_text_on == 0; }},
        {"p34 = -1", [] { return g_settings.noise_text_on == 0; }},
        {"p36 = -5", [] { return g_settings.phase_delay_base == 0; }},
        {"p38 = 5", [] { return g_settings.monitor_disabled == 1; }},
        {"p40 = -1", [] { return g_settings.output_pulse_negative == 0; }},
        {"p47 = -3",
         [] { return g_settings.hw_config[31] == 0 && g_settings.pc_sound_monitor_on == 0; }},
        {"p31 = ABCDEFGHIJKLMNOPQRSTUVW",
         [] { return std::strcmp(g_settings.label_rejected, "ABCDEFGHIJKLMNOP") == 0; }},
        // A label runs on to the next key, blanks and all.
        {"p35 = Ambient Noise\r\np36 = 000",
         [] { return std::strcmp(g_settings.label_ambient_noise, "Ambient Noise") == 0; }},
        {"p35 = Ambient Noise",
         [] { return std::strcmp(g_settings.label_ambient_noise, "Ambient Noise") == 0; }},
        {"p33 = Good  Unit   Here\r\np34 = 1",
         [] {
             // A run of blanks in a label is read as one, and p34 on the next line still ends the
             // label. A label keeps at most 16 characters: "Bad unit number " in the next case is
             // exactly 16 with its last blank.
             return std::strcmp(g_settings.label_approved, "Good Unit Here") == 0 &&
                    g_settings.noise_text_on == 1;
         }},
        {"p31 = Bad unit number seventeen",
         [] { return std::strcmp(g_settings.label_rejected, "Bad unit number ") == 0; }},
        {"P05 = 2", [] { return g_settings.hw_config[5] == 2; }},
        {"p05x = 2", [] { return g_settings.hw_config[5] == 2; }},
        {"p48 = 2", [] { return g_settings.hw_config[17] == 3; }},
        {"p50 = 2", [] { return g_settings.hw_config[17] == 3; }},
        // Past 32 bits a number takes its key's rule for a large value; it
        // never wraps into the range (4294967297 would be 1).
        {"p05 = 4294967297", [] { return g_settings.hw_config[5] == 0; }},
        {"p21 = 4294967396", [] { return g_settings.hw_config[21] == 0; }},
        {"p26 = 4294967196", [] { return g_settings.latency_correction == 1000; }},
        {"p26 = -4294967396", [] { return g_settings.latency_correction == -1000; }},
        {"p36 = 99999999999999999999", [] { return g_settings.phase_delay_base == 999; }},
        {"p42 = 4294967424", [] { return g_settings.asio_buffer_size == 8192; }},
        {"p46 = -4294967295", [] { return g_settings.hw_config[30] == 0; }},
        {"p47 = 2147483648", [] { return g_settings.hw_config[31] == 1; }},
    };
    for (const Case& c : cases) {
        // The serial has to be set after the reset: were it 0, the reader would leave the file
        // alone and return 0 without a box, and read() would not notice.
        reset_all_state();
        g_app.instrument_serial = 210001;
        read(std::string(c.line) + "\r\n");
        // The large numbers are such that wrapping would show: p42 = 4294967424 is 2^32 + 128 and
        // would pass as 128, where 8192 is expected; p47 = 2147483648 is 2^31, negative in 32
        // bits, and would give 0 where 1 is expected.
        EXPECT_TRUE(c.check()) << c.line;
    }
}

TEST_F(HwConfigTest, AbsentKeysKeepTheirDefaults) {
    // Both entries are moved off their defaults of 1 and 3, to show that the reader does not build
    // on what memory held.
    g_settings.hw_config[30] = 0;
    g_settings.hw_config[17] = 0;
    read("p00 = 1\r\n");
    EXPECT_EQ(g_settings.hw_config[30], 1);
    EXPECT_EQ(g_settings.hw_config[17], 3);
    EXPECT_STREQ(g_settings.label_approved, "APPROVED");
}

// A key whose value never came is dropped. A key without "=" gets the error
// box naming its line wherever it stands and is not read; the program goes
// on.
TEST_F(HwConfigTest, EqualsSignRules) {
    const struct {
        std::string text;
        int line;
    } cases[] = {{"p01 2\r\np02 = \r\np03 = 3\r\n", 1}, {"p02 = \r\np03 = 3\r\np01 2\r\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        reset_all_state();
        g_app.instrument_serial = 210001;
        put("Z950-HW.CFG", c.text);
        BoxScript script;
        read_hw_config_file(home);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(script.shown()[0].text,
                  "ERROR: Missing '=' in z950-hw-config-file ??\nZ950-HW.CFG, line " +
                      std::to_string(c.line) +
                      ": p01 2\nThe line is not read and is left out when the file is written "
                      "again.");
        EXPECT_EQ(g_settings.hw_config[1], 0);
        // p02 stays at 0: neither the 2 of the broken line nor the 3 of p03 is taken for the value
        // it lacks.
        EXPECT_EQ(g_settings.hw_config[2], 0);
        EXPECT_EQ(g_settings.hw_config[3], 3);
    }
}

TEST_F(HwConfigTest, LastKeyIsProcessedAgainWithTheValueHeld) {
    {
        // The word held at the end is no number: named, and p06 keeps what its
        // line gave.
        put("Z950-HW.CFG", "p05 = 2\r\np46 = 0\r\np06 = 3 junk\r\n");
        BoxScript script;
        read_hw_config_file(home);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_NE(script.shown()[0].text.find(
                      "line 3: the value junk of p06 cannot be read and is not used"),
                  std::string::npos);
        EXPECT_EQ(g_settings.hw_config[6], 3);
        EXPECT_EQ(g_settings.hw_config[kHwRunInit], 0);
    }
    // An empty value in the last line must bring no box, and the 3 that p06 held from the block
    // above must not survive.
    read("p05 = 2\r\np06 =\r\n");  // no value: reads as 0
    EXPECT_EQ(g_settings.hw_config[6], 0);
}

TEST_F(HwConfigTest, MissingFileShowsErrorAndKeepsDefaults) {
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    EXPECT_EQ(read_hw_config_file(home), 1);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(script.shown()[0].text, "ERROR: no z950-hw-config-file found ??");
    EXPECT_EQ(g_settings.hw_config[17], 3);
    write();  // the next shut-down creates it
    EXPECT_EQ(get("Z950-HW.CFG"), crlf(kDefaultLines));
}

TEST_F(HwConfigTest, WithoutSerialTheStoredFileIsNeitherReadNorReplaced) {
    const std::string stored = "p05 = 2\r\n";
    put("Z950-HW.CFG", stored);
    g_app.instrument_serial = 0;
    BoxScript script;
    EXPECT_EQ(read_hw_config_file(home), 0);
    EXPECT_EQ(g_settings.hw_config[5], 0);
    write_hw_config_file(home);
    EXPECT_EQ(get("Z950-HW.CFG"), stored);
    // A station without the file gets one.
    std::filesystem::remove(dir / "Z950-HW.CFG");
    // Serial 0 holds back the replacing of a file, not the creating. The settings are still at
    // their defaults here, so the default lines come out.
    write_hw_config_file(home);
    EXPECT_EQ(get("Z950-HW.CFG"), crlf(kDefaultLines));
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(HwConfigTest, RoundTripKeepsEveryValue) {
    read("p48 = 0\r\n");  // no key the program keeps: the defaults
    // i % 4 gives mixed values from 0 to 3; the lines below correct the entries with a narrower
    // range. Entry 15 would get 3 but allows up to 2, and entry 18 would get 2 but allows up to 1.
    // The reader would turn both to 0 and the round trip would differ.
    for (int i = 0; i < 32; ++i) g_settings.hw_config[i] = i % 4;
    g_settings.hw_config[15] = 2;
    g_settings.hw_config[18] = g_settings.hw_config[19] = 1;
    g_settings.hw_config[21] = 9999;
    g_settings.hw_config[22] = 0;
    g_settings.hw_config[29] = 2;
    g_settings.hw_config[30] = g_settings.hw_config[31] = 1;
    g_settings.latency_correction = -999;
    // Uses each of the six decimals the writer prints, so the number read back is equal to this
    // one, not just close.
    g_settings.output_cal[0] = 1.234567;
    g_settings.output_cal[1] = 0.5;
    g_settings.reject_flag_yellow = g_settings.reject_text_on = g_settings.approve_text_on =
        g_settings.noise_text_on = 1;
    std::strcpy(g_settings.label_rejected, "BAD");
    std::strcpy(g_settings.label_approved, "GOOD_UNIT");
    std::strcpy(g_settings.label_ambient_noise, "NOISE!");
    g_settings.phase_delay_base = 999;
    g_settings.swap_inputs = g_settings.monitor_disabled = g_settings.model_flag =
        g_settings.output_pulse_negative = 1;
    g_settings.asio_buffer_size = 512;
    write();
    std::string first = get("Z950-HW.CFG");
    int saved[32];
    std::memcpy(saved, g_settings.hw_config, sizeof saved);
    read(first);
    EXPECT_EQ(std::memcmp(saved, g_settings.hw_config, sizeof saved), 0);
    EXPECT_EQ(g_settings.latency_correction, -999);
    EXPECT_EQ(g_settings.output_cal[0], 1.234567);
    EXPECT_STREQ(g_settings.label_approved, "GOOD_UNIT");
    EXPECT_EQ(g_settings.asio_buffer_size, 512);
    EXPECT_EQ(g_settings.right_invert, g_settings.hw_config[28] == 1);
    EXPECT_EQ(g_settings.ext_amp_mode, 2);
    // Writing once more covers the fields not compared one by one, such as swap_inputs and the
    // other labels: a value lost in reading would change the text.
    write();
    EXPECT_EQ(get("Z950-HW.CFG"), first);
}

TEST_F(HwConfigTest, DefaultFileIsWrittenBackAsItWasRead) {
    const std::string defaults = crlf(kDefaultLines);
    // The second pass reads what the first wrote, so a drift in widths or line ends would show
    // there.
    for (int pass = 0; pass < 2; ++pass) {
        read(pass == 0 ? defaults : get("Z950-HW.CFG"));
        write();
        EXPECT_EQ(get("Z950-HW.CFG"), defaults) << "pass " << pass;
    }
}

int no_buffer() {
    return 0;
}

TEST_F(HwConfigTest, BufferSizeInUseIsRecorded) {
    read("p42 = 64\r\n");
    // A source outranks the setting when writing: p42 gets its 0 and not the 64 read before. The
    // reader then lifts 0 to the lower limit, which is why 32 comes back.
    set_buffer_size_source(&no_buffer);  // the engine never obtained a size
    write();
    EXPECT_NE(get("Z950-HW.CFG").find("p42 =    0\r\n"), std::string::npos);
    read(get("Z950-HW.CFG"));
    EXPECT_EQ(g_settings.asio_buffer_size, 32);
}

TEST_F(HwConfigTest, BinaryJunkAndLongWords) {
    std::string junk(5000, '\0');
    // Repeatable junk that contains every byte value: 131 is odd, so i * 131 + 7 runs through all
    // 256 values before it repeats, starting 7, 138, 13. Zero bytes, line ends and equals signs
    // are thus among the 5000.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    put("Z950-HW.CFG", junk + "\r\np33 = " + std::string(500, 'L') + "\r\n");
    BoxScript script;
    // Called directly, since read() would fail on a box and junk may bring some. The reader has to
    // get past the junk to p33 and keep 16 of its 500 letters.
    read_hw_config_file(home);
    EXPECT_EQ(std::string(g_settings.label_approved), std::string(16, 'L'));
}

TEST_F(HwConfigTest, WriteFailureIsFatal) {
    // A directory under the name with the tilde makes the writer fail, which shows that it creates
    // that file and does not go straight to Z950-HW.CFG. The box still names the real file.
    std::filesystem::create_directory(dir / "Z950-HW.CFG~");
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    write_hw_config_file(home);
    ASSERT_EQ(script.shown().size(), 1u);
    // The box names the file and the system's reason.
    EXPECT_EQ(script.shown()[0].text, std::string("ERROR: create z950-hw-config-file ??") + "\n" +
                                          std::string("Z950-HW.CFG") + "\nIs a directory");
    // BoxScript records the fatal exit, so the test goes on and can check the code.
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

}  // namespace
