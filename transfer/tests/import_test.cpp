// The type import: export -> import reproduces a type, the look-ups and the
// block parsers from their tables, the questions of an overwrite, and files
// that are damaged.

#include "import_fixture.h"
#include "transfer/media_set.h"
#include "transfer/reference_utility.h"
#include "typedb/curve_text.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/table_steps.h"

namespace {

// Export -> import under another name -> export: the same file, and the same
// record in every table, field by field and code by code.
TEST_F(Import, ExportImportExportReproducesTheType) {
    const struct {
        int points;
        bool reversed, linear_b, spl;
        int delimiter, line_length;
    } cases[] = {
        {10, false, false, false, 0, 0}, {500, false, true, false, 1, 1},
        {200, true, false, false, 0, 1}, {126, false, true, false, 1, 0},
        {127, true, true, false, 0, 1},  {40, false, false, true, 0, 0},
        {300, true, false, true, 1, 1},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.points);
        const std::string name = "COPY" + std::to_string(n++) + "       ";
        const std::string orig = "ORIG" + std::to_string(n) + "       ";
        rich_type(orig.c_str(), k.points, k.reversed, k.linear_b, k.spl);
        store_normalized(orig.c_str());
        ASSERT_TRUE(
            export_one_type_text(g_typedb.loaded, orig.c_str(), path, k.delimiter, k.line_length));
        const std::string first = sys::read_all(path).value_or("");
        const std::string ai = sys::read_all(export_companion_path(path)).value_or("");
        ASSERT_TRUE(sys::write_all(copy, replaced(first, orig, name)));
        ASSERT_TRUE(sys::write_all(export_companion_path(copy), replaced(ai, orig, name)));
        small_type("OTHER", 40);  // what was loaded must not leak into the new type
        station_sensitivities();
        BoxScript boxes;
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy), std::vector<std::string>{name});
        EXPECT_TRUE(boxes.done()) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);

        const Records a = records_of(orig), b = records_of(name);
        EXPECT_EQ(a.size(), b.size());
        for (const auto& [key, fields] : a) {
            // Channel C is written to a tenth of a dB, eight of its points.
            if (key == "V7CURVE:uc" || key == "V7CURVE:lc") continue;
            // Channel B at range 9 is written to a millivolt of 0.5 V, eight
            // of its points.
            if (k.linear_b && (key == "V7CURVE:ub" || key == "V7CURVE:lb")) continue;
            auto it = b.find(key);
            ASSERT_NE(it, b.end()) << key;
            EXPECT_EQ(differences(fields, it->second), "") << key;
        }
        ASSERT_TRUE(
            export_one_type_text(g_typedb.loaded, name.c_str(), path, k.delimiter, k.line_length));
        EXPECT_EQ(replaced(sys::read_all(path).value_or(""), name, orig), first);
    }
    // Each value came back as written: the change log names none.
    const std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
    for (const char* note : {"stored as", "beyond", "Lines not in the file"})
        EXPECT_EQ(log.find(note), std::string::npos) << note << "\n" << log;
}

}  // namespace

namespace {

// One look-up or block parser fed the lines of a case; the field it set.
struct LookupCase {
    const char* rows;  // "general" or a block parser's name
    const char* lines;
    std::function<double()> field;
    double expected;
};

class Lookups : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, 20, 20000, 10, 0), 0);
    }
    static double run(const LookupCase& k) {
        ImportContext c(g_typedb.loaded);
        const std::string text = k.lines;
        c.block = text;
        const std::string rows = k.rows;
        const bool ok = run_lookups(c, rows == "general"    ? general_lookups()
                                       : rows == "averages" ? average_lookups()
                                                            : block_parser(rows));
        EXPECT_TRUE(ok) << c.refusal;
        return k.field();
    }
};

