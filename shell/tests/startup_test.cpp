#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "app/app_state.h"
#include "app/chosen_work.h"
#include "app/read_repairs.h"
#include "app/testing/box_script.h"
#include "changelog/log_manager.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/testing/file_work.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "run/result_records.h"
#include "settings/hw_config.h"
#include "settings/settings_state.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "station_copy.h"
#include "typedb/current_type.h"
#include "typedb/tables.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace {

// The instrument link's steps, recorded.
struct FakeLink {
    std::vector<std::string> calls;
    std::deque<int> opens{0};  // results of open, in turn; the last repeats
    int allocation = 0;
};
FakeLink* g_link = nullptr;

InstrumentSteps fake_steps() {
    InstrumentSteps s;
    s.open_instrument_audio = [] {
        g_link->calls.push_back("open");
        int r = g_link->opens.front();
        if (g_link->opens.size() > 1) g_link->opens.pop_front();
        return r;
    };
    s.close_instrument_audio = [] { g_link->calls.push_back("close"); };
    s.init_instrument_outputs = [] { g_link->calls.push_back("init outputs"); };
    s.set_input_range = [](int channel, int system) {
        g_link->calls.push_back("range " + std::to_string(channel) + "," + std::to_string(system));
    };
    s.allocate_sample_buffers = [] {
        g_link->calls.push_back("allocate");
        return g_link->allocation;
    };
    s.free_sample_buffers = [] { g_link->calls.push_back("free"); };
    s.send_data_block = [] { g_link->calls.push_back("data block"); };
    s.control_panel = [] { g_link->calls.push_back("panel"); };
    return s;
}

using Calls = std::vector<std::string>;

class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        install_links();
        saved_ = g_instrument_steps;
        g_instrument_steps = fake_steps();
        g_link = &link;
        std::strncpy(g_app.home_path, station.home.c_str(), sizeof g_app.home_path - 1);
        g_app.instrument_serial = 210001;
    }
    void TearDown() override {
        g_instrument_steps = saved_;
        g_link = nullptr;
        g_app.instrument_serial = 0;
        g_settings.font_size_setting = 0;
        derive_font_size_values(0);
    }
    // The configuration files gone, so that shut-down must write them.
    void remove_config_files() {
        std::filesystem::remove(station.dir / "Z950-HW.CFG");
        std::filesystem::remove(station.dir / "Z950-SW.CFG");
    }

    StationCopy station;
    FakeLink link;
    BoxScript boxes;
    InstrumentSteps saved_;
};

TEST_F(StartUp, RunsInOrderAndShutDownLeavesTheFilesAsExpected) {
    start_up_settings(station.home);
    ASSERT_TRUE(start_up_instrument(station.home));
    EXPECT_EQ(link.calls, (Calls{"open", "init outputs", "range -1,0", "allocate", "data block"}));
    EXPECT_TRUE(std::filesystem::is_directory(station.dir / "LOG"));
    EXPECT_STREQ(g_app.graph_font.face, "Courier New");
    EXPECT_STREQ(g_app.print_bold_font.face, "Courier New Bold");
    EXPECT_EQ(g_app.print_bold_font.weight, 700);
    EXPECT_TRUE(boxes.shown().empty());

    // Work files in the program folder go; the same names elsewhere stay.
    for (const char* name : {"V7M_STAT.$$$", "TEMP.$$$", "V7V_DSPL.$", "V7DAT.$$$"})
        station.put(name, "x");
    std::filesystem::create_directory(station.dir / "KEEP");
    station.put("KEEP/TEMP.$$$", "x");
    remove_config_files();
    link.calls.clear();
    shut_down(station.home);
    EXPECT_EQ(link.calls, (Calls{"close", "free"}));
    EXPECT_TRUE(station.exists("Z950-HW.CFG"));
    EXPECT_TRUE(station.exists("Z950-SW.CFG"));
    for (const char* name : {"V7M_STAT.$$$", "TEMP.$$$", "V7V_DSPL.$", "V7DAT.$$$"})
        EXPECT_FALSE(station.exists(name)) << name;
    EXPECT_TRUE(station.exists("KEEP/TEMP.$$$"));
}

