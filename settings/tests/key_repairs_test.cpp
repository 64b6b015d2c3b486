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
        {"Z950-HW.CFG", "p05 2\r\np06 = 1", "p05 2 is read as 0"},
        {"Z950-SW.CFG", "p00 ON\r\np01 = ON", "p00 ON is read as \"\""},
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
                  "The change log LOG\\V7_LOG.TXT cannot be written: " +
                      changelog::log_file_path(home, changelog::kLogFileName) +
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
