// A value of a settings file that its reader takes otherwise (brought into its
// range, an option it does not know) is named in the change log with the
// value as the file holds it and the value taken, once a run, before any
// writer puts the value taken over the file.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/change_log_file.h"
#include "app/read_repairs.h"
#include "platform/sys/files.h"
#include "settings/calibration.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

class ReadRepairs : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        g_app.instrument_serial = 210001;
        changelog::make_log_dir(home);
    }
    std::string change_log() { return get("LOG/V7_LOG.TXT"); }
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // Reads `line` as the whole file of its reader (the calibration file has
    // its other factors at 1), with no box.
    void read(const std::string& file, const std::string& line) {
        std::string text = line + "\r\n";
        if (file.starts_with("Z9_")) {
            for (int k = 0; k < 7; ++k) {
                const std::string key = "p0" + std::to_string(k);
                if (line.find(key) == std::string::npos) text += key + " = 1.000\r\n";
            }
        }
        put(file, text);
        BoxScript boxes;
        if (file == "Z950-SW.CFG")
            read_sw_config(home);
        else if (file == "Z950-HW.CFG")
            read_hw_config_file(home);
        else
            read_calibration_file(home);
        EXPECT_TRUE(boxes.shown().empty()) << line;
    }
    // Reads `text` in a run of its own: the change log names `said` (after
    // "FILE: ") once, or nothing when it is empty.
    void expect_named(const std::string& file, const std::string& text, const std::string& said) {
        SCOPED_TRACE(text);
        reset_all_state();
        g_app.instrument_serial = 210001;
        std::filesystem::remove(dir / "LOG" / "V7_LOG.TXT");
        read(file, text);
        changelog::write_repair_notes(home);
        const std::string log = change_log();
        if (said.empty())
            EXPECT_EQ(log, "");
        else
            EXPECT_EQ(count_of(log, "\r\n" + file + ": " + said + "\r\n"), 1) << log;
    }
};

TEST_F(ReadRepairs, EachReaderNamesTheValueItReadsAndTheValueItTakes) {
    struct Case {
        const char* file;
        const char* line;
        std::string said;  // after "FILE: "; empty: taken as it is
    };
    const Case cases[] = {
        // Numbers beyond 32 bits are named as the file holds them.
        {"Z950-HW.CFG", "p26 = 4294967196", "p26 4294967196 is read as 1000"},
        {"Z950-HW.CFG", "p26 = -2000", "p26 -2000 is read as -1000"},
        {"Z950-HW.CFG", "p42 = 99999", "p42 99999 is read as 8192"},
        {"Z950-HW.CFG", "p42 = 100", "p42 100 is read as 128"},
        {"Z950-HW.CFG", "p05 = 7", "p05 7 is read as 0"},
        {"Z950-HW.CFG", "p22 = 1", "p22 1 is read as 0"},
        {"Z950-HW.CFG", "p46 = 5", "p46 5 is read as 1"},
        {"Z950-HW.CFG", "p27 = 3.5", "p27 3.5 is read as 2.000000"},
        {"Z950-HW.CFG", "p31 = ABCDEFGHIJKLMNOPQRSTUVW",
         "p31 ABCDEFGHIJKLMNOPQRSTUVW is read as ABCDEFGHIJKLMNOP"},
        {"Z950-HW.CFG", "p21 = 0250", ""},
        {"Z950-HW.CFG", "p26 = -5", ""},
        {"Z950-HW.CFG", "p27 = 1.5", ""},
        {"Z950-HW.CFG", "p35 = Ambient Noise", ""},
        {"Z950-HW.CFG", "p42 = 64", ""},
        {"Z950-SW.CFG", "p63 = 99999999999", "p63 99999999999 is read as 14.00"},
        {"Z950-SW.CFG", "p87 = 4294967299", "p87 4294967299 is read as 4"},
        {"Z950-SW.CFG", "p87 = 0", "p87 0 is read as 1"},
        {"Z950-SW.CFG", "p44 = 12.5", "p44 12.5 is read as 0.00"},
        {"Z950-SW.CFG", "p51 = 80", "p51 80 is read as 38.08"},
        {"Z950-SW.CFG", "p61 = 0", "p61 0 is read as 0.050"},
        {"Z950-SW.CFG", "p12 = 7", "p12 7 is read as OFF"},
        {"Z950-SW.CFG", "p12 = 30", "p12 30 is read as 3"},
        // The field keeps the 7, the graphs use style 1.
        {"Z950-SW.CFG", "p76 = 7", "p76 7 is read as 1"},
        {"Z950-SW.CFG", "p78 = 2", "p78 2 is read as 0"},
        {"Z950-SW.CFG", "p82 = YES", "p82 YES is read as OFF"},
        {"Z950-SW.CFG", "p67 = XYZ", "p67 XYZ is read as OFF"},
        {"Z950-SW.CFG", "p35 = XYZ", "p35 XYZ is read as OFF"},
        {"Z950-SW.CFG", "p00 = OFFLINE", "p00 OFFLINE is read as OFF"},
        // A folder is kept as written; the modes that would use it judge it.
        {"Z950-SW.CFG", "p02 = \\V7\\REF\\", ""},
        {"Z950-SW.CFG", "p32 = \\\\server\\share\\", ""},
        {"Z950-SW.CFG", "p44 = 0.333", ""},
        {"Z950-SW.CFG", "p63 = 14", ""},
        {"Z950-SW.CFG", "p12 = 3", ""},
        {"Z950-SW.CFG", "p12 = off", ""},
        {"Z950-SW.CFG", "p87 = 4", ""},
        {"Z950-SW.CFG", "p00 = ON", ""},
        {"Z950-SW.CFG", "p82 = on", ""},
        {"Z950-SW.CFG", "p02 = C:\\V7\\MY&REF\\", ""},
        {"Z9_0001.cfg", "p00 = 1.5", "p00 1.5 is read as 1.410"},
        {"Z9_0001.cfg", "p06 = -1", "p06 -1 is read as 0.000"},
        {"Z9_0001.cfg", "p01 = 0.70", ""},
    };
    for (const Case& c : cases) expect_named(c.file, c.line, c.said);
}