TEST_F(Lookups, EachLineSetsItsField) {
    TypeSetup& t = g_typedb.loaded.setup;
    const LookupCase cases[] = {
        {"general", "\"Output level:\",1.4000,\"V =>\",-20.00,\"dB\"\r\n",
         [&] { return t.OUT_LEVEL2[0]; }, 2000},
        {"general", "\"Output level:\",1.4000,\"V =>\",-20.00,\"dB\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 1},
        {"general", "\"Output level:\",14.0000\r\n", [&] { return t.OUT_LEVEL2[0]; }, 0},
        {"general", "\"Output level:\",0.0000\r\n", [&] { return t.OUT_LEVEL2[0]; }, 9000},
        {"general", "\"Output level:\",100\r\n", [&] { return t.OUT_LEVEL2[0]; }, 0},
        {"general", "\"Sweep format:\",\"Reverse\"\r\n\"Sweep format:\",\"Slow\"\r\n",
         [&] { return t.SWEEP_REV[0] * 10 + t.sweep_slow[0]; }, 11},
        // Written with one decimal, read back without drifting one lower.
        {"general", "\"Sweep time:\",2.3,\"Sec\"\r\n", [&] { return t.SWEEP_TIME[0]; }, 23},
        {"general", "\"Reference F:\",  123.4,\"Hz\"\r\n", [&] { return t.F_VALUE[0][0]; }, 1234},
        {"general", "\"Compress ref. Channel:\",\"Ch. D\"\r\n", [&] { return t.C_REF_CH[0]; }, 2},
        {"general", "\"Compress ref. Channel:\",\"Ch. B\"\r\n", [&] { return t.C_REF_CH[0]; }, 1},
        {"general", "\"Polarity test:\",10,\"mSec\"\r\n", [&] { return t.PULS_FREQ[0][0]; }, 2},
        {"general", "\"Polarity test:\",40,\"mSec\"\r\n", [&] { return t.PULS_FREQ[0][0]; }, 0},
        {"general",
         "\"Polarity test:\",10\r\n\"Puls Polarity:\",\"POSITIVE\"\r\n"
         "\"Puls Position:\",\"After\"\r\n",
         [&] { return t.PULS_POS[0][0]; }, 1},
        {"general", "\"Delay time:\",0\r\n\"Sync Delay:\",15.0\r\n", [&] { return t.S_DELAY[0]; },
         150},
        // A value the look-up takes as written; the field's domain judges it
        // with the rest of the type (ImportFile).
        {"general", "\"Delay time:\",0\r\n\"Sync Delay:\",15.1\r\n", [&] { return t.S_DELAY[0]; },
         151},
        {"general", "\"Mute Left:\",\"Off\"\r\n", [&] { return t.left_out_on[0]; }, 1},
        {"general", "\"Mute Left:\",\"On\"\r\n", [&] { return t.left_out_on[0]; }, 0},
        {"general",
         "\"Start frequency:\",20\r\n\"End frequency:\",20000\r\n\"Q test Re:\",1.00\r\n\"Slope "
         "test start freq.:\",4\r\n",
         [&] { return t.SLP_START[0][0]; }, 4},
        {"general",
         "\"Start frequency:\",20\r\n\"End frequency:\",20000\r\n\"Q test Re:\",1.00\r\n\"Slope "
         "test end freq.:\",60000\r\n",
         [&] { return t.SLP_END[0][0]; }, 60000},
        {"general", "\"Loudness test:\",\"SLR 100 - 8000 Hz\"\r\n",
         [&] { return t.LOUDNESS[0][0]; }, 3},
        {"general", "\"Loudness test:\",\"RLR dk 315 - 3150 Hz\"\r\n",
         [&] { return t.LOUDNESS[0][0]; }, 6},
        {"general",
         "\"Filter B limit:\",45\r\n\"Filter C limit:\",22\r\n\"Filter D limit:\",22\r\n",
         [&] { return t.F_LIMIT[0]; }, 6},
        {"general",
         "\"Output level:\",0.7873,\"V =>\",-25.00,\"dB\"\r\n\"Channel C:\",60.0,\"db\"\r\n"
         "\"R Sense:\",1.00,\"Ohm\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 4},
        // On the instrument's own sense resistor channel C takes the range the
        // station measures it on at that output level (0.05 x 0.7873 V).
        {"general",
         "\"Output level:\",0.7873,\"V =>\",-25.00,\"dB\"\r\n\"Channel C:\",70.0,\"db\"\r\n"
         "\"R Sense:\",0.05,\"Ohm\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 13},
        {"general", "\"Display A range:\",5\r\n", [&] { return t.display_range[0][0]; }, 5},
        {"general", "\"Channel C:\",50.0,\"db\"\r\n\"Channel C2:\",-3.25,\"db\"\r\n",
         [&] { return run_state.curve_unit_offset[0][4]; }, -3.25},
        {"averages", "\"Average Tol.  1:\",  1.00,\"dB\"\r\n", [&] { return t.tol[0][0][0]; },
         2098},
        // -0.996 dB was written for 1996: the nearest point, not one lower.
        {"averages", "\"Average Tol.  1:\", -1.00,\"dB\"\r\n", [&] { return t.tol[0][0][0]; },
         1996},
        {"averages", "\"Average Ref.   :\",-999.00,\"dB\"\r\n", [&] { return t.FAVE_REF[0][0]; },
         -1},
        {"averages", "\"Average Start  :\",1000.0\r\n\"Average End    :\",100.0\r\n",
         [&] { return t.FAVE_START[0][0]; }, -1},
        {"phase", "", [&] { return t.P_FILTER[0][0] * 1000 + t.P_ENDPT[0][0]; }, 1009},
        {"phase", "", [&] { return t.PH_P_DELAY[0][0]; }, 60},
        // 0.01 ms is written for one sample.
        {"phase", "\"Phase delay:\",0.01,\"mSec\"\r\n", [&] { return t.PH_P_DELAY[0][0]; }, 1},
        {"bl", "\"Bl display:\",\"Ch C\"\r\n", [&] { return t.B_CH[0][0]; }, 2},
        {"bl", "\"Bl gain:\",\"20.0\"\r\n", [&] { return t.B_GAIN[0][0]; }, 4},
        {"bl", "\"Bl gain:\",\" 1.0\"\r\n", [&] { return t.B_GAIN[0][0]; }, 0},
        {"thd", "\"Thd display:\",\"Ch A\"\r\n", [&] { return t.T_CH[0][0]; }, 0},
        {"thd", "\"Thd harmonic:\",\"2+3\"\r\n", [&] { return t.T_HAR[0][0]; }, 3},
        {"thd", "\"Thd harmonic:\",\"2  \"\r\n", [&] { return t.T_HAR[0][0]; }, 1},
        {"thd", "\"Thd detector:\",\"SPL\"\r\n",
         [&] { return t.T_DET[0][0] * 10 + t.spl_scale[0][GROUP_THD]; }, 11},
        {"r2", "\"R2 test start:\",\"OFF\"\r\n", [&] { return t.R_START[0][0]; }, -1},
        {"r2", "\"R2 test start:\",30000.0\r\n", [&] { return t.R_START[0][0]; }, -1},
        {"r23", "\"R23 input:\",\"Ch D\"\r\n", [&] { return t.R23_IN[0][0]; }, 3},
        {"r23", "\"R23 input:\",\"Ch B\"\r\n", [&] { return t.R23_IN[0][0]; }, 1},
        {"r23", "\"R23 input:\",3\r\n", [&] { return t.R23_IN[0][0]; }, 3},
    };
    for (const LookupCase& k : cases) {
        small_type("CASE");
        g_settings.phase_delay_base = 0;
        EXPECT_DOUBLE_EQ(run(k), k.expected) << k.rows << ": " << k.lines;
    }
}

// A sensitivity group's frequency is kept where the station's tests take
// it, 20 Hz up to 30000 Hz, or 50000 Hz at 192 kHz, else 0 at its line: the
// group's test is then switched off with its averages, as a group without a
// frequency is. The sensitivity line's frequency is taken into the sweep.
TEST_F(Lookups, EachLinesOwnRangeIsKeptAtItsLine) {
    TypeSetup& t = g_typedb.loaded.setup;
    const std::string group =
        "\"Ave-1 no-1:\",\"ON\"\r\n\"Ave-2 no-1:\",\"ON\"\r\n"
        "\"Sen-1 freq:\",%s,\"Hz\"\r\n\"Sen-1 test high:\",  2.00,\"dB\"\r\n"
        "\"Sen-1 test low:\", -2.00,\"dB\"\r\n";
    auto with = [&](const char* hz) {
        char text[400];
        std::snprintf(text, sizeof text, group.c_str(), hz);
        return std::string(text);
    };
    const struct {
        int max_frequency;
        const char* hz;
        double freq;
        int on;  // the group and its two averages' flag
    } cases[] = {
        {24000, "1000.00", 1000, 1},   {24000, "20.00", 20, 1},       {24000, "30000.00", 30000, 1},
        {24000, "19.99", 0, 0},        {24000, "30000.01", 0, 0},     {24000, "40000.00", 0, 0},
        {50000, "40000.00", 40000, 1}, {50000, "50000.00", 50000, 1}, {50000, "50000.01", 0, 0},
    };
    const auto links = g_typedb_links;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_frequency) + " " + c.hz);
        small_type("CASE");
        static int max = 0;
        max = c.max_frequency;
        g_typedb_links.max_frequency = [] { return max; };
        const std::string lines = with(c.hz);
        run({"general", lines.c_str(), [] { return 0.0; }, 0});
        EXPECT_DOUBLE_EQ(t.sen_freq[0][0][0], c.freq);
        EXPECT_EQ(t.sen_ok[0][0][0], c.on);
        EXPECT_EQ(t.ave_include[0][0][0], c.on);
        EXPECT_EQ(t.ave_include[0][0][5], c.on);
    }
    g_typedb_links = links;
    // The sensitivity line: raised to the start, lowered to the stop.
    for (const auto& [hz, freq] :
         {std::pair{"10", 20}, std::pair{"99999", 20000}, std::pair{"500", 500}}) {
        SCOPED_TRACE(hz);
        small_type("CASE");
        const std::string lines =
            "\"Start frequency:\",20\r\n\"End frequency:\",20000\r\n"
            "\"Sentivity test:\"," +
            std::string(hz) + ",\"Hz\"\r\n";
        EXPECT_EQ(run({"general", lines.c_str(), [&] { return t.SEN_FREQ[0][0] * 1.0; }, 0}), freq);
    }
}

