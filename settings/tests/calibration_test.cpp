/*
 * Checks how seven calibration factors move between g_settings and a text file named after the
 * serial number in g_app. The writer and the reader build the same name, so the serial has to be
 * set before either is called. The reader limits what it takes and reports damage in message
 * boxes; the writer stores factors as they are but refuses serials outside one range. Where a box
 * is expected, its answer is scripted before the call.
 */
#include "settings/calibration.h"
#include "settings/station_serial.h"
#include "settings_fixture.h"

namespace {

class CalibrationTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // This serial gives the name Z9_3456.cfg, which tests below put and get by hand; some set
        // another serial themselves.
        g_app.instrument_serial = 213456;
    }
    // The index is the number in the file's key: factors[0] is p00, factors[6] is p06. The
    // expected arrays below rely on this order. The pointers lead into the global g_settings, so a
    // write through them is what the writer sees.
    double* factors[7] = {&g_settings.calibration_gain, &g_settings.output_cal[0],
                          &g_settings.output_cal[1],    &g_settings.impedance_cal[0],
                          &g_settings.impedance_cal[1], &g_settings.load_cal[0],
                          &g_settings.load_cal[1]};
};

TEST_F(CalibrationTest, FileNameFromTheSerialDigitsAfterTheSecond) {
    // The first two digits are dropped, rather than the last four kept: 1234567 gives 34567.
    // Nothing is left of 12 or 0, so both give the bare Z9_.cfg.
    struct Case {
        int serial;
        const char* name;
    } cases[] = {{213456, "Z9_3456.cfg"}, {210000, "Z9_0000.cfg"}, {219999, "Z9_9999.cfg"},
                 {12, "Z9_.cfg"},         {0, "Z9_.cfg"},          {1234567, "Z9_34567.cfg"}};
    for (const Case& c : cases) EXPECT_EQ(calibration_file_name(c.serial), c.name) << c.serial;
}