// What the file gives a key otherwise than as one value the writer puts back
// is named too: a key given again, no value, words after the value, a "="
// missing in the middle of the file. A long value is read whole.
TEST_F(ReadRepairs, EveryValueTheFileGivesIsNamedUnlessTheWriterPutsItBack) {
    const std::string zeros(40, '0');
    struct Case {
        const char* file;
        std::string text;
        std::string said;  // after "FILE: "; empty: nothing to name
    };
    const Case cases[] = {
        {"Z950-HW.CFG", "p26 = 000\r\np26 = 700",
         "p26 000 on line 1 and 700 on line 2 are read as 700"},
        {"Z950-SW.CFG", "p63 = 14.00\r\np00 = ON\r\np63 = 20.00",
         "p63 14.00 on line 1 and 20.00 on line 3 are read as 20.00"},
        {"Z9_0001.cfg", "p00 = 1.1\r\np00 = 1.2\r\np00 = 1.3",
         "p00 1.1 on line 1, 1.2 on line 2 and 1.3 on line 3 are read as 1.300"},
        // The same value twice loses nothing.
        {"Z950-HW.CFG", "p26 = 5\r\np26 = 005", ""},
        {"Z950-HW.CFG", "p36 =\r\np37 = 0", "p36 \"\" is read as 000"},
        {"Z950-HW.CFG", "p37 = 0\r\np36 =", "p36 \"\" is read as 000"},
        {"Z950-SW.CFG", "p63 =\r\np00 = ON", "p63 \"\" is read as 14.00"},
        {"Z950-SW.CFG", "p00 = ON\r\np63 =", "p63 \"\" is read as 14.00"},
        {"Z950-HW.CFG", "p41 = 0 209\r\np42 = 128", "p41 0 209 is read as 0"},
        {"Z950-SW.CFG", "p04 = KEY junk\r\np00 = ON", "p04 KEY junk is read as KEY"},
        // The last key takes the word held at the end.
        {"Z950-SW.CFG", "p00 = ON\r\np13 = OFF trailing", "p13 OFF trailing is read as trailing"},
        {"Z9_0001.cfg", "p00 = 1.1 x", "p00 1.1 x is read as 1.100"},
        {"Z950-HW.CFG", "p26 = " + zeros + "7", ""},
        {"Z950-SW.CFG", "p63 = " + zeros + "20.5", ""},
        {"Z9_0001.cfg", "p00 = " + zeros + "1.2", ""},
        {"Z950-HW.CFG", "p33 = " + std::string(100, 'L'),
         "p33 " + std::string(100, 'L') + " is read as " + std::string(16, 'L')},
    };
    for (const Case& c : cases) expect_named(c.file, c.text, c.said);
    // Read whole, the long numbers are the numbers they write.
    read("Z9_0001.cfg", "p00 = " + zeros + "1.2");
    EXPECT_EQ(g_settings.calibration_gain, 1.2);
    read("Z950-HW.CFG", "p26 = " + zeros + "7");
    EXPECT_EQ(g_settings.latency_correction, 7);
    read("Z950-SW.CFG", "p63 = " + zeros + "20.5");
    EXPECT_EQ(g_settings.ext_amp_vout, 20.5);
}