// Without its own line an item keeps its value: a look-up takes a line only
// where its label stands as that label, never another label that holds the
// same words (the slope test's start frequency for the sweep's, Channel C2
// for Channel C, an Ave-1 limit for the Ave limit).
TEST_F(Lookups, ALabelIsTakenOnlyWhereItStandsAsThatLabel) {
    TypeSetup& t = g_typedb.loaded.setup;
    const LookupCase cases[] = {
        {"general", "\"Slope test start freq.:\",  200,\"Hz\"\r\n", [&] { return t.START_FREQ[0]; },
         20},
        {"general", "\"Slope test end freq.:\", 2000,\"Hz\"\r\n", [&] { return t.END_FREQ[0]; },
         20000},
        {"general", "\"Slope test start freq.:\",  200,\"Hz\"\r\n", [&] { return t.Q_RE[0][0]; },
         0.01},
        {"general", "\"Slope test start freq.:\",  200,\"Hz\"\r\n",
         [&] { return t.SLP_START[0][0]; }, 200},
        {"general", "\"Sync Delay:\",5.0,\"mSec\"\r\n", [&] { return t.DELAY_TIME[0]; }, 0},
        {"general", "\"Sync Delay:\",5.0,\"mSec\"\r\n", [&] { return t.S_DELAY[0]; }, 50},
        {"general", "\"Ave-1 test high:\",   3.0,\"dB\"\r\n", [&] { return t.AVE_HIGH[0][0]; }, 0},
        {"general", "\"Ave-1 test high:\",   3.0,\"dB\"\r\n", [&] { return t.sen_upper[0][0][5]; },
         3},
        {"general", "\"Channel C2:\",-3.25,\"db\"\r\n",
         [&] { return run_state.curve_unit_offset[0][4]; }, -3.25},
        {"general", "\"Channel C2:\",-3.25,\"db\"\r\n", [&] { return t.channel_gain[0][2]; }, 8},
        {"thd", "\"Thd display range:\",5\r\n", [&] { return t.display_range[0][GROUP_THD]; }, 5},
        {"bl", "\"Bl display range:\",4\r\n", [&] { return t.display_range[0][GROUP_BL]; }, 4},
        // Labels are compared without quotes, blanks and case.
        {"general", "Sync delay : ,5.0\r\n", [&] { return t.S_DELAY[0]; }, 50},
        {"averages", "\"Average Tol. 1:\",  1.00,\"dB\"\r\n", [&] { return t.tol[0][0][0]; }, 2098},
    };
    for (const LookupCase& k : cases) {
        small_type("CASE");
        EXPECT_DOUBLE_EQ(run(k), k.expected) << k.rows << ": " << k.lines;
    }
}

// A table whose line stands further away than the reach of one look-up.
TEST_F(Lookups, ALineBeyondTwoHundredLinesIsNotFound) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\"Filler:\",1\r\n";
    text += "\"Sync Delay:\",5.0\r\n";
    small_type("CASE");
    g_typedb.loaded.setup.S_DELAY[0] = 7;
    ImportContext c(g_typedb.loaded);
    c.block = text;
    EXPECT_TRUE(run_lookups(c, general_lookups()));
    EXPECT_EQ(g_typedb.loaded.setup.S_DELAY[0], 7);
}

}  // namespace

namespace {

class ImportFile : public Import {
  protected:
    // The export of a small stored type, as text.
    std::string exported(const char* name, int points = 10) {
        small_type(name, points);
        store_normalized(name);
        EXPECT_TRUE(export_one_type_text(g_typedb.loaded, name, path, 0, 0));
        return sys::read_all(path).value_or("");
    }
    static long setup_records() {
        return g_typedb.tables.setup.table ? g_typedb.tables.setup.table->record_count() : -1;
    }
    // Whether the change log holds an entry of a type (the notes of what the
    // readers of a stored type mend are none).
    static bool logged() { return log_text().find("\nType: ") != std::string::npos; }
    // The change log, its lines ended by LF alone.
    static std::string log_text() {
        std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
        std::erase(log, '\r');
        return log;
    }
};

// Every line of `text` whose label is one of `labels`, taken out.
std::string without_lines(std::string text, std::initializer_list<const char*> labels) {
    for (const char* label : labels)
        for (std::size_t at;
             (at = text.find(std::string("\"") + label + "\"")) != std::string::npos;)
            text.erase(at, text.find('\n', at) + 1 - at);
    return text;
}

// `text` with the line of each label replaced.
std::string with_lines(std::string text,
                       std::initializer_list<std::pair<const char*, std::string>> lines) {
    for (const auto& [label, line] : lines) {
        const std::size_t at = text.find(std::string("\"") + label);
        text = text.substr(0, at) + line + "\r\n" + text.substr(text.find('\n', at) + 1);
    }
    return text;
}

int line_of(const std::string& text, const std::string& label) {
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + text.find("\"" + label), '\n'));
}

// A damaged file gives a message naming what is wrong and changes no table.
TEST_F(ImportFile, DamagedFilesChangeNothing) {
    const std::string block = replaced(exported("GOOD"), "GOOD        ", "NEWTYPE     ");
    std::string garbled;
    for (int i = 0; i < 3000; ++i) garbled += static_cast<char>((i * 7919) % 251 + 1);
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"cut", block.substr(0, block.size() - 40), "ends inside line"},
        {"garbled", garbled + "\n", "No type found"},
        {"tabs", replaced(block, "\",", "\"\t"), "No type found"},
    };
    const long before = setup_records();
    for (const auto& k : cases) {
        ASSERT_TRUE(sys::write_all(copy, k.text));
        BoxScript boxes;
        EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty()) << k.what;
        ASSERT_EQ(boxes.shown().size(), 1u) << k.what;
        EXPECT_NE(boxes.shown()[0].text.find(k.message), std::string::npos) << k.what;
        EXPECT_EQ(setup_records(), before) << k.what;
    }
    EXPECT_TRUE(records_of("NEWTYPE     ").empty());
    EXPECT_FALSE(logged());
}