// Every file of the station but the change log, by its path in the folder.
std::map<std::string, std::string> station_files(const StationCopy& st) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(st.dir.path())) {
        const std::string rel = std::filesystem::relative(e.path(), st.dir.path()).string();
        if (e.is_regular_file() && rel != "LOG/V7_LOG.TXT") files[rel] = st.get(rel);
    }
    return files;
}

// The files made, removed or changed since `before`.
std::vector<std::string> changed_files(const StationCopy& st,
                                       const std::map<std::string, std::string>& before) {
    const auto now = station_files(st);
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : now) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : before)
        if (!now.count(name)) changed.push_back(name);
    return changed;
}

// What a stop of the program leaves of an operation's work files goes at the
// next start, with a line in the change log; nothing else changes, the same
// names elsewhere and other names alike.
TEST_F(StartUp, WorkFilesLeftByAStopGoAtTheNextStart) {
    const std::string ref = "drives/c/V7/REF/";
    std::filesystem::create_directories(station.dir / "LOG");
    std::filesystem::create_directories(station.dir / "KEEP");
    for (const char* other :
         {"KEEP/V7_TMP1.TXT", "KEEP/TEMP.MDS", "TEMP.MDX", "V7M_JOB.TXT.BAK",
          "drives/c/V7/REF/NOTES.TXT.$$$", "drives/c/V7/DATA/V7SETUP.DBF.$$$", "KEEP/Z950$NEW.$$$"})
        station.put(other, "x");
    // Files of the program folder by their names in it, those on a drive by
    // the drive's path.
    const std::string home;
    struct Case {
        const char* file;  // in the station folder
        std::string bytes;
        std::string named;  // as the change log names it
    } cases[] = {
        // A change-log entry being built.
        {"V7_TMP1.TXT", "\nDate: 121226103000\nType: SPEAKER-DEMO\n", home + "V7_TMP1.TXT"},
        // The temporary indexes of a copy from a media set, and one being made.
        {"TEMP.MDS", station.get(ref + "V7SETUP.MDX"), home + "TEMP.MDS"},
        {"TEMP.MIC", station.get(ref + "V7CURVE.MDX"), home + "TEMP.MIC"},
        {"TEMP.MPC.$$$", station.get(ref + "V7CURVE.MDX"), home + "TEMP.MPC.$$$"},
        // A pack's new table and index beside the old, in REF and in LOG.
        {"drives/c/V7/REF/V7SETUP.DBF.$$$", station.get(ref + "V7SETUP.DBF"),
         "C:\\V7\\REF\\V7SETUP.DBF.$$$"},
        {"drives/c/V7/REF/V7CURVE.MDX.$$$", station.get(ref + "V7CURVE.MDX"),
         "C:\\V7\\REF\\V7CURVE.MDX.$$$"},
        {"LOG/V7SETUP.DBF.$$$", station.get(ref + "V7SETUP.DBF"), "LOG\\V7SETUP.DBF.$$$"},
        // The probe of whether a table can be made, in the Results and
        // reference folders.
        {"drives/c/V7/DATA/Z950$NEW.$$$", "", "C:\\V7\\DATA\\Z950$NEW.$$$"},
        {"drives/c/V7/REF/Z950$NEW.$$$", "", "C:\\V7\\REF\\Z950$NEW.$$$"},
        // The mark of a change of types before its rename, and a list of its
        // names left without it.
        {"LOG/V7_TYPE.JNL.$$$", "Z950 type change 2\n", "LOG\\V7_TYPE.JNL.$$$"},
        {"LOG/V7_TYPE.LST", "Z950 type list 1\n", "LOG\\V7_TYPE.LST"},
        // The marks of a statistics job and of a unit, before their rename.
        {"V7M_JOB.TXT~", "Target=0|100|C:\\V7\\DATA\\XTR.DAT\r\n", home + "V7M_JOB.TXT~"},
        {"V7S_UNIT.TXT~", "Type=SPEAKER-DEMO\r\nTime=121226103000\r\n", home + "V7S_UNIT.TXT~"},
        // The included records of a statistics selection.
        {"V7M_STAT.$$$", std::string(2000, '\x07'), home + "V7M_STAT.$$$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto before = station_files(station);
        station.put(c.file, c.bytes);
        start_up_settings(station.home);
        ASSERT_TRUE(start_up_instrument(station.home));
        EXPECT_FALSE(station.exists(c.file));
        EXPECT_NE(station.get("LOG/V7_LOG.TXT")
                      .find("Left-over work file removed at start-up: " + c.named + "\r\n"),
                  std::string::npos)
            << station.get("LOG/V7_LOG.TXT");
        EXPECT_EQ(changed_files(station, before), std::vector<std::string>{});
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// A file the operator chose is written whole beside it first, wherever it
// lies: while those work files may exist the program folder's list names
// them, so that the start after a stop removes them and says so. The chosen
// files themselves stay as they were; a work that ended takes its list away.
TEST_F(StartUp, WorkFilesBesideAChosenFileGoAtTheNextStart) {
    std::filesystem::create_directories(station.dir / "LOG");
    station.put("LOG/V7_LOG.TXT", "");
    start_up_settings(station.home);
    {
        const ChosenWork ended({"C:\\OUT\\CURVES.TXT.$$$"});
        EXPECT_TRUE(station.exists(kChosenWorkList));
    }
    EXPECT_FALSE(station.exists(kChosenWorkList));

    std::filesystem::create_directories(station.dir / "drives/c/OUT");
    station.put("drives/c/OUT/V7export.txt", "the export before");
    station.put("drives/c/OUT/V7export.txt~", "half an export");
    station.put("drives/c/OUT/V7export.tai~", "half");
    // Stopped with the work under way: the list is never taken away.
    alignas(ChosenWork) unsigned char stopped[sizeof(ChosenWork)];
    new (stopped) ChosenWork({"C:\\OUT\\V7export.txt~", "C:\\OUT\\V7export.tai~"});
    BoxScript boxes;
    start_up_settings(station.home);
    ASSERT_TRUE(start_up_instrument(station.home));
    const std::string log = station.get("LOG/V7_LOG.TXT");
    for (const char* work : {"V7export.txt~", "V7export.tai~"}) {
        EXPECT_FALSE(station.exists(std::string("drives/c/OUT/") + work));
        EXPECT_NE(log.find("Left-over work file removed at start-up: C:\\OUT\\" +
                           std::string(work) + "\r\n"),
                  std::string::npos)
            << log;
    }
    EXPECT_EQ(station.get("drives/c/OUT/V7export.txt"), "the export before");
    EXPECT_FALSE(station.exists(kChosenWorkList));
    EXPECT_TRUE(boxes.shown().empty());
}

// A table's creation stopped before it named the table into place leaves
// its work folder beside it: in the Results folder, a stored type's own
// folder, or the reference and LOG folders, it goes at the next start with a
// line naming it. Folders of other names stay.
TEST_F(StartUp, WorkFoldersOfATableCreationGoAtTheNextStart) {
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        ASSERT_EQ(setup->field("STAT_PATH")->assign("C:\\TYPE"), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    std::filesystem::create_directories(station.dir / "LOG");
    struct Case {
        const char* folder;  // in the station folder
        std::string named;   // as the change log names it, or empty: it stays
    } cases[] = {
        {"drives/c/V7/DATA/V7STAT.DBF.NEW", "C:\\V7\\DATA\\V7STAT.DBF.NEW"},
        {"drives/c/TYPE/V7STAT.DBF.NEW", "C:\\TYPE\\V7STAT.DBF.NEW"},
        {"drives/c/V7/REF/PH_SETUP.DBF.NEW", "C:\\V7\\REF\\PH_SETUP.DBF.NEW"},
        {"LOG/V7SETUP.DBF.NEW", "LOG\\V7SETUP.DBF.NEW"},
        {"drives/c/V7/DATA/OUTSET.NEW", ""},
        {"drives/c/V7/DATA/V7STAT.DBS.NEW", ""},
        {"drives/c/KEEP/V7STAT.DBF.NEW", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directories(station.dir / c.folder);
        station.put(std::string(c.folder) + "/V7STAT.DBF", "a table half made");
        station.put("LOG/V7_LOG.TXT", "");
        start_up_settings(station.home);
        ASSERT_TRUE(start_up_instrument(station.home));
        EXPECT_EQ(station.exists(c.folder), c.named.empty());
        EXPECT_EQ(station.get("LOG/V7_LOG.TXT")
                          .find("Left-over work folder removed at start-up: " + c.named + "\r\n") !=
                      std::string::npos,
                  !c.named.empty())
            << station.get("LOG/V7_LOG.TXT");
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// Work files that a recovery replaced or removed on its way (a pack's new
// index beside the old, given up when the index is rebuilt) are named as
// the ones removed after it.
TEST_F(StartUp, WorkFilesARecoveryTookAreNamedToo) {
    start_up_settings(station.home);
    std::filesystem::create_directories(station.dir / "LOG");
    {
        // A save of SPEAKER-DEMO stopped with V7SETUP in its change: its mark.
        dbase::Context setup, curve;
        g_typedb.tables.setup.table = setup.open("C:\\V7\\REF\\V7SETUP");
        g_typedb.tables.curve.table = curve.open("C:\\V7\\REF\\V7CURVE");
        ASSERT_TRUE(g_typedb.tables.setup.table && g_typedb.tables.curve.table);
        std::string mark;
        {
            TypeChange change(ChangeKind::save, {{"SPEAKER-DEMO"}, {}});
            ASSERT_TRUE(change.begun());
            mark = station.get("LOG/V7_TYPE.JNL");
            EXPECT_TRUE(change.finish());
        }
        g_typedb.tables.setup.table = g_typedb.tables.curve.table = nullptr;
        station.put("LOG/V7_TYPE.JNL", mark);
    }
    const std::string ref = "drives/c/V7/REF/";
    std::string dbf = station.get(ref + "V7SETUP.DBF");
    dbf[14] = 1;  // in change: its index is rebuilt at the next open
    station.put(ref + "V7SETUP.DBF", dbf);
    station.put(ref + "V7SETUP.MDX.$$$", "half an index");

    ASSERT_TRUE(start_up_instrument(station.home));
    EXPECT_FALSE(station.exists("LOG/V7_TYPE.JNL"));
    EXPECT_FALSE(station.exists(ref + "V7SETUP.MDX.$$$"));
    EXPECT_NE(station.get("LOG/V7_LOG.TXT")
                  .find("Left-over work file removed at start-up: C:\\V7\\REF\\V7SETUP.MDX.$$$"),
              std::string::npos)
        << station.get("LOG/V7_LOG.TXT");
}

// A statistics job stopped before its end: the start undoes it first, then
// its work files go. While it cannot be undone they stay, with its mark, for
// the next start.
TEST_F(StartUp, WorkFilesOfAStatisticsJobGoOnlyOnceTheJobIsUndone) {
    const std::string target = "drives/c/V7/DATA/XTR.DAT";
    station.put(target, std::string(60, 'a') + std::string(40, 'b'));
    station.put("V7M_JOB.TXT", "Target=60|100|C:\\V7\\DATA\\XTR.DAT\r\n");
    station.put("V7M_JOB.TXT~", "Target=60|100|C:\\V7\\DATA\\XTR.DAT\r\nReplace\r\n");
    station.put("V7M_STAT.$$$", "selection");

    sys::detail::fail_cuts(true);
    start_up_settings(station.home);
    EXPECT_TRUE(start_up_instrument(station.home));
    sys::detail::fail_cuts(false);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("could not be cut back"), std::string::npos);
    EXPECT_EQ(station.get(target).size(), 100u);
    for (const char* kept : {"V7M_JOB.TXT", "V7M_JOB.TXT~", "V7M_STAT.$$$"})
        EXPECT_TRUE(station.exists(kept)) << kept;

    start_up_settings(station.home);
    EXPECT_TRUE(start_up_instrument(station.home));
    EXPECT_EQ(station.get(target), std::string(60, 'a'));
    for (const char* gone : {"V7M_JOB.TXT", "V7M_JOB.TXT~", "V7M_STAT.$$$"})
        EXPECT_FALSE(station.exists(gone)) << gone;
    const std::string log = station.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("Unfinished extraction cut back at start-up: C:\\V7\\DATA\\XTR.DAT"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Left-over work file removed at start-up: V7M_JOB.TXT~\r\n"),
              std::string::npos)
        << log;
}

TEST_F(StartUp, DriverIsTriedOnceMoreOnlyWhenItWasNotFound) {
    struct Case {
        std::deque<int> opens;
        int tries;
        const char* message;  // nullptr: start-up goes on
    } cases[] = {
        {{1, 0}, 2, nullptr},
        {{1, 1}, 2, "Could not Open or Find USB miniDSP Sound Driver"},
        {{1, 2}, 2, "Could not Init Find USB miniDSP Sound Driver"},
        {{2}, 1, "Could not Init Find USB miniDSP Sound Driver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tries);
        BoxScript script;
        link.calls.clear();
        link.opens = c.opens;
        start_up_settings(station.home);
        bool went_on = start_up_instrument(station.home);
        EXPECT_EQ(went_on, c.message == nullptr);
        EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "open"), c.tries);
        if (c.message) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].caption, "Error Message");
            EXPECT_EQ(script.shown()[0].icon, BoxIcon::Error);
            EXPECT_EQ(link.calls.back(), "open");  // nothing after it
        }
    }
}

TEST_F(StartUp, FailedDriverShowsItsOwnWordsBelowTheMessage) {
    const char* why = "No JACK output port \"system:capture_9\".";
    struct Case {
        std::deque<int> opens;
        const char* message;
    } cases[] = {
        {{2},
         "Could not Init Find USB miniDSP Sound Driver\nNo JACK output port "
         "\"system:capture_9\"."},
        {{1, 1},
         "Could not Open or Find USB miniDSP Sound Driver\nNo JACK output port "
         "\"system:capture_9\"."},
    };
    for (const Case& c : cases) {
        BoxScript script;
        link.opens = c.opens;
        auto& text = engine_state.asio_host.driver_info.error_message;
        text.fill('\0');
        std::strncpy(text.data(), why, text.size() - 1);
        start_up_settings(station.home);
        EXPECT_FALSE(start_up_instrument(station.home));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].caption, "Error Message");
        text.fill('\0');
    }
}