// Where the change log cannot take the lines, the box names them at start,
// once, and the writers go on.
TEST_F(ReadRepairs, LinesTheChangeLogCannotTakeAreNamedInTheBox) {
    std::filesystem::create_directory(dir / "LOG" / "V7_LOG.TXT");
    read("Z950-HW.CFG", "p26 = 4294967196");
    {
        BoxScript boxes;
        changelog::write_repair_notes(home);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text,
                  "The change log LOG\\V7_LOG.TXT cannot be written: LOG\\V7_LOG.TXT"
                  "\nIs a directory\nIt was to name these values, read otherwise than their "
                  "files hold them:\nZ950-HW.CFG: p26 4294967196 is read as 1000");
    }
    BoxScript boxes;
    read_hw_config_file(home);
    write_hw_config_file(home);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_NE(get("Z950-HW.CFG").find("p26 = 1000\r\n"), std::string::npos);
}

// Until the start-up has mended the change log the lines wait; a value named
// once is not named again in the run.
TEST_F(ReadRepairs, LinesWaitForTheStartUpAndGoInOnce) {
    read("Z950-HW.CFG", "p26 = 4294967196\r\np36 = 1200");
    read("Z950-SW.CFG", "p63 = 99999999999");
    EXPECT_EQ(change_log(), "");

    changelog::write_repair_notes(home);
    const std::string hw =
        "Z950-HW.CFG: p26 4294967196 is read as 1000\r\n"
        "Z950-HW.CFG: p36 1200 is read as 999\r\n"
        "Z950-SW.CFG: p63 99999999999 is read as 14.00\r\n";
    EXPECT_EQ(count_of(change_log(), hw), 1) << change_log();
    // The Global Menu reads the file again.
    read("Z950-SW.CFG", "p63 = 99999999999\r\np61 = 20");
    EXPECT_EQ(count_of(change_log(), "p63 99999999999"), 1) << change_log();
    EXPECT_EQ(count_of(change_log(), "Z950-SW.CFG: p61 20 is read as 0.050\r\n"), 1);

    // The file as written reads without a line.
    const std::string before = change_log();
    BoxScript boxes;
    read_hw_config_file(home);
    write_hw_config_file(home);
    read_hw_config_file(home);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(change_log(), before);
}

// Watches each write of a file for the moment a writer renames its new file
// into place: the change log must hold the line by then.
struct WriteOrder {
    std::string home, file, line;
    bool renamed = false;  // the new file was seen about to go into place
    bool before_line = false;
};
WriteOrder* g_order = nullptr;

void check_write_order() {
    WriteOrder& o = *g_order;
    if (!sys::file_exists(settings::replacement_file(o.home, o.file))) return;
    o.renamed = true;
    const std::string log =
        sys::read_all(changelog::log_file_path(o.home, changelog::kLogFileName)).value_or("");
    if (log.find(o.line) == std::string::npos) o.before_line = true;
}