// A value its field cannot hold, one the program does not let a user enter,
// lines that contradict each other: the type is refused with a box naming
// the file, the line and the value as written, and nothing of it is stored.
TEST_F(ImportFile, AValueItsFieldOrTheProgramDoesNotTakeRefusesTheType) {
    const std::string block = replaced(exported("GOOD"), "GOOD        ", "NEWTYPE     ");
    const std::string ai =
        replaced(sys::read_all(export_companion_path(path)).value_or(""), "GOOD", "NEWTYPE");
    // The row of upper limit A without its second value.
    const std::string row = "\"Reference Upper A\",\"dB\",";
    const std::size_t second = block.find(',', block.find(row) + row.size());
    const std::string short_row =
        block.substr(0, second) + block.substr(block.find(',', second + 1));
    const struct {
        const char* what;
        std::string text, tai;
        const char* label;  // the line named
        const char* where;  // what the box says of it
    } cases[] = {
        // 16 bits, bounded there: 40000 would be -25536, 65556 would be 20;
        // bounded to 32767 the start lies above the stop.
        {"int16", with_lines(block, {{"Start frequency:", "\"Start frequency:\",40000,\"Hz\""}}),
         ai, "Start frequency:",
         "\"Start frequency:\" 40000: the stop frequency is below the start frequency"},
        {"int16 wrapping to a good one",
         with_lines(block, {{"Start frequency:", "\"Start frequency:\",65556,\"Hz\""}}), ai,
         "Start frequency:",
         "\"Start frequency:\" 65556: the stop frequency is below the start frequency"},
        {"int16 in tenths", with_lines(block, {{"Sweep time:", "\"Sweep time:\",3276.8,\"Sec\""}}),
         ai, "Sweep time:", "\"Sweep time:\" 3276.8: the value does not fit its field"},
        // 32 bits, and digits beyond the characters a look-up keeps.
        {"int32", with_lines(block, {{"End frequency:", "\"End frequency:\",2147483648,\"Hz\""}}),
         ai, "End frequency:", "\"End frequency:\" 2147483648: the value does not fit its field"},
        {"huge", with_lines(block, {{"Ave test high:", "\"Ave test high:\",99999999999999999999"}}),
         ai, "Ave test high:",
         "\"Ave test high:\" 99999999999999999999: the value does not fit its field"},
        {"infinite", with_lines(block, {{"Sweep time:", "\"Sweep time:\",1e999,\"Sec\""}}), ai,
         "Sweep time:", "\"Sweep time:\" 1e999: the value is not a number"},
        // Read whole, as a table field is: never as its first digits.
        {"letter O", with_lines(block, {{"Delay time:", "\"Delay time:\",1O0,\"mSec\""}}), ai,
         "Delay time:", "\"Delay time:\" 1O0: the value is not a number"},
        {"asterisks", with_lines(block, {{"Delay time:", "\"Delay time:\",****,\"mSec\""}}), ai,
         "Delay time:", "\"Delay time:\" ****: the value is not a number"},
        {"hexadecimal", with_lines(block, {{"Test Points:", "\"Test Points:\",0x10"}}), ai,
         "Test Points:", "\"Test Points:\" 0x10: the value is not a number"},
        {"a fraction of a whole number",
         with_lines(block, {{"Delay time:", "\"Delay time:\",1.5,\"mSec\""}}), ai,
         "Delay time:", "\"Delay time:\" 1.5: the value is not a whole number"},
        // What the fields hold.
        {"delay", with_lines(block, {{"Delay time:", "\"Delay time:\",10000,\"mSec\""}}), ai,
         "Delay time:", "\"Delay time:\" 10000: the value does not fit its field"},
        {"end below the start",
         with_lines(block, {{"End frequency:", "\"End frequency:\",5,\"Hz\""}}), ai,
         "Start frequency:",
         "\"Start frequency:\" 20: the stop frequency is below the start frequency"},
        {"negative level",
         with_lines(block, {{"Output level:", "\"Output level:\",-1.0,\"V =>\",0,\"dB\""}}), ai,
         "Output level:", "\"Output level:\" -1.0: the output level is negative"},
        {"path",
         with_lines(block, {{"Auto Data Path:", "\"Auto Data Path:\",\"C:\\..\\..\\etc\\\""}}), ai,
         "Auto Data Path:",
         "\"Auto Data Path:\" C:\\..\\..\\etc\\: the path leads outside the drive folders"},
        // A type's folder follows the folder rule.
        {"folder without a drive",
         with_lines(block, {{"Auto Result Path:", "\"Auto Result Path:\",\"ESCF\\\""}}), ai,
         "Auto Result Path:", "\"Auto Result Path:\" ESCF\\: the path names no drive"},
        {"network folder",
         with_lines(block, {{"Auto Data Path:", "\"Auto Data Path:\",\"\\\\server\\share\\\""}}),
         ai, "Auto Data Path:",
         "\"Auto Data Path:\" \\\\server\\share\\: the path is a network folder, not one on a "
         "drive"},
        // Lines that contradict each other.
        {"start above end",
         with_lines(block, {{"Start frequency:", "\"Start frequency:\",3000,\"Hz\""},
                            {"End frequency:", "\"End frequency:\",2000,\"Hz\""}}),
         ai, "Start frequency:",
         "\"Start frequency:\" 3000: the stop frequency is below the start frequency"},
        {"start raised to the stop",
         with_lines(block, {{"Start frequency:", "\"Start frequency:\",25000,\"Hz\""}}), ai,
         "Start frequency:",
         "\"Start frequency:\" 25000: the stop frequency is below the start frequency"},
        {"row short of the points", short_row, ai, "Reference Upper A",
         "\"Reference Upper A\" dB: the row holds 9 values for 10 test points"},
        // The adaptive section names its own file.
        {"count", block,
         replaced(ai, "\"ChA Run test:\",\"0\"", "\"ChA Run test:\",\"3000000000\""),
         "ChA Run test:", "\"ChA Run test:\" 3000000000: the count lies outside 0..99999999"},
    };
    const long before = setup_records();
    for (const auto& k : cases) {
        ASSERT_TRUE(sys::write_all(copy, k.text));
        ASSERT_TRUE(sys::write_all(export_companion_path(copy), k.tai));
        const bool in_tai = k.tai != ai;
        const std::string file = in_tai ? export_companion_path(copy) : copy;
        BoxScript boxes;
        EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty()) << k.what;
        ASSERT_EQ(boxes.shown().size(), 1u) << k.what;
        EXPECT_EQ(boxes.shown()[0].text,
                  "Type NEWTYPE was not imported from " + file + ".\nLine " +
                      std::to_string(line_of(in_tai ? k.tai : k.text, k.label)) + ", " + k.where +
                      ".")
            << k.what;
        EXPECT_EQ(setup_records(), before) << k.what;
        EXPECT_TRUE(records_of("NEWTYPE     ").empty()) << k.what;
    }
    EXPECT_FALSE(logged());

    ASSERT_TRUE(sys::write_all(copy, replaced(block, "NEWTYPE     ", "..\\X        ")));
    BoxScript boxes;
    EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Type ..\\X was not imported from " + copy +
                                         ".\nLine 3: the type name is not valid.");
}