TEST_F(StartUp, FailedAllocationEndsStartUpAndShutDownStillWritesTheFiles) {
    struct Case {
        int failed;
        const char* message;
    } cases[] = {
        {1, "ERROR not enough memory to init InLeft!!!"},
        {2, "ERROR not enough memory to init InRight!!!"},
        {7, "ERROR not enough memory to init the sample buffers!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        BoxScript script;
        link.calls.clear();
        link.allocation = c.failed;
        start_up_settings(station.home);
        EXPECT_FALSE(start_up_instrument(station.home));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(link.calls.back(), "allocate");

        remove_config_files();
        link.calls.clear();
        shut_down(station.home);
        EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "free"), 1);
        EXPECT_TRUE(station.exists("Z950-HW.CFG"));
        EXPECT_TRUE(station.exists("Z950-SW.CFG"));
    }
}

TEST_F(StartUp, EarlyEndRewritesTheConfigurationAsRead) {
    const std::string sw = station.get("Z950-SW.CFG");
    link.opens = {2};
    start_up_settings(station.home);
    ASSERT_FALSE(start_up_instrument(station.home));
    remove_config_files();
    shut_down(station.home);
    EXPECT_EQ(station.get("Z950-SW.CFG"), sw);
}

// A file the readers cannot read whole is named in a box that says what was
// used, kept as NAME.bad, and read no further than its whole lines; start-up
// goes on, except with the software configuration, which ends the program as
// a missing one does and leaves the file as it is.
TEST_F(StartUp, DamagedFilesAreNamedKeptAndNeverGiveSilentValues) {
    const std::string cal =
        "p00 = 1.100\r\np01 = 0.900\r\np02 = 1.200\r\np03 = 1.300\r\np04 = 0.800\r\n"
        "p05 = 1.500\r\np06 = 0.600\r\n";
    const std::string hw = replaced(station.get("Z950-HW.CFG"), "p15 = 0", "p15 = 1");
    const std::string sw = replaced(station.get("Z950-SW.CFG"), "p52 = 38.08", "p52 = 40.00");
    const std::string garbage("\x00\x01\xfe\x7f junk \x02\r\n", 13);
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        BoxKind kind;
        std::vector<std::string> says;
        std::function<void()> check;  // the values used
    };
    const std::vector<Case> cases = {
        {"calibration value that is no number",
         "Z9_0001.cfg",
         replaced(cal, "1.300", "x#"),
         BoxKind::Error,
         {"Calibration file Z9_0001.cfg is damaged:",
          "line 4: the value x# of p03 cannot be read, 1.000 is used",
          "The System will be out of calibration!!"},
         [] {
             EXPECT_EQ(g_settings.impedance_cal[0], 1.0);
             EXPECT_EQ(g_settings.impedance_cal[1], 0.8);
         }},
        {"calibration value with a letter",
         "Z9_0001.cfg",
         replaced(cal, "1.100", "1.1O0"),
         BoxKind::Error,
         {"line 1: the value 1.1O0 of p00 cannot be read, 1.000 is used"},
         [] {
             EXPECT_EQ(g_settings.calibration_gain, 1.0);
             EXPECT_EQ(g_settings.output_cal[0], 0.9);
         }},
        {"calibration cut inside a line",
         "Z9_0001.cfg",
         cal.substr(0, 44),
         BoxKind::Error,
         {"line 4 is cut off", "p03, p04, p05, p06 are missing, 1.000 is used"},
         [] {
             EXPECT_EQ(g_settings.output_cal[1], 1.2);
             EXPECT_EQ(g_settings.impedance_cal[0], 1.0);
         }},
        {"calibration empty",
         "Z9_0001.cfg",
         "",
         BoxKind::Error,
         {"the file is empty"},
         [] { EXPECT_EQ(g_settings.output_cal[0], 1.0); }},
        {"calibration garbage",
         "Z9_0001.cfg",
         garbage,
         BoxKind::Error,
         {"bytes that are no text", "the file holds no key"},
         [] { EXPECT_EQ(g_settings.calibration_gain, 1.0); }},
        {"hardware configuration cut inside a line",
         "Z950-HW.CFG",
         hw.substr(0, hw.find("p21 = ") + 5),
         BoxKind::Error,
         {"ERROR: Z950-HW.CFG is damaged:", "line 22 is cut off",
          "Hardware Config can set them and write the file anew."},
         [] {
             EXPECT_EQ(g_settings.hw_config[kHwSampleRate], 1);
             EXPECT_EQ(g_settings.hw_config[kHwRunInit], 1);
         }},
        {"hardware configuration empty",
         "Z950-HW.CFG",
         "",
         BoxKind::Error,
         {"the file is empty"},
         [] { EXPECT_EQ(g_settings.hw_config[kHwSampleRate], 0); }},
        {"hardware configuration garbage",
         "Z950-HW.CFG",
         garbage,
         BoxKind::Error,
         {"bytes that are no text"},
         [] { EXPECT_EQ(g_settings.hw_config[kHwRunInit], 1); }},
        {"hardware value that is no number",
         "Z950-HW.CFG",
         replaced(hw, "p46 = 1", "p46 = x#"),
         BoxKind::Error,
         {"line 47: the value x# of p46 cannot be read, its default is used"},
         [] {
             EXPECT_EQ(g_settings.hw_config[kHwRunInit], 1);
             EXPECT_EQ(g_settings.hw_config[kHwSampleRate], 1);
         }},
        {"software configuration cut in half",
         "Z950-SW.CFG",
         // Cut inside a line, before its value, wherever the middle falls.
         sw.substr(0, sw.find(" = ", sw.size() / 2) + 2),
         BoxKind::FatalError,
         {"-glo 1, ERROR: Z950-SW.CFG is damaged:", "is cut off", "then start the program again."},
         [] {}},
        {"software configuration empty",
         "Z950-SW.CFG",
         "",
         BoxKind::FatalError,
         {"the file is empty"},
         [] {}},
        {"software configuration garbage",
         "Z950-SW.CFG",
         garbage,
         BoxKind::FatalError,
         {"bytes that are no text"},
         [] {}},
        {"software value that is no number",
         "Z950-SW.CFG",
         replaced(sw, "40.00", "x#"),
         BoxKind::Error,
         {"ERROR: Z950-SW.CFG is damaged:",
          "line 46: the value x# of p52 cannot be read, 38.08 is used"},
         [] { EXPECT_EQ(g_settings.mic_sensitivity[1], 38.08); }},
    };
    const std::string shipped_hw = station.get("Z950-HW.CFG");
    const std::string shipped_sw = station.get("Z950-SW.CFG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station.put("Z9_0001.cfg", cal);
        station.put("Z950-HW.CFG", hw);
        station.put("Z950-SW.CFG", sw);
        std::filesystem::remove(station.dir / (std::string(c.file) + ".bad"));
        station.put(c.file, c.bytes);
        BoxScript script;
        script.answer(BoxAnswer::Ok);
        start_up_settings(station.home);
        const bool went_on = start_up_instrument(station.home);
        ASSERT_EQ(script.shown().size(), 1u);
        const BoxRequest& box = script.shown()[0];
        EXPECT_EQ(box.kind, c.kind);
        for (const std::string& part : c.says)
            EXPECT_NE(box.text.find(part), std::string::npos) << part << "\nin: " << box.text;
        EXPECT_NE(box.text.find("The damaged file is kept as " + std::string(c.file) + ".bad."),
                  std::string::npos)
            << box.text;
        c.check();
        EXPECT_EQ(station.get(std::string(c.file) + ".bad"), c.bytes);
        if (c.kind == BoxKind::FatalError) {
            // The program ends here: nothing is written over the file.
            EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
            EXPECT_EQ(station.get(c.file), c.bytes);
            continue;
        }
        EXPECT_TRUE(went_on);
        shut_down(station.home);
        if (std::string(c.file) == "Z950-HW.CFG") {
            // Written whole again from what was read and the defaults.
            const std::string written = station.get(c.file);
            EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 48);
        }
    }
    station.put("Z950-HW.CFG", shipped_hw);
    station.put("Z950-SW.CFG", shipped_sw);
}