// A writer after a read that found no log yet: the line is in the log before
// the file holds the value taken.
TEST_F(ReadRepairs, EveryWriterNamesTheValueTakenBeforeItReplacesTheFile) {
    struct Case {
        const char* file;
        const char* line;
        const char* said;
        void (*write)(std::string_view home);
    };
    const Case cases[] = {
        {"Z950-HW.CFG", "p21 = 12000", "Z950-HW.CFG: p21 12000 is read as 0000",
         write_hw_config_file},
        {"Z950-SW.CFG", "p63 = 99999999999", "Z950-SW.CFG: p63 99999999999 is read as 14.00",
         write_sw_config},
        {"Z9_0001.cfg", "p00 = 1.5", "Z9_0001.cfg: p00 1.5 is read as 1.410",
         write_calibration_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset_all_state();
        g_app.instrument_serial = 210001;
        read(c.file, c.line);
        EXPECT_EQ(count_of(change_log(), c.said), 0);
        WriteOrder order{home, c.file, c.said};
        g_order = &order;
        sys::detail::set_write_hook(check_write_order);
        {
            BoxScript boxes;
            c.write(home);
            EXPECT_TRUE(boxes.shown().empty());
        }
        sys::detail::set_write_hook(nullptr);
        g_order = nullptr;
        EXPECT_TRUE(order.renamed);
        EXPECT_FALSE(order.before_line);
        EXPECT_EQ(count_of(change_log(), std::string(c.said) + "\r\n"), 1) << change_log();
    }
}

// The shipped station's files read as they stand: no line.
TEST_F(ReadRepairs, TheShippedFilesNameNothing) {
    for (const char* name : {"Z950-SW.CFG", "Z950-HW.CFG"}) copy_from_station(name);
    BoxScript boxes;
    read_sw_config(home);
    read_hw_config_file(home);
    changelog::write_repair_notes(home);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(change_log(), "");
}

}  // namespace