// A value that a rule of the format stores otherwise than written is named
// in the change log with its line; the type is stored.
TEST_F(ImportFile, AValueARuleChangesIsNamedInTheChangeLog) {
    const std::string block = exported("GOOD");
    const std::string row = "\"Reference Upper A\",\"dB\",";
    const std::size_t value = block.find(row) + row.size();
    const std::string beyond =
        block.substr(0, value) + "200.00" + block.substr(block.find(',', value));
    // Filter A with a harmonic and a bandwidth in place of its frequency.
    const auto filter = [&](const char* harmonic, const char* bandwidth) {
        return with_lines(
            block, {{"Filter A - Harmonic:", "\"Filter A - Harmonic:\", " + std::string(harmonic)},
                    {"Filter A - freq:",
                     "\"Filter A - Bw:\"," + std::string(bandwidth) + ",\"Harmonic\""}});
    };
    const struct {
        std::string text;
        const char* label;
        const char* note;
    } cases[] = {
        {with_lines(block, {{"Test Points:", "\"Test Points:\",5"}}),
         "Test Points:", " \"Test Points:\" 5: stored as 10\n"},
        // A wake-up of 0..1000 ms is kept, any other 0.
        {with_lines(block, {{"Wakeup Time:", "\"Wakeup Time:\",1000.5,\"mSec\""}}),
         "Wakeup Time:", " \"Wakeup Time:\" 1000.5: stored as 0.0\n"},
        {with_lines(block, {{"Sync Delay:", "\"Sync Delay:\",110.1,\"mSec\""}}),
         "Sync Delay:", " \"Sync Delay:\" 110.1: stored as 0.0\n"},
        {with_lines(block, {{"Start frequency:", "\"Start frequency:\",3,\"Hz\""}}),
         "Start frequency:", " \"Start frequency:\" 3: stored as 5\n"},
        // Each line's own rule first (kept, the nearer end, or the line's
        // fallback), then the field's domain.
        {with_lines(block, {{"Test Points:", "\"Test Points:\","}}),
         "Test Points:", " \"Test Points:\": stored as 10\n"},
        // The rows of the 40 points the type had: the first 10 are read.
        {with_lines(exported("GOOD", 40), {{"Test Points:", "\"Test Points:\","}}),
         "Reference Upper A",
         " \"Reference Upper A\" dB: 30 values past the 10 test points not used\n"},
        {with_lines(block, {{"End frequency:", "\"End frequency:\",30001,\"Hz\""}}),
         "End frequency:", " \"End frequency:\" 30001: stored as 30000\n"},
        {with_lines(block, {{"Noise input:", "\"Noise input:\",30"}}),
         "Noise input:", " \"Noise input:\" 30: stored as 12\n"},
        {with_lines(block, {{"Noise input:", "\"Noise input:\",14"}}),
         "Noise input:", " \"Noise input:\" 14: stored as 12\n"},
        {with_lines(block, {{"Q test Re:", "\"Q test Re:\",0.00,\"Ohm\""}}),
         "Q test Re:", " \"Q test Re:\" 0.00: stored as 0.01\n"},
        {with_lines(block, {{"Q test Re:", "\"Q test Re:\",-2,\"Ohm\""}}),
         "Q test Re:", " \"Q test Re:\" -2: stored as 1.00\n"},
        {with_lines(block, {{"Ave test low:", "\"Ave test low:\",-150"}}),
         "Ave test low:", " \"Ave test low:\" -150: stored as 0.00\n"},
        {with_lines(block, {{"F test value:", "\"F test value:\",150"}}),
         "F test value:", " \"F test value:\" 150: stored as 100\n"},
        {with_lines(block, {{"F test high:", "\"F test high:\",3200.1"}}),
         "F test high:", " \"F test high:\" 3200.1: stored as 0.0\n"},
        {with_lines(block, {{"Loud. ref. value:", "\"Loud. ref. value:\",-1000,\"dB\""}}),
         "Loud. ref. value:", " \"Loud. ref. value:\" -1000: stored as -999.9\n"},
        {with_lines(block, {{"Hi2 limit range:", "\"Hi2 limit range:\",19,\"dB\""}}),
         "Hi2 limit range:", " \"Hi2 limit range:\" 19: stored as 0\n"},
        {with_lines(block, {{"R23 input:", "\"R23 input:\",2"}}),
         "R23 input:", " \"R23 input:\" 2: stored as 0\n"},
        {with_lines(block, {{"Bl display window:", "\"Bl display window:\",-9"}}),
         "Bl display window:", " \"Bl display window:\" -9: stored as 0\n"},
        {with_lines(block, {{"Phase delay:", "\"Phase delay:\",30,\"mSec\""}}),
         "Phase delay:", " \"Phase delay:\" 30: stored as 20\n"},
        {with_lines(block, {{"Slope test start freq.:", "\"Slope test start freq.:\",4,\"Hz\""}}),
         "Slope test start freq.:", " \"Slope test start freq.:\" 4: stored as 100\n"},
        {with_lines(block, {{"Multiplex A:", "\"Multiplex A:\", 9,\"Selected\""}}),
         "Multiplex A:", " \"Multiplex A:\" 9: stored as 6\n"},
        {with_lines(block, {{"Display A range:", "\"Display A range:\",9"}}),
         "Display A range:", " \"Display A range:\" 9: stored as 0\n"},
        {with_lines(block, {{"Phase offset:", "\"Phase offset:\", 200,\"deg\""}}),
         "Phase offset:", " \"Phase offset:\" 200: stored as 180\n"},
        // The channel and filter lines keep what their fields' text forms
        // keep, the nearer end, in the number their rule reads.
        {with_lines(block, {{"Output level:", "\"Output level:\",20.0000,\"V =>\",3.10,\"dB\""}}),
         "Output level:", " \"Output level:\" 20.0000: stored as 0 dB\n"},
        {with_lines(block, {{"Output level:", "\"Output level:\",0.0001,\"V =>\",-102.92,\"dB\""}}),
         "Output level:", " \"Output level:\" 0.0001: stored as -90 dB\n"},
        {with_lines(block, {{"Multiplex A:", "\"Multiplex A:\", 0,\"Selected\""}}),
         "Multiplex A:", " \"Multiplex A:\" 0: stored as 1\n"},
        {with_lines(block, {{"Multiplex D:", "\"Multiplex D:\", -3,\"Selected\""}}),
         "Multiplex D:", " \"Multiplex D:\" -3: stored as 1\n"},
        {filter("15", "0.50"),
         "Filter A - Harmonic:", " \"Filter A - Harmonic:\" 15: stored as 12\n"},
        {filter("-2", "1.00"),
         "Filter A - Harmonic:", " \"Filter A - Harmonic:\" -2: stored as 1\n"},
        {filter("3", "40.00"), "Filter A - Bw:", " \"Filter A - Bw:\" 40.00: stored as 35\n"},
        {filter("3", "0.10"), "Filter A - Bw:", " \"Filter A - Bw:\" 0.10: stored as 0.25\n"},
        {with_lines(block, {{"Move A Data:", "\"Move A Data:\", 90.0,\"db\""}}),
         "Move A Data:", " \"Move A Data:\" 90.0: stored as 79.9805\n"},
        {with_lines(block, {{"Move B Data:", "\"Move B Data:\", -100.0,\"db\""}}),
         "Move B Data:", " \"Move B Data:\" -100.0: stored as -79.9805\n"},
        {beyond, "Reference Upper A",
         " \"Reference Upper A\" dB: 1 value beyond the scale stored at its edge\n"},
    };
    int n = 0;
    for (const auto& k : cases) {
        std::string name = "NOTE" + std::to_string(n++);
        name.resize(12, ' ');
        const std::string text = replaced(k.text, "GOOD        ", name);
        ASSERT_TRUE(sys::write_all(copy, text));
        BoxScript boxes;
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy), std::vector<std::string>{name})
            << k.label;
        EXPECT_TRUE(boxes.done()) << k.label;
        const std::string log = log_text();
        const std::string entry = log.substr(std::min(log.size(), log.rfind("Type: " + name)));
        EXPECT_NE(entry.find("\nLine " + std::to_string(line_of(text, k.label)) + k.note),
                  std::string::npos)
            << k.label << "\n"
            << entry;
    }
}