// The serial number names the calibration file: one that no int holds, or
// that goes on after its digits, is never cut or wrapped into another
// instrument's number; it is named and the station goes on without one.
TEST_F(CalibrationTest, StationSerialNumberIsTakenWholeOrNamed) {
    // The limit is on digits, not on what an int holds: 2134560000 fits in 32 bits but has ten
    // digits and is refused. 4294967297 is 2^32 + 1 and would wrap to 1. The word none gives 0
    // without a box.
    struct Case {
        const char* file;
        int serial;
        const char* named;  // the word in the box, or nullptr for none
    } cases[] = {
        {"sn = 213456\r\n", 213456, nullptr},
        {"sn = 999999999\r\n", 999999999, nullptr},
        {"sn = 4294967297\r\n", 0, "4294967297"},
        {"sn = 2134560000\r\n", 0, "2134560000"},
        {"sn = 21345x\r\n", 0, "21345x"},
        {"sn = 213456.0\r\n", 0, "213456.0"},
        {"sn = none\r\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        put("Z950-SN.CFG", c.file);
        // Each case starts with a valid serial, so a 0 shows that loading cleared it.
        g_app.instrument_serial = 213456;
        BoxScript script;
        if (c.named) script.answer(BoxAnswer::Ok);
        EXPECT_EQ(load_instrument_serial(home), c.serial);
        EXPECT_EQ(g_app.instrument_serial, c.serial);
        ASSERT_TRUE(script.done());
        if (c.named) {
            EXPECT_EQ(script.shown()[0].text,
                      std::string("ERROR: Z950-SN.CFG: the serial number ") + c.named +
                          " is not a number of at most nine digits.\nThe program goes on "
                          "without a serial number.");
        }
    }
}

TEST_F(CalibrationTest, WriterPutsSevenLinesWithThreeDecimals) {
    // The double nearest to 1.2345 lies just below it, so it is written as 1.234, not 1.235. The
    // gain 1.6 goes out unchanged although the reader would limit it.
    const double values[7] = {1.6, 0.987, 1.0, 1.8, 0.5, 0.2, 1.2345};
    for (int i = 0; i < 7; ++i) *factors[i] = values[i];
    BoxScript script;
    write_calibration_file(home);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(get("Z9_3456.cfg"), crlf({"p00 = 1.600", "p01 = 0.987", "p02 = 1.000", "p03 = 1.800",
                                        "p04 = 0.500", "p05 = 0.200", "p06 = 1.234"}));
}

TEST_F(CalibrationTest, ReadBackRestoresEveryFactorWithinItsRange) {
    // These lie inside the reading ranges and have one decimal, so the file's three decimals bring
    // back exactly the same doubles.
    const double values[7] = {1.2, 0.8, 1.3, 0.6, 1.7, 0.3, 1.9};
    for (int i = 0; i < 7; ++i) *factors[i] = values[i];
    BoxScript script;
    write_calibration_file(home);
    for (double* f : factors) *f = 0;
    read_calibration_file(home);
    EXPECT_TRUE(script.shown().empty());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(*factors[i], values[i]) << i;

    // A gain stored from the calibration dialog above the reading range.
    g_settings.calibration_gain = 1.6;
    write_calibration_file(home);
    read_calibration_file(home);
    EXPECT_EQ(g_settings.calibration_gain, 1.41);
}

TEST_F(CalibrationTest, ValuesAreBroughtIntoTheirRanges) {
    // P03 shows that the case of a key does not matter; p07 and p10 are passed over without a box.
    put("Z9_3456.cfg",
        "p00 = 3.0\r\np01 = 0.1\r\np02 = 9\r\nP03 = 5\r\np04 = 0\r\np05 = -0.1\r\np06 = 0\r\n"
        "p07 = 1.5\r\np10 = 1.5\r\n");
    BoxScript script;
    read_calibration_file(home);
    EXPECT_TRUE(script.shown().empty());
    // The impedance and load factors reach low enough for production's Re
    // (its factor 4.32 takes off 4.32 x the load factor) to read true.
    const double expected[7] = {1.41, 0.7, 1.5, 1.8, 0.3, 0.0, 0.0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(*factors[i], expected[i]) << i;

    // The other end of each range.
    put("Z9_3456.cfg",
        "p00 = 0.5\r\np01 = 2\r\np02 = 0.6\r\np03 = 0.1\r\np04 = 2\r\np05 = 3\r\n"
        "p06 = 2.0\r\n");
    read_calibration_file(home);
    // Both ends are now fixed: 0.708 to 1.41 for the gain, 0.7 to 1.5 for output, 0.3 to 1.8 for
    // impedance and 0 to 2 for load.
    const double other_end[7] = {0.708, 1.5, 0.7, 0.3, 1.8, 2.0, 2.0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(*factors[i], other_end[i]) << i;
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(CalibrationTest, MissingEqualsIsReportedAndTheValueStillTaken) {
    // The value after the colon still counts for p01. p03 has no value at all, so it gets its own
    // box and is listed again among the missing keys.
    put("Z9_3456.cfg", "p01 : 1.1\r\np02 = 1.2\r\np03\r\n");
    BoxScript script;
    script.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    read_calibration_file(home);
    const std::string message =
        "ERROR: Missing '=' in Z9_3456.cfg file.\nThe System will be out of calibration!!";
    // The colon line, the cut-off last line, and the keys the file lacks.
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[2].text,
              "Calibration file Z9_3456.cfg is damaged:\n"
              "  p00, p03, p04, p05, p06 are missing, 1.000 is used\n"
              "The damaged file is kept as Z9_3456.cfg.bad.\n"
              "The System will be out of calibration!!");
    EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(script.shown()[0].text, message + "\nZ9_3456.cfg, line 1: p01 : 1.1");
    EXPECT_EQ(script.shown()[1].text, message + "\nZ9_3456.cfg, line 3: p03");
    EXPECT_EQ(g_settings.output_cal[0], 1.1);
    EXPECT_EQ(g_settings.output_cal[1], 1.2);
    EXPECT_EQ(g_settings.impedance_cal[0], 1.0);
}

TEST_F(CalibrationTest, MissingFileLeavesEveryFactorAtOne) {
    for (double* f : factors) *f = 0.5;
    g_app.instrument_serial = 0;
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    read_calibration_file(home);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(script.shown()[0].text,
              "Calibration file Z9_.cfg not found.\nThe System will be out of calibration!!");
    for (double* f : factors) EXPECT_EQ(*f, 1.0);
}

TEST_F(CalibrationTest, WritingNeedsASerialOfTheStation) {
    for (int serial : {0, 209999, 220000}) {
        g_app.instrument_serial = serial;
        BoxScript script;
        script.answer(BoxAnswer::Ok);
        write_calibration_file(home);
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, BoxKind::FatalError);
        EXPECT_EQ(script.shown()[0].text, "ERROR: can not create z950-hw-calbration-file no sn??");
        EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
    }
    for (int serial : {210000, 219999}) {
        g_app.instrument_serial = serial;
        BoxScript script;
        write_calibration_file(home);
        EXPECT_TRUE(script.shown().empty()) << serial;
    }
}

TEST_F(CalibrationTest, CreateFailureIsFatal) {
    // The writer makes its new file under the name with a tilde, so a directory of that name makes
    // it fail.
    std::filesystem::create_directory(dir / "Z9_3456.cfg~");
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    write_calibration_file(home);
    ASSERT_EQ(script.shown().size(), 1u);
    // The box names the file and the system's reason.
    EXPECT_EQ(script.shown()[0].text,
              std::string("ERROR: can not create z950-hw-calbration-file ??") + "\n" +
                  std::string("Z9_3456.cfg") + "\nIs a directory");
}

TEST_F(CalibrationTest, BinaryJunkNeverCrashes) {
    std::string junk(3000, '\0');
    // 97 is odd, so the bytes run through all 256 values before repeating, starting 3, 100, 197;
    // zero bytes and line ends are among them.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 97 + 3) & 0xFF);
    put("Z9_3456.cfg", junk);
    BoxScript script;
    read_calibration_file(home);
    for (double* f : factors) {
        EXPECT_GE(*f, 0.0);
        EXPECT_LE(*f, 2.0);
    }
}

}  // namespace