namespace {

// The settings files as editors leave them: a byte-order mark, "k=v", keys
// without their "=", CR alone ending the lines, keys the program does not
// use. Every value is read as the file gives it or named, each line and
// box says what the file holds and where.
TEST_F(ReadRepairs, FilesAsEditorsLeaveThemAreReadOrNamedAsTheyStand) {
    const std::string bom = "\xEF\xBB\xBF";
    auto cal = [](const std::string& first) {
        return first +
               "p02 = 1.000\r\np03 = 1.000\r\np04 = 1.000\r\np05 = 1.000\r\np06 = 1.000\r\n";
    };
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<std::string> said;  // the change log's lines, after "FILE: "
        std::string box;                // the one box, or none
        bool (*check)() = nullptr;      // what the reader took
    };
    const Case cases[] = {
        // A byte-order mark is none of the first key.
        {"Z950-HW.CFG",
         bom + "p00 = 2\r\np26 = 005\r\n",
         {},
         "",
         [] { return g_settings.hw_config[0] == 2 && g_settings.latency_correction == 5; }},
        {"Z950-SW.CFG",
         bom + "p00 = ON\r\np01 = OFF\r\n",
         {},
         "",
         [] { return std::string(g_settings.global_settings[0]) == "ON "; }},
        {"Z9_0001.cfg",
         cal(bom + "p00 = 1.100\r\np01 = 0.900\r\n"),
         {},
         "",
         [] { return g_settings.calibration_gain == 1.1 && g_settings.output_cal[0] == 0.9; }},
        // A key word holding its "=" and value: the configuration files take
        // the key alone, and the line names what the file holds.
        {"Z950-HW.CFG",
         "p26=700\r\np27 = 1.0\r\n",
         {"p26=700 is read as 000"},
         "",
         [] { return g_settings.latency_correction == 0; }},
        {"Z950-HW.CFG", "p26= 700\r\np27 = 1.0\r\n", {"p26= 700 is read as 000"}, ""},
        {"Z950-HW.CFG", "p26=000\r\np27 = 1.0\r\n", {}, ""},
        {"Z950-SW.CFG", "P63=20\r\np00 = ON\r\n", {"p63=20 is read as 14.00"}, ""},
        {"Z950-HW.CFG",
         "p26 = 000\r\np26=700\r\np27 = 1.0\r\n",
         {"p26 000 on line 1 and p26=700 on line 2 are read as 000"},
         ""},
        // The calibration takes a value against its "=" as it takes one
        // after a colon.
        {"Z9_0001.cfg",
         cal("p00=1.200\r\np01= 0.800\r\n"),
         {},
         "",
         [] { return g_settings.calibration_gain == 1.2 && g_settings.output_cal[0] == 0.8; }},
        // A key without "=", in the middle or last: the box names the file,
        // each line and its text, and the reader takes nothing from them.
        {"Z950-SW.CFG",
         "p00 = ON\r\np87 = 3\r\np87 1\r\n",
         {},
         "-glo 1, ERROR: Missing '=' in sw-config-file ??\nZ950-SW.CFG, line 3: p87 1\nThe line "
         "is not read and is left out when the file is written again.",
         [] { return g_settings.noise_repeat_count == 2; }},
        {"Z950-HW.CFG",
         "p04 2\r\np00 = 1\r\np05 3\r\n",
         {},
         "ERROR: Missing '=' in z950-hw-config-file ??\nZ950-HW.CFG, line 1: p04 2\nZ950-HW.CFG, "
         "line 3: p05 3\nThese lines are not read and are left out when the file is written "
         "again.",
         [] {
             return g_settings.hw_config[0] == 1 && g_settings.hw_config[4] == 0 &&
                    g_settings.hw_config[5] == 0;
         }},
        // An "=" against the last key is named as one in the middle is.
        {"Z950-HW.CFG",
         "p00 = 1\r\n\r\np47=1\r\n",
         {"p47=1 is read as 0"},
         "",
         [] { return g_settings.hw_config[31] == 0; }},
        {"Z9_0001.cfg",
         cal("p00 = 1.000\r\np01 : 1.100\r\n"),
         {},
         "ERROR: Missing '=' in Z9_0001.cfg file.\nThe System will be out of calibration!!"
         "\nZ9_0001.cfg, line 2: p01 : 1.100",
         [] { return g_settings.output_cal[0] == 1.1; }},
        // CR alone ends a line, as CR LF and LF do.
        {"Z950-HW.CFG",
         "p26 = 000\rp37 = 0\rp26 = 700\r",
         {"p26 000 on line 1 and 700 on line 3 are read as 700"},
         ""},
        {"Z950-HW.CFG",
         "p26 = 000\np37 = 0\r\np36 = 1\rp26 = 700\r\n",
         {"p26 000 on line 1 and 700 on line 4 are read as 700"},
         ""},
        {"Z950-SW.CFG",
         "p00 = ON\rp01 = ON\rp44 = abc\r",
         {},
         "ERROR: Z950-SW.CFG is damaged:\n  line 3: the value abc of p44 cannot be read, 0.00 is "
         "used\nThe damaged file is kept as Z950-SW.CFG.bad."},
        {"Z950-HW.CFG",
         "p00 = 2\rp01 = 3\rp47 =",
         {},
         "ERROR: Z950-HW.CFG is damaged:\n  line 3 is cut off (it is not read)\nEvery value it "
         "does not give keeps its default; Hardware Config can set them and write the file "
         "anew.\nThe damaged file is kept as Z950-HW.CFG.bad.",
         [] { return g_settings.hw_config[0] == 2 && g_settings.hw_config[1] == 3; }},
        // A stray "=" on a line of its own after the last key: the reader
        // takes it for that key's (its value is then none), and the line
        // names each word where it stands.
        {"Z950-SW.CFG",
         "p00 = ON\r\np87 = 1\r\n=\r\n",
         {"p87 1 on line 2 and = on line 3 is read as 1"},
         "",
         [] { return g_settings.noise_repeat_count == 0; }},
        // Keys the program does not use: the writer leaves them out.
        {"Z950-SW.CFG",
         "p00 = ON\r\np99 = 5\r\np05 = X\r\n",
         {"p99 5 is not used and is not written back", "p05 X is not used and is not written back"},
         ""},
        {"Z950-HW.CFG",
         "p48 = 0\r\np48 = 1\r\np00 = 0\r\n",
         {"p48 0 on line 1 and 1 on line 2 are not used and are not written back"},
         ""},
        {"Z9_0001.cfg",
         cal("p00 = 1.000\r\np01 = 1.000\r\np07 = 2\r\n"),
         {"p07 2 is not used and is not written back"},
         ""},
        {"Z950-SW.CFG", "p00 = ON\r\np31 = ON\r\n", {"p31 ON is read as OFF"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        reset_all_state();
        g_app.instrument_serial = 210001;
        std::filesystem::remove(dir / "LOG" / "V7_LOG.TXT");
        put(c.file, c.bytes);
        BoxScript boxes;
        if (std::string(c.file) == "Z950-SW.CFG")
            read_sw_config(home);
        else if (std::string(c.file) == "Z950-HW.CFG")
            read_hw_config_file(home);
        else
            read_calibration_file(home);
        changelog::write_repair_notes(home);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
        } else {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.box);
        }
        // A fatal box ends the program before anything reaches the log.
        if (!boxes.shown().empty() && boxes.shown()[0].kind == BoxKind::FatalError) continue;
        std::string lines;
        for (const std::string& s : c.said) lines += c.file + (": " + s) + "\r\n";
        const std::string log = change_log();
        if (lines.empty())
            EXPECT_EQ(log, "");
        else
            EXPECT_EQ(count_of(log, "\r\n" + lines + "****"), 1) << log;
        if (c.check) {
            EXPECT_TRUE(c.check());
        }
    }
}