// A value from outside, as a media set's setup record holds it and as a type
// text writes it: the copy and the import take, repair and refuse the same
// ones by the field's one domain, each refusal in a box that names the value,
// each repair in a change-log line that names the value as the set or the
// file holds it (the start of -5 Hz that every load reads as 5).
TEST_F(ImportFile, TheMediaCopyAndTheImportTakeAndRefuseTheSameValues) {
    const std::string base = "C:\\SETS\\LINE1";
    ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
    const struct {
        const char* field;  // of the set's V7SETUP record
        const char* stored;
        const char* label;  // of the type text
        const char* written;
        bool taken;
        // Taken: the change-log line of each that takes the value otherwise
        // (empty: none, and the import stores it as written); refused: what
        // each box says.
        const char* copy_says;
        const char* import_says;
    } cases[] = {
        {"START_FREQ", "-5", "Start frequency:", "-5", true, "START_FREQ -5 is read as 5",
         "\"Start frequency:\" -5: stored as 5"},
        {"START_FREQ", "3", "Start frequency:", "3", true, "START_FREQ 3 is read as 5",
         "\"Start frequency:\" 3: stored as 5"},
        // Above the stop: neither plans its sweep.
        {"START_FREQ", "26000", "Start frequency:", "26000", false,
         "the stop frequency is below the start frequency",
         "\"Start frequency:\" 26000: the stop frequency is below the start frequency"},
        // Beyond the 16 bits of the field: the set's number does not fit its
        // member, the text's is bounded to it.
        {"START_FREQ", "40000", "Start frequency:", "40000", false,
         "START_FREQ holds 40000, which does not fit its field (-32768..32767)",
         "\"Start frequency:\" 40000: the stop frequency is below the start frequency"},
        {"START_FREQ", "25000", "Start frequency:", "25000", false,
         "the stop frequency is below the start frequency",
         "\"Start frequency:\" 25000: the stop frequency is below the start frequency"},
        {"SWEEP_TIME", "0", "Sweep time:", "0.0", true, "SWEEP_TIME 0 is read as 42",
         "\"Sweep time:\" 0.0: stored as 4.2"},
        // Past what a user can type, read as stored.
        {"SWEEP_TIME", "321", "Sweep time:", "32.1", true, "", ""},
        // No sweep starts after a delay below 0.
        {"DELAY_TIME", "-1", "Delay time:", "-1", false, "DELAY_TIME holds -1, below 0",
         "\"Delay time:\" -1: the value lies below 0 mSec"},
        {"DELAY_TIME", "0", "Delay time:", "0", true, "", ""},
        {"DELAY_TIME", "5abc", "Delay time:", "5abc", false,
         "DELAY_TIME holds \"5abc\", which is not a number",
         "\"Delay time:\" 5abc: the value is not a number"},
        // The type text's line takes the frequency into the sweep; the set's
        // record holds it as it is.
        {"SEN_FREQ", "99999", "Sentivity test:", "99999", true, "",
         "\"Sentivity test:\" 99999: stored as 20000"},
        {"START_FREQ", "5", "Start frequency:", "5", true, "", ""},
        // The station's rate reaches 30000 Hz: every load limits the end to
        // it, the import too (a set's copy keeps it for a station of a
        // higher rate, which sweeps on).
        {"END_FREQ", "40000", "End frequency:", "40000", true, "END_FREQ 40000 is read as 30000",
         "\"End frequency:\" 40000: stored as 30000"},
        {"POINT", "5", "Test Points:", "5", true, "POINT 5 is read as 10",
         "\"Test Points:\" 5: stored as 10"},
    };
    const std::string block = exported("GOOD");
    const std::string ai = sys::read_all(export_companion_path(path)).value_or("");
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.field) + " " + k.stored);
        const std::string name = "VALUE" + std::to_string(n++);
        const std::string padded = padded_type_name(name);

        // The copy of the set's type under the new name.
        write_media_set("GOOD", base, nullptr);
        poke_media_record(base, MEDIA_DBS, "GOOD        ", k.field,
                          [&](std::string) { return k.stored; });
        std::vector<std::string> copy_boxes;
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Ok);
            ASSERT_TRUE(open_media_set(base));
            copy_types_from_media(g_typedb.loaded, "*", base, [&](char* as) {
                std::snprintf(as, 13, "%s", padded.c_str());
                return 0;
            });
            close_media_set();
            for (const BoxRequest& r : boxes.shown()) copy_boxes.push_back(r.text);
        }
        EXPECT_EQ(seek_type(g_typedb.tables.setup.table, padded), k.taken);

        // The import of the same value under the name with a second letter.
        const std::string imported = padded_type_name("W" + name.substr(1));
        const std::string text =
            with_lines(replaced(block, "GOOD        ", imported),
                       {{k.label, "\"" + std::string(k.label) + "\"," + k.written}});
        ASSERT_TRUE(sys::write_all(copy, text));
        ASSERT_TRUE(sys::write_all(export_companion_path(copy), replaced(ai, "GOOD", imported)));
        std::vector<std::string> import_boxes;
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Ok);
            EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy).size(), k.taken ? 1u : 0u);
            for (const BoxRequest& r : boxes.shown()) import_boxes.push_back(r.text);
        }

        const std::string log = log_text();
        if (k.taken) {
            EXPECT_TRUE(copy_boxes.empty()) << copy_boxes.front();
            EXPECT_TRUE(import_boxes.empty()) << import_boxes.front();
            const std::string copied = "Type " + name + " copied from a media set: ";
            if (*k.copy_says)
                EXPECT_NE(log.find(copied + base + ".DBS: " + k.copy_says), std::string::npos)
                    << log;
            else
                EXPECT_EQ(log.find(copied), std::string::npos) << log;
            const std::string entry = log.substr(log.rfind("Type: " + imported));
            if (*k.import_says) {
                EXPECT_NE(entry.find(k.import_says), std::string::npos) << entry;
                continue;
            }
            EXPECT_EQ(entry.find("\"" + std::string(k.label) + "\""), std::string::npos) << entry;
            ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, imported));
            EXPECT_EQ(g_typedb.tables.setup.table->field(k.field)->to_long(), std::stol(k.stored));
            continue;
        }
        ASSERT_EQ(copy_boxes.size(), 1u);
        EXPECT_NE(copy_boxes[0].find("\nGOOD: " + base + ".DBS: "), std::string::npos)
            << copy_boxes[0];
        EXPECT_NE(copy_boxes[0].find(k.copy_says), std::string::npos) << copy_boxes[0];
        ASSERT_EQ(import_boxes.size(), 1u);
        EXPECT_NE(import_boxes[0].find(k.import_says), std::string::npos) << import_boxes[0];
    }
}

// A block that lacks lines: an overwrite takes them from the present type
// (Yes) or the defaults (No), as the defaults question was answered, and the
// change log names them with where they came from.
TEST_F(ImportFile, LinesNotInTheFileFollowTheAnswerToTheDefaultsQuestion) {
    const std::string full = exported("AB1");
    const std::string block = without_lines(full.substr(0, full.find("\"Reference Upper A\"")) +
                                                full.substr(full.find("\"Average Start")),
                                            {"Start frequency:", "End frequency:", "Test Points:"});
    ASSERT_TRUE(sys::write_all(copy, block));
    set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
    const struct {
        BoxAnswer defaults_question;
        int start, end, points;
        std::int16_t upper_a;
        const char* from;
    } cases[] = {
        {BoxAnswer::Yes, 100, 10000, 200, 3333, "kept from the present type"},
        {BoxAnswer::No, 20, 20000, 500, CURVE_MAX, "from the default setup"},
    };
    for (const auto& k : cases) {
        // The present type.
        small_type("AB1", 200);
        g_typedb.loaded.setup.START_FREQ[0] = 100;
        g_typedb.loaded.setup.END_FREQ[0] = 10000;
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, 200, std::int16_t{3333});
        store_normalized("AB1");
        small_type("OTHER", 40);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(k.defaults_question);
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
                  std::vector<std::string>{"AB1         "})
            << k.from;
        EXPECT_TRUE(boxes.done()) << k.from;
        ASSERT_EQ(read_setup_of_type("AB1         ", 0, 0), 0);
        ASSERT_EQ(read_curves_of_type("AB1         ", 0, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], k.start) << k.from;
        EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], k.end) << k.from;
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], k.points) << k.from;
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], k.upper_a) << k.from;
        const std::string log = log_text();
        const std::string entry = log.substr(log.rfind("Date: "));
        EXPECT_NE(entry.find(std::string("Lines not in the file, ") + k.from +
                             ":\n    \"Start frequency:\"\n    \"End frequency:\"\n    \"Test "
                             "Points:\"\n    \"Reference Upper A\"\n"),
                  std::string::npos)
            << entry;
    }
}

// A new type's block that lacks lines is stored only after a question that
// names them, with the defaults in their place.
TEST_F(ImportFile, ABlockThatLacksLinesIsStoredOnlyAfterAYes) {
    const std::string block = replaced(exported("GOOD"), "GOOD        ", "NEWTYPE     ");
    // Cut at a line end, before channel B.
    const std::string cut = block.substr(0, block.find("\"Channel B:\""));
    ASSERT_TRUE(sys::write_all(copy, cut));
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Import Type");
        const std::string& q = boxes.shown()[0].text;
        EXPECT_EQ(q.rfind("Type NEWTYPE lacks ", 0), 0u) << q;
        EXPECT_NE(q.find(" lines of the type text:\n\"Channel B:\"\n\"Multiplex B:\"\n"),
                  std::string::npos)
            << q;
        EXPECT_NE(q.find(" more\nImport it, with the values it starts from in their place?"),
                  std::string::npos)
            << q;
        EXPECT_TRUE(records_of("NEWTYPE     ").empty());
        EXPECT_FALSE(logged());
    }
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
                  std::vector<std::string>{"NEWTYPE     "});
        EXPECT_TRUE(boxes.done());
        EXPECT_FALSE(records_of("NEWTYPE     ").empty());
        EXPECT_TRUE(logged());
    }

    // Bare type lines: each one asked for; a yes stores the defaults.
    const std::string header = kTypeTextHeader;
    ASSERT_TRUE(sys::write_all(copy, header + "\"Type:\",\"BARE1\"\r\n\"Type:\",\"BARE2\"\r\n"));
    small_type("OTHER", 40);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::No);
    EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
              std::vector<std::string>{"BARE1       "});
    EXPECT_TRUE(boxes.done());
    EXPECT_TRUE(records_of("BARE2       ").empty());
    ASSERT_EQ(read_setup_of_type("BARE1       ", 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 500);
    const std::string log = log_text();
    EXPECT_NE(log.find("Type: BARE1       \n"), std::string::npos);
    EXPECT_NE(log.find("Lines not in the file, from the default setup:\n    \"Description:\"\n"),
              std::string::npos);
}