// A driver that opened without the use of all its settings says so once.
TEST_F(StartUp, TheDriversNoteOnItsSettingsIsShown) {
    const std::string note = "simulator.txt line 7: unknown key pacng";
    std::snprintf(engine_state.asio_host.driver_info.error_message.data(),
                  engine_state.asio_host.driver_info.error_message.size(), "%s", note.c_str());
    start_up_settings(station.home);
    EXPECT_TRUE(start_up_instrument(station.home));
    engine_state.asio_host.driver_info.error_message[0] = '\0';
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, note);
    EXPECT_EQ(boxes.shown()[0].caption, "WARNING Message");
}

TEST_F(StartUp, FontSizeSettingGivesVariantsCellAndFontHeights) {
    struct Case {
        int setting, variant, cell_w, cell_h, run_h, print_h;
    } cases[] = {
        {0, 0, 8, 14, 17, -200},  {1, 0, 9, 16, 19, -225},  {2, 1, 10, 17, 21, -250},
        {3, 1, 11, 19, 22, -275}, {4, 2, 12, 21, 24, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        station.put("Z950-SW.CFG", "p77 = " + std::to_string(c.setting) + "\r\n");
        start_up_settings(station.home);
        make_program_fonts();
        EXPECT_EQ(g_app.dialog_variant, c.variant);
        EXPECT_EQ(g_app.menu_scale, c.variant);
        EXPECT_EQ(g_app.toolbar_variant, c.variant);
        EXPECT_EQ(g_graph.char_width, c.cell_w);
        EXPECT_EQ(g_graph.char_height, c.cell_h);
        EXPECT_EQ(g_app.graph_font.height, c.cell_h);
        EXPECT_EQ(g_app.large_run_font.height, c.run_h);
        EXPECT_EQ(g_app.print_font.height, c.print_h);
        EXPECT_EQ(g_app.print_bold_font.height, c.print_h);
    }
}

// Boxes name the station's files as the station does: the program folder's by
// their names in it, never by the host folder joined to them with a
// backslash.
TEST_F(StartUp, BoxesNameTheProgramFoldersFilesByTheirNamesInIt) {
    start_up_settings(station.home);
    ASSERT_TRUE(start_up_instrument(station.home));
    struct Case {
        const char* blocked;  // a folder in this file's place
        std::function<void()> act;
        std::string box;
    } cases[] = {
        {"LOG/V7_LOG.TXT",
         [&] {
             changelog::note_repairs(station.home,
                                     std::vector<std::string>{"Z950-HW.CFG: p26 x is read as 000"});
         },
         "The change log LOG\\V7_LOG.TXT cannot be written: LOG\\V7_LOG.TXT\nIs a directory\nIt "
         "was to name these values, read otherwise than their files hold them:\nZ950-HW.CFG: p26 "
         "x is read as 000"},
        {"LOG/V7_LOG.TXT",
         [&] {
             changelog::LogTree tree;
             std::string caption;
             changelog::build_log_tree(station.home, tree, caption);
         },
         "The change log LOG\\V7_LOG.TXT could not be read.\nLOG\\V7_LOG.TXT\nIs a directory"},
        {"Z950-HW.CFG~", [&] { write_hw_config_file(station.home); },
         "ERROR: create z950-hw-config-file ??\nZ950-HW.CFG\nIs a directory"},
        {"Z950-DEF.CFG~", [] { write_default_types(); },
         "-div2 5, ERROR: no def-config-file found ??\nZ950-DEF.CFG\nIs a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        std::filesystem::remove(station.dir / c.blocked);
        std::filesystem::create_directory(station.dir / c.blocked);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        c.act();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.box);
        std::filesystem::remove(station.dir / c.blocked);
    }
}

// The shipped type stored `types` times over, each copy under its own name
// and with its own results folder C:\RESULTS\Rnn holding a results table.
void store_types(int types) {
    dbase::Context ctx;
    const std::string first = "C:\\RESULTS\\R00";
    ASSERT_TRUE(sys::make_dirs(first));
    ASSERT_NE(ctx.create(first + "\\V7STAT", field_infos(stat_table_fields())), nullptr);
    dbase::Table* setup = ctx.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->go(1), dbase::Code::ok);
    const std::string record = setup->record_bytes();
    for (int i = 0; i < types; ++i) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "C:\\RESULTS\\R%02d", i);
        if (i > 0) {
            ASSERT_TRUE(sys::make_dirs(folder));
            std::filesystem::copy_file(sys::to_native(first + "\\V7STAT.DBF"),
                                       sys::to_native(std::string(folder) + "\\V7STAT.DBF"));
            ASSERT_EQ(setup->append_start(), dbase::Code::ok);
            ASSERT_EQ(setup->assign_record(record), dbase::Code::ok);
        }
        setup->field("TYPE")->assign("GROWTH-" + std::to_string(i));
        setup->field("STAT_PATH")->assign(std::string(folder) + "\\");
        ASSERT_FALSE(dbase::failed(i > 0 ? setup->append() : setup->flush()));
    }
    ASSERT_EQ(ctx.close_all(), dbase::Code::ok);
}

// The file work of the start-up on a station of `types` stored types.
dbase::testing::FileWork start_up_work(int types) {
    using dbase::testing::FileWork;
    StationCopy station;
    store_types(types);
    std::strncpy(g_app.home_path, station.home.c_str(), sizeof g_app.home_path - 1);
    BoxScript boxes;
    const FileWork before = FileWork::now();
    start_up_settings(station.home);
    EXPECT_TRUE(start_up_instrument(station.home));
    const FileWork work = FileWork::now() - before;
    EXPECT_TRUE(boxes.shown().empty()) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
    shut_down(station.home);
    return work;
}

// A stored type, with a results folder of its own, costs the start-up the
// same paths, table opens and bytes read among 45 types as among 5: every
// folder and results table is looked at once, never compared with every
// other.
TEST_F(StartUp, AStoredTypeCostsTheSameAmongManyAsAmongFew) {
    const auto five = start_up_work(5), fifteen = start_up_work(15), forty_five = start_up_work(45);
    const dbase::testing::WorkPerItem few(five, fifteen, 10), many(fifteen, forty_five, 30);
    EXPECT_GT(few.paths, 0) << "each type's results folder is looked at";
    EXPECT_EQ(dbase::testing::growth(few, many, 1.1), "");
}

}  // namespace