// A value the file keeps while the program takes another (the curve style's
// field keeps the 7 the graphs draw as 1; the calibration file is written
// only by the calibration's OK) is named once for as long as the file keeps
// it, and again after another value of the key was named; a value the writer
// puts back is named at each read that finds it in the file.
TEST_F(ReadRepairs, AValueTheFileKeepsIsNamedOnceAcrossStarts) {
    copy_from_station("Z950-SW.CFG");
    const std::string shipped = get("Z950-SW.CFG");
    auto with_style = [&](const std::string& style) {
        std::string text = shipped;
        text.replace(text.find("p76 = 1"), 7, "p76 = " + style);
        put("Z950-SW.CFG", text);
    };
    auto start = [&] {
        reset_all_state();
        g_app.instrument_serial = 210001;
        BoxScript boxes;
        read_sw_config(home);
        read_hw_config_file(home);
        read_calibration_file(home);
        changelog::write_repair_notes(home);
        EXPECT_TRUE(boxes.shown().empty());
    };
    auto shut_down = [&] {
        BoxScript boxes;
        write_hw_config_file(home);
        write_sw_config(home);
        EXPECT_TRUE(boxes.shown().empty());
    };
    const std::string style7 = "Z950-SW.CFG: p76 7 is read as 1\r\n";
    const std::string gain = "Z9_0001.cfg: p00 1.600 is read as 1.410\r\n";
    const std::string delay = "Z950-HW.CFG: p21 12000 is read as 0000\r\n";
    with_style("7");
    put("Z9_0001.cfg",
        "p00 = 1.600\r\np01 = 1.000\r\np02 = 1.000\r\np03 = 1.000\r\n"
        "p04 = 1.000\r\np05 = 1.000\r\np06 = 1.000\r\n");
    put("Z950-HW.CFG", "p21 = 12000\r\n");
    start();
    // The program ended before it wrote anything: the delay the writer puts
    // back is still in the file and is named again.
    start();
    EXPECT_EQ(count_of(change_log(), delay), 2) << change_log();
    shut_down();
    start();
    shut_down();
    EXPECT_NE(get("Z950-SW.CFG").find("p76 = 7\r\n"), std::string::npos);
    EXPECT_NE(get("Z9_0001.cfg").find("p00 = 1.600\r\n"), std::string::npos);
    EXPECT_EQ(count_of(change_log(), style7), 1) << change_log();
    EXPECT_EQ(count_of(change_log(), gain), 1) << change_log();
    EXPECT_EQ(count_of(change_log(), delay), 2) << change_log();

    // Another value, then the first again: each is named when it comes.
    with_style("9");
    start();
    shut_down();
    with_style("7");
    start();
    start();
    EXPECT_EQ(count_of(change_log(), "Z950-SW.CFG: p76 9 is read as 1\r\n"), 1);
    EXPECT_EQ(count_of(change_log(), style7), 2) << change_log();
}

}  // namespace