// A new type starts from the program's start values for what its block does
// not carry, never from the type loaded before.
TEST_F(ImportFile, ANewTypeStartsFromTheDefaults) {
    const std::string block = without_lines(
        replaced(exported("GOOD"), "GOOD        ", "NEWTYPE     "),
        {"Help file name:", "Output Channel:", "Compress ref. Channel:", "Sweep format:",
         "Sync Delay:", "Process Delay:", "Process Output:", "Mute Out:", "Mute Monitor:",
         "WAS Sound:", "Mute Left:", "Mute Right:", "Wakeup Time:"});
    ASSERT_TRUE(sys::write_all(copy, block));
    // The type loaded before, with every one of them set.
    TypeSetup& t = g_typedb.loaded.setup;
    std::snprintf(t.HELP_FILE[0], PATH_SIZE, "C:\\V7\\old.htm");
    t.OUT_CH[0] = 1;
    t.C_REF_CH[0] = 2;
    t.SWEEP_REV[0] = t.sweep_slow[0] = 1;
    t.S_DELAY[0] = 33;
    t.P_DELAY[0] = 55;
    t.WAKEUP[0] = 44;
    t.tone_burst[0] = 1;
    t.process_output[0] = 1;
    t.OUT_MUTE[0] = 7;
    t.was_sound[0] = 1;
    t.left_out_on[0] = 0;
    t.right_out_on[0] = 1;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);  // the lines it lacks
    ASSERT_EQ(import_type_text_file(g_typedb.loaded, copy),
              std::vector<std::string>{"NEWTYPE     "});
    const struct {
        const char* member;
        long value;
    } cases[] = {
        {"HELP_FILE", static_cast<long>(std::strlen(t.HELP_FILE[0]))},
        {"OUT_CH", t.OUT_CH[0]},
        {"C_REF_CH", t.C_REF_CH[0]},
        {"SWEEP_REV", t.SWEEP_REV[0]},
        {"sweep_slow", t.sweep_slow[0]},
        {"S_DELAY", t.S_DELAY[0]},
        {"P_DELAY", t.P_DELAY[0]},
        {"WAKEUP", t.WAKEUP[0]},
        {"tone_burst", t.tone_burst[0]},
        {"process_output", t.process_output[0]},
        {"OUT_MUTE, the mute and monitor bits", t.OUT_MUTE[0] & 7},
        {"was_sound", t.was_sound[0]},
        {"right_out_on", t.right_out_on[0]},
        {"left_out_on", t.left_out_on[0] - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, 0) << c.member;
}

// A stored type that cannot be read whole is still a stored type: its
// overwrite is asked for, with the Setup code, and since nothing of it can
// stand for the present type, the lines the block lacks take the defaults,
// as the change log says.
TEST_F(ImportFile, AStoredTypeThatCannotBeReadIsAskedForAndTakesTheDefaults) {
    ASSERT_TRUE(sys::write_all(copy, without_lines(exported("AB1"), {"Sweep time:"})));
    set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* said;  // the reader's box, when it refuses the type
    } cases[] = {
        {"a number its field cannot hold",
         [] {
             ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, "AB1         "));
             ASSERT_EQ(g_typedb.tables.setup.table->field("START_FREQ")->assign("40000"),
                       dbase::Code::ok);
             ASSERT_FALSE(dbase::failed(g_typedb.tables.setup.table->flush()));
         },
         "START_FREQ holds 40000, which does not fit its field (-32768..32767)"},
        {"a limit curve missing", [] { ASSERT_EQ(delete_curve_record("AB1         ", 6), 0); },
         nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        small_type("AB1");
        g_typedb.loaded.setup.SWEEP_TIME[0] = 99;
        store_normalized("AB1");
        k.damage();
        sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT");
        const Records damaged = records_of("AB1         ");
        auto reader_box = [&](BoxScript& boxes) -> BoxScript& {
            return k.said ? boxes.answer(BoxAnswer::Ok) : boxes;
        };
        {
            BoxScript boxes;
            reader_box(boxes).answer(BoxAnswer::No);
            EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
            EXPECT_TRUE(boxes.done());
            std::vector<std::string> texts;
            for (const BoxRequest& b : boxes.shown()) texts.push_back(b.text);
            std::vector<std::string> expected;
            if (k.said)
                expected.push_back(
                    std::string("The type AB1 in C:\\V7\\REF\\V7SETUP.DBF cannot be read:\n") +
                    k.said + ".");
            expected.push_back("Do you want to overwrite: AB1");
            EXPECT_EQ(texts, expected);
            EXPECT_EQ(records_of("AB1         "), damaged);
            EXPECT_FALSE(logged());
        }
        {
            BoxScript boxes;
            reader_box(boxes).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);  // "present"
            EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
                      std::vector<std::string>{"AB1         "});
            EXPECT_TRUE(boxes.done());
            ASSERT_EQ(read_setup_of_type("AB1         ", 0, 0), 0);
            EXPECT_EQ(read_curves_of_type("AB1         ", 0, 0, 0), 0);
            EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 30);
            const std::string log = log_text();
            EXPECT_NE(log.find("Overwrite OLD Type with NEW setup\n"
                               "Current Type imported from the V7EXPORT.TXT file\n"
                               "The stored type could not be read whole: the import starts from "
                               "the default setup.\n"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("Lines not in the file, from the default setup:\n"
                               "    \"Sweep time:\"\n"),
                      std::string::npos)
                << log;
        }
    }
}

// Every type of a file is imported; a declined overwrite skips that type only.
TEST_F(ImportFile, DecliningOneOverwriteSkipsThatTypeOnly) {
    const std::string a = exported("FIRST");
    const std::string b = exported("SECOND");
    small_type("FIRST");
    g_typedb.loaded.setup.SWEEP_TIME[0] = 99;
    store_normalized("FIRST");
    const std::string text =
        a + replaced(b.substr(std::string(kTypeTextHeader).size()), "SECOND      ", "THIRD       ");
    ASSERT_TRUE(sys::write_all(copy, text));
    BoxScript boxes;
    boxes.answer(BoxAnswer::No);
    EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
              std::vector<std::string>{"THIRD       "});
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(boxes.shown()[0].text, "Do you want to overwrite: FIRST");
    EXPECT_EQ(boxes.shown()[0].caption, "Overwrite Type");
    ASSERT_EQ(read_setup_of_type("FIRST       ", 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 99);
    EXPECT_FALSE(records_of("THIRD       ").empty());
}

// An overwrite asks the defaults question once and the Setup code; without
// the code nothing is written.
TEST_F(ImportFile, AnOverwriteNeedsTheSetupCode) {
    const std::string text = exported("SPEAKER");
    small_type("SPEAKER");
    g_typedb.loaded.setup.SWEEP_TIME[0] = 99;
    store_normalized("SPEAKER");
    ASSERT_TRUE(sys::write_all(copy, text));
    {
        g_settings.code_list_disabled[kSetupList] = 0;
        set_code_entry({});
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::No);
        EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(read_setup_of_type("SPEAKER     ", 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 99);
    }
    {
        g_settings.code_list_disabled[kSetupList] = 1;
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::No);
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
                  std::vector<std::string>{"SPEAKER     "});
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].text,
                  "Do you want to use default or present setup\nif parameters not found\nYes for "
                  "Present type");
        ASSERT_EQ(read_setup_of_type("SPEAKER     ", 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 10);
        const std::string log = log_text();
        EXPECT_NE(log.find("Overwrite OLD Type with NEW setup"), std::string::npos);
        EXPECT_NE(log.find("Current Type imported from the V7EXPORT.TXT file"), std::string::npos);
    }
}

}  // namespace

namespace {

// A write that fails part way: the type is imported whole or not at all, and
// one box names what failed and says it was not imported. The log names
// nothing of it but the undoing.
TEST_F(ImportFile, ATypeThatCannotBeWrittenWholeIsNotImportedAndOneBoxSaysSo) {
    const std::string text = replaced(exported("GOOD"), "GOOD        ", "NEWTYPE     ");
    ASSERT_TRUE(sys::write_all(copy, text));
    close_table_slot(ph_curve_table_info().main);  // its records cannot be written
    const std::string held_before = g_typedb.loaded.type_name[0];
    BoxScript boxes;
    EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
    // The program holds the type it held before, which leaving the mode
    // names as the default type: never the one not imported.
    EXPECT_EQ(std::string(g_typedb.loaded.type_name[0]), held_before);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Type NEWTYPE was not imported from " + copy +
                  ": it is as it was before.\nERROR in write PH_LIMIT.DBF file\nThe program "
                  "goes on.");
    EXPECT_TRUE(records_of("NEWTYPE     ").empty());
    EXPECT_EQ(log_text().find("Current Type"), std::string::npos) << log_text();
}

// The compressor level is written to a tenth of a dB and read back by its
// line's rule, the level x 4096 / 80 in dB or 10^(-level / 20) x 4096 linear,
// truncated: a top the text rounds up past the curve's scale (4095, written
// 80.0 or 0.0) comes back as 4096, which the record's MAX stores as it stands.
// Only a top the field cannot store refuses the type, naming the line.
TEST_F(ImportFile, ACompressorLevelIsReadAsItsLineGivesIt) {
    const struct {
        std::int16_t lin_log, max;
        const char* written;
        long read;  // -1: refused
    } cases[] = {
        {0, 4095, "80.0", 4096}, {1, 4095, "0.0", 4096},  {0, 2048, "40.0", 2048},
        {1, 1024, "12.0", 1028}, {0, -200, "-3.9", -199}, {0, -999, "-19.5", -998},
    };
    int n = 0;
    std::string in_db;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + (c.lin_log ? " linear" : " dB"));
        small_type("COMP");
        as_the_text_carries();
        g_typedb.loaded.setup.SEN_FREQ[0][0] = 1000;
        g_typedb.loaded.has_out_comp_curve[0][0] = 1;
        g_typedb.loaded.out_comp_lin_log[0] = c.lin_log;
        g_typedb.loaded.out_comp_max[0] = c.max;
        store_normalized("COMP");
        // A top the text rounds up comes back otherwise: the export says so.
        BoxScript export_boxes;
        if (c.read != c.max) export_boxes.answer(BoxAnswer::Ok);
        ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "COMP", path, 0, 0));
        if (c.read == c.max) {
            EXPECT_TRUE(export_boxes.shown().empty()) << export_boxes.shown()[0].text;
        } else {
            ASSERT_EQ(export_boxes.shown().size(), 1u);
            EXPECT_NE(
                export_boxes.shown()[0].text.find(
                    "COMP: V7CURVE " + std::string(curve_tag(1)) + " MAX holds " +
                    std::to_string(c.max) + ", the text gives back " + std::to_string(c.read)),
                std::string::npos)
                << export_boxes.shown()[0].text;
        }
        const std::string text = sys::read_all(path).value_or("");
        if (n == 0) in_db = text;
        EXPECT_NE(text.find("\"Compressor level:\"," + std::string(c.written) + ","),
                  std::string::npos);
        std::string name = "COMP" + std::to_string(n++);
        name.resize(12, ' ');
        ASSERT_TRUE(sys::write_all(copy, replaced(text, "COMP        ", name)));
        BoxScript boxes;
        ASSERT_EQ(import_type_text_file(g_typedb.loaded, copy), std::vector<std::string>{name})
            << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
        g_typedb.loaded.out_comp_max[0] = 0;
        ASSERT_EQ(read_curve_record(name.c_str(), 0, 1, 0), 0);
        EXPECT_EQ(g_typedb.loaded.out_comp_max[0], c.read);
    }

    // Beyond what MAX can store (-300 dB, 15360 codes below 0): refused.
    const std::string block =
        with_lines(replaced(in_db, "COMP        ", "WIDE        "),
                   {{"Compressor level:", "\"Compressor level:\",-300.0,\"db\""}});
    ASSERT_TRUE(sys::write_all(copy, block));
    BoxScript boxes;
    EXPECT_TRUE(import_type_text_file(g_typedb.loaded, copy).empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("MAX holds -15360, which does not fit its field"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_TRUE(records_of("WIDE        ").empty());
}

// The text carries a wake-up of 800 ms and the phase limits at the ends of
// their scale back as the type stores them: the export's read-back names
// nothing, and the import stores them as they were.
TEST_F(ImportFile, AWakeUpAndPhaseLimitsAtTheScalesEndsComeBackAsStored) {
    small_type("PHASE");
    as_the_text_carries();
    TypeSetup& t = g_typedb.loaded.setup;
    t.WAKEUP[0] = 8000;
    t.P_ON[0][0] = 1;
    t.SEN_FREQ[0][0] = 1000;
    const int n = t.POINT[0];
    std::int16_t* upper = g_typedb.loaded.curves.upper_limit_x + limit_block_offset(LIMIT_PHASE, 0);
    std::int16_t* lower = g_typedb.loaded.curves.lower_limit_x + limit_block_offset(LIMIT_PHASE, 0);
    std::fill_n(upper, n, std::int16_t{CURVE_MAX});
    std::fill_n(lower, n, std::int16_t{0});
    store_normalized("PHASE");
    {
        BoxScript export_boxes;
        ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "PHASE", path, 0, 0));
        EXPECT_TRUE(export_boxes.shown().empty()) << export_boxes.shown()[0].text;
    }
    const std::string text = sys::read_all(path).value_or("");
    EXPECT_NE(text.find("\"Wakeup Time:\",800.0,"), std::string::npos);
    ASSERT_TRUE(sys::write_all(copy, replaced(text, "PHASE       ", "PHASE2      ")));
    BoxScript boxes;
    ASSERT_EQ(import_type_text_file(g_typedb.loaded, copy),
              std::vector<std::string>{"PHASE2      "});
    std::fill_n(upper, n, std::int16_t{0});
    std::fill_n(lower, n, std::int16_t{CURVE_MAX});
    ASSERT_EQ(read_setup_of_type("PHASE2      ", 0, 0), 0);
    ASSERT_EQ(read_ph_setup_record("PHASE2      ", 0, 0), 0);
    ASSERT_EQ(read_ph_curves("PHASE2      ", 0), 0);
    EXPECT_EQ(t.WAKEUP[0], 8000);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(upper[i], CURVE_MAX) << i;
        EXPECT_EQ(lower[i], 0) << i;
    }
}

}  // namespace
