// A crash at any append of the result files: every record whose write
// returned is still there and readable after the start-up check, the torn
// record is gone, the change log names the file, and the next unit's record
// follows the last whole one.

#include "run/result_repair.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/file_size_limit.h"
#include "platform/sys/testing/open_watch.h"
#include "run/ave_log.h"
#include "run/links.h"
#include "run/result_records.h"
#include "run/run_mode.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/stat_data_file.h"
#include "run/tests/run_fixture.h"
#include "run/unit_stores.h"
#include "run/whole_appends.h"
#include "settings/settings_state.h"

namespace {

using sys::testing::FileSizeLimit;

constexpr int kUnits = 3;

struct ResultFile {
    const char* name;
    std::string path;
    // Appends unit u's record; true when the writer acknowledged it.
    std::function<bool(int u)> write;
    std::function<RepairResult(const std::string&)> repair;
};

class ResultRepair : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\RES"));
        ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        std::strcpy(g_app.home_path, "C:\\HOME");
        std::strcpy(g_settings.stat_path, "C:\\RES\\");
        std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.global_settings[18], "ON ");
        std::strcpy(g_settings.global_settings[19], "TXT");
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        g_typedb.loaded.setup.POINT[0] = 50;
        g_typedb.loaded.setup.group_enabled[0][0] = 1;
        g_settings.hw_config[18] = 1;
        static double re = 6.2;
        g_run_links.measured_re = &re;
    }
    void TearDown() override {
        close_ave_log();
        g_settings.hw_config[18] = 0;
        g_app.home_path[0] = '\0';
        RunState::TearDown();
    }
    static void stamp(int u) {
        std::snprintf(sys::g_date_stamp, 13, "1212261030%02u", static_cast<unsigned>(u) % 100);
    }
    std::vector<ResultFile> files() {
        return {
            {"V7STAT.TXT", "C:\\RES\\V7STAT.TXT",
             [this](int u) {
                 stamp(u);
                 return write_stat_result(g_typedb.loaded, rec, 0);
             },
             [](const std::string& p) { return repair_text_result_file(p, true); }},
            {"V7_AVE.TXT", "C:\\RES\\V7_AVE.TXT",
             [](int u) {
                 stamp(u);
                 open_ave_log();
                 write_ave_log_line(g_typedb.loaded, static_cast<float>(u), u, 0);
                 close_ave_log();
                 return true;
             },
             [](const std::string& p) { return repair_text_result_file(p, false); }},
            {"V7M_STAT.DAT", "C:\\DATA\\V7M_STAT.DAT",
             [this](int u) {
                 stamp(u);
                 g_typedb.loaded.curves.input_data[0] = static_cast<std::int16_t>(100 * u);
                 return write_stat_data_record(g_typedb.loaded, rec, 0);
             },
             [](const std::string& p) { return repair_stat_data_file(p); }},
        };
    }
    static std::string bytes(const std::string& path) { return sys::read_all(path).value_or(""); }
    static std::string change_log() { return bytes("C:\\HOME\\LOG\\V7_LOG.TXT"); }

    sys::TempDir dir;
    UnitRecord rec;
};

TEST_F(ResultRepair, CrashAtEveryAppendLosesOnlyTheRecordInProgress) {
    for (const ResultFile& file : files()) {
        SCOPED_TRACE(file.name);
        // The writes as they return: the file after each acknowledged record.
        std::vector<std::size_t> acked{0};
        for (int u = 0; u < kUnits; ++u) {
            ASSERT_TRUE(file.write(u));
            acked.push_back(bytes(file.path).size());
        }
        const std::string whole = bytes(file.path);
        for (int n = 0; n < kUnits; ++n) {
            const std::size_t length = acked[n + 1] - acked[n];
            for (std::size_t cut :
                 {std::size_t{0}, std::size_t{1}, std::size_t{3}, length / 2, length - 1}) {
                SCOPED_TRACE(testing::Message() << "after write " << n << ", " << cut << " bytes");
                // All writes stop inside write n + 1.
                ASSERT_TRUE(sys::write_all(file.path, whole.substr(0, acked[n] + cut)));
                ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
                EXPECT_EQ(file.repair(file.path),
                          cut == 0 ? RepairResult::intact : RepairResult::repaired);
                EXPECT_EQ(bytes(file.path), whole.substr(0, acked[n]));
                EXPECT_EQ(change_log().find(repair_note(file.path)) != std::string::npos, cut > 0);
                // The program goes on: the next unit follows the last whole record.
                ASSERT_TRUE(file.write(n));
                EXPECT_EQ(bytes(file.path), whole.substr(0, acked[n + 1]));
            }
        }
        EXPECT_EQ(file.repair(file.path), RepairResult::intact);
    }
}

TEST_F(ResultRepair, ForeignDataFileIsLeftAlone) {
    // Not a record the program writes: nothing to tell where records end.
    const std::string junk = "not a statistics file";
    ASSERT_TRUE(sys::write_all("C:\\DATA\\V7M_STAT.DAT", junk));
    EXPECT_EQ(repair_stat_data_file("C:\\DATA\\V7M_STAT.DAT"), RepairResult::intact);
    EXPECT_EQ(bytes("C:\\DATA\\V7M_STAT.DAT"), junk);
    EXPECT_EQ(repair_text_result_file("C:\\RES\\MISSING.TXT", true), RepairResult::intact);
    // Lines without the empty line between them: no record of ours was cut.
    const std::string lines = "Type=A\r\nType=B\r\nType=C";
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.TXT", lines));
    EXPECT_EQ(repair_text_result_file("C:\\RES\\V7STAT.TXT", true), RepairResult::intact);
    EXPECT_EQ(bytes("C:\\RES\\V7STAT.TXT"), lines);
}

TEST_F(ResultRepair, StartUpChecksTheResultAndDataFolders) {
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7STAT.TXT", "Type=A\r\n\r\nType=B, Ch"));
    ASSERT_TRUE(sys::write_all("C:\\RES\\V7_AVE.TXT", "\"A\",\"1\",  1.00, 1\r\n\"B"));
    ASSERT_TRUE(sys::write_all("C:\\DATA\\V7M_STAT.DAT", std::string("\x20\x00\x40", 3)));
    ASSERT_TRUE(sys::write_all("C:\\HOME\\" + std::string(kUnitStoresFile),
                               "Type=A\r\nTime=1\r\nData=0|C:\\DATA\\V7M_STAT.DAT\r\n"));
    repair_result_files();
    EXPECT_EQ(bytes("C:\\RES\\V7STAT.TXT"), "Type=A\r\n\r\n");
    EXPECT_EQ(bytes("C:\\RES\\V7_AVE.TXT"), "\"A\",\"1\",  1.00, 1\r\n");
    EXPECT_EQ(bytes("C:\\DATA\\V7M_STAT.DAT"), "");
    for (const char* p : {"C:\\RES\\V7STAT.TXT", "C:\\RES\\V7_AVE.TXT", "C:\\DATA\\V7M_STAT.DAT"})
        EXPECT_NE(change_log().find(repair_note(p)), std::string::npos) << p;
}

// The statistics data file grows by gigabytes: the start-up reads it only
// from where the unit named in the mark began its append, and not at all
// without a mark. Bytes before that start are never read, so a file whose
// head no walk from 0 could pass is still mended.
TEST_F(ResultRepair, StartUpReadsTheDataFileOnlyFromTheMarkedAppend) {
    const std::string data = "C:\\DATA\\V7M_STAT.DAT";
    stamp(1);
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
    const std::string record = bytes(data);
    const std::string head(1000, '\xEE');  // no record of ours
    const std::string torn = record.substr(0, record.size() - 3);
    const std::string whole = head + record;
    struct Case {
        const char* what;
        std::string mark;  // the Data line's length, or no mark
        std::string left;
    } cases[] = {
        {"no mark: nothing was being appended", "", whole + torn},
        {"marked at the append", std::to_string(whole.size()), whole},
        {"marked before the last whole record", std::to_string(head.size()), whole},
        {"a mark past the end (a replaced file): walked from its start", "999999", whole + torn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::write_all(data, whole + torn));
        if (!c.mark.empty()) {
            ASSERT_TRUE(sys::write_all("C:\\HOME\\" + std::string(kUnitStoresFile),
                                       "Type=A\r\nTime=1\r\nData=" + c.mark + "|" + data + "\r\n"));
        }
        repair_result_files();
        EXPECT_EQ(bytes(data), c.left);
        EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
    }
}

// A unit stopped inside its append, in the Results and Data folders and in a
// type's own folders (DAT_PATH, STAT_PATH): the next start cuts the torn
// tail of the file the unit mark names, says so in the change log, and the
// next unit follows the last whole record.
TEST_F(ResultRepair, AppendCutShortIsTakenOutInWhateverFolderTheMarkNames) {
    g_typedb.loaded.setup.POINT[0] = 500;  // a record of 1298 bytes
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\TYPE\\DATA\\");
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\TYPE\\RES\\");
    ASSERT_TRUE(sys::make_dirs("C:\\TYPE\\DATA"));
    ASSERT_TRUE(sys::make_dirs("C:\\TYPE\\RES"));
    struct Case {
        const char* form;
        bool own_folders;
        std::string path;
        std::size_t torn;  // bytes of the fourth unit's record in the file
    } cases[] = {
        {"TXT", true, "C:\\TYPE\\DATA\\V7M_STAT.DAT", 700},
        {"TXT", true, "C:\\TYPE\\RES\\V7STAT.TXT", 40},
        {"DBF", true, "C:\\TYPE\\RES\\V7STAT.DBF", 100},
        {"TXT", false, "C:\\DATA\\V7M_STAT.DAT", 700},
        {"TXT", false, "C:\\RES\\V7STAT.TXT", 40},
        {"DBF", false, "C:\\RES\\V7STAT.DBF", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::strcpy(g_settings.global_settings[19], c.form);
        std::strcpy(g_settings.global_settings[7], c.own_folders ? "AUT" : "ON ");
        std::strcpy(g_settings.global_settings[18], c.own_folders ? "AUT" : "ON ");
        g_typedb.loaded.setup.SAVE[0] = c.own_folders ? 7 : 0;
        BoxScript boxes;
        const bool results_table = c.form[0] == 'D' && !c.own_folders;
        if (results_table) {
            boxes.answer(BoxAnswer::Yes);
            ASSERT_EQ(prepare_stat_table(), 0);
            ASSERT_EQ(open_stat_table(), 0);
        }
        auto unit = [&](int u, bool whole) {
            stamp(u);
            begin_unit_stores(g_typedb.loaded, rec, true);
            if (!whole) return;
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
            ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
            end_unit_counts(g_typedb.loaded);
        };
        for (int u = 0; u < 3; ++u) unit(u, true);
        close_stat_table();
        const std::string three = bytes(c.path);
        if (results_table) {
            ASSERT_EQ(open_stat_table(), 0);
        }
        unit(3, true);
        close_stat_table();
        const std::string four = bytes(c.path);
        // A table's append writes its record over the end byte, then the count.
        const std::size_t at = three.size() - (c.path.ends_with(".DBF") ? 1 : 0);
        ASSERT_GT(four.size(), at + c.torn);
        ASSERT_TRUE(sys::write_all(c.path, three));
        unit(3, false);
        ASSERT_TRUE(sys::write_all(c.path, three.substr(0, at) + four.substr(at, c.torn)));
        ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));

        repair_result_files();
        EXPECT_EQ(bytes(c.path), three);
        EXPECT_NE(change_log().find(repair_note(c.path)), std::string::npos) << change_log();
        EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
        if (results_table) {
            ASSERT_EQ(open_stat_table(), 0);
        }
        unit(3, true);
        close_stat_table();
        EXPECT_EQ(bytes(c.path), four);
        for (const char* f : {"C:\\TYPE\\DATA\\V7M_STAT.DAT", "C:\\TYPE\\RES\\V7STAT.TXT",
                              "C:\\TYPE\\RES\\V7STAT.DBF", "C:\\DATA\\V7M_STAT.DAT",
                              "C:\\RES\\V7STAT.TXT", "C:\\RES\\V7STAT.DBF"})
            sys::remove_file(f);
    }
}

// A stored type whose results go to C:\TYPE\RES, as a user typed it
// (without its backslash).
void store_type_with_own_results() {
    ASSERT_TRUE(sys::make_dirs("C:\\REF"));
    std::strcpy(g_settings.ref_path, "C:\\REF\\");
    dbase::Context c;
    dbase::Table* setup =
        c.create("C:\\REF\\V7SETUP", {{"TYPE", 'C', 12, 0}, {"STAT_PATH", 'C', 254, 0}});
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->append_start(), dbase::Code::ok);
    setup->blank();
    ASSERT_EQ(setup->field("TYPE")->assign("SPEAKER-12"), dbase::Code::ok);
    ASSERT_EQ(setup->field("STAT_PATH")->assign("C:\\TYPE\\RES"), dbase::Code::ok);
    ASSERT_EQ(setup->append(), dbase::Code::ok);
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// One way storage or a stop leaves a results table of three units, and what
// the start makes of it.
struct TableDamage {
    const char* what;
    std::function<void(std::string& bytes, std::size_t width)> damage;
    int kept;          // records counted after the start
    const char* line;  // the change log's line, before the path; nullptr: none
    bool kept_beside;  // the bytes cut are kept in V7STAT.CUT
};

const TableDamage kTableDamages[] = {
    // Storage damage: the count claims a record cut.
    {"cut inside its counted records",
     [](std::string& b, std::size_t width) { b.resize(b.size() - 11 - width / 2); }, 2,
     "Results table cut back at start-up to its 2 whole records (its header counted 3): ", false},
    // Appends after a count that was never written.
    {"count 0 before three whole records", [](std::string& b, std::size_t) { b[4] = 0; }, 3,
     "Results table count raised at start-up to its 3 whole records (its header counted 0): ",
     false},
    // What follows the count is no record a writer leaves: kept aside.
    {"count 1 before a record with no deletion flag",
     [](std::string& b, std::size_t width) {
         b[4] = 1;
         b[b.size() - 1 - 2 * width] = '\0';
     },
     1, nullptr, true},
    // The records lie elsewhere than the header says: left for the Run to set aside.
    {"header length off", [](std::string& b, std::size_t) { b[8] = 0x10; }, -1, nullptr, false},
};

// Storage damage or a stop, in the Results folder or in the folder of a
// stored type (no mark names the table): the start brings the count to the
// whole records, each byte for byte, says so in the change log, and the next
// unit's record follows the last whole one. A header that does not hold
// together is not cut.
TEST_F(ResultRepair, AResultsTableIsMendedAtStartUpInEveryFolder) {
    store_type_with_own_results();
    std::strcpy(g_settings.global_settings[19], "DBF");
    struct Folder {
        bool own;
        std::string path;
    } folders[] = {{false, "C:\\RES\\V7STAT.DBF"}, {true, "C:\\TYPE\\RES\\V7STAT.DBF"}};
    for (const Folder& f : folders) {
        for (const TableDamage& d : kTableDamages) {
            SCOPED_TRACE(f.path + ", " + d.what);
            std::strcpy(g_settings.global_settings[18], f.own ? "AUT" : "ON ");
            g_typedb.loaded.setup.SAVE[0] = f.own ? 4 : 0;
            std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\TYPE\\RES\\");
            BoxScript boxes;
            boxes.answer(BoxAnswer::Yes);  // the question of a new table, or of a new folder
            auto units = [&](int from, int to) {
                if (!f.own) {
                    ASSERT_EQ(prepare_stat_table(), 0);
                    ASSERT_EQ(open_stat_table(), 0);
                }
                for (int u = from; u < to; ++u) {
                    stamp(u);
                    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
                }
                close_stat_table();
            };
            units(0, 3);
            const std::string three = bytes(f.path);
            const std::size_t width = static_cast<std::size_t>(dbf_record_width(three));
            const std::size_t header = three.size() - 1 - 3 * width;
            std::string damaged = three;
            d.damage(damaged, width);
            ASSERT_TRUE(sys::write_all(f.path, damaged));
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));

            repair_result_files();
            const std::string after = bytes(f.path);
            const std::string cut = f.path.substr(0, f.path.size() - 3) + "CUT";
            if (d.kept < 0) {
                EXPECT_EQ(after, damaged);
                EXPECT_EQ(change_log(), "");
                ASSERT_EQ(sys::remove_file(f.path), 0);
                continue;
            }
            const std::size_t end = header + d.kept * width;
            ASSERT_EQ(after.size(), end + 1);
            EXPECT_EQ(after[4], d.kept);
            EXPECT_EQ(after.substr(8, end - 8), damaged.substr(8, end - 8));
            EXPECT_EQ(after.back(), '\x1a');
            EXPECT_EQ(sys::read_all(cut),
                      d.kept_beside ? std::optional(damaged.substr(end)) : std::nullopt);
            const std::string line =
                d.line ? d.line + f.path
                       : std::to_string(damaged.size() - end) +
                             " bytes after the last whole record taken off at start-up and kept "
                             "in " +
                             cut + ": " + f.path;
            EXPECT_NE(change_log().find(line), std::string::npos) << change_log();
            // Nothing more to mend at the next start.
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
            repair_result_files();
            EXPECT_EQ(bytes(f.path), after);
            EXPECT_EQ(change_log(), "");

            units(d.kept, d.kept + 1);
            const std::string next = bytes(f.path);
            ASSERT_EQ(next.size(), end + width + 1);
            EXPECT_EQ(next.substr(8, end - 8), after.substr(8, end - 8));
            if (d.kept < 3) {
                EXPECT_TRUE(next.substr(end, width) == three.substr(end, width));
            }
            sys::remove_file(f.path);
            sys::remove_file(cut);
        }
    }
}

// A stop of the program at any write of the start's mend of a results
// table: its line in the change log comes before the table changes, so a
// table that changed is always named, and the next start finishes the
// mend with every whole record kept.
TEST_F(ResultRepair, AStopAtAnyWriteOfTheMendLeavesItsLineFirst) {
    std::strcpy(g_settings.global_settings[19], "DBF");
    const std::string path = "C:\\RES\\V7STAT.DBF";
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    for (int u = 0; u < 3; ++u) {
        stamp(u);
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    }
    close_stat_table();
    const std::string three = bytes(path);
    const std::size_t width = static_cast<std::size_t>(dbf_record_width(three));
    for (const TableDamage& d : kTableDamages) {
        if (d.kept < 0) continue;
        SCOPED_TRACE(d.what);
        std::string damaged = three;
        d.damage(damaged, width);
        // What a start without a stop leaves.
        ASSERT_TRUE(sys::write_all(path, damaged));
        repair_result_files();
        const std::string mended = bytes(path);
        const std::string told = d.line ? d.line : " bytes after the last whole record taken off";
        sys::remove_file("C:\\RES\\V7STAT.CUT");
        for (long stop = 0;; ++stop) {
            SCOPED_TRACE("stopped after write " + std::to_string(stop));
            ASSERT_TRUE(sys::write_all(path, damaged));
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
            dbase::detail::stop_writes_after(stop);
            repair_result_files();
            dbase::detail::stop_writes_after(-1);
            const bool whole = bytes(path) == mended;
            if (bytes(path) != damaged) {
                EXPECT_NE(change_log().find(told), std::string::npos) << change_log();
            }
            // The next start.
            repair_result_files();
            EXPECT_TRUE(bytes(path) == mended);
            EXPECT_NE(change_log().find(told), std::string::npos) << change_log();
            if (whole) break;
        }
        sys::remove_file("C:\\RES\\V7STAT.CUT");
    }
}

// Units in the result file and in the statistics data file.
int units_in(const std::string& path) {
    const std::string b = sys::read_all(path).value_or("");
    if (path.ends_with(".TXT")) {
        int n = 0;
        for (std::size_t at = b.find("Type="); at != std::string::npos;
             at = b.find("Type=", at + 1))
            ++n;
        return n;
    }
    if (path.ends_with(".DBF"))
        return b.size() < 8
                   ? 0
                   : static_cast<unsigned char>(b[4]) | static_cast<unsigned char>(b[5]) << 8;
    int n = 0;
    for (std::size_t at = 0; at + 4 <= b.size(); ++n)
        at += static_cast<unsigned char>(b[at + 2]) | static_cast<unsigned char>(b[at + 3]) << 8;
    return n;
}

// The band-average line is the unit's last store: a stop before it leaves
// the unit in its result and data files only, which the next start names;
// a unit the log takes no line of is named in none of that.
TEST_F(ResultRepair, AUnitStoppedBeforeItsBandAverageLineIsNamedAtTheNextStart) {
    std::strcpy(g_settings.global_settings[7], "ON ");
    for (const bool classified : {true, false}) {
        SCOPED_TRACE(classified ? "classified" : "in no band-average group");
        // A band of points to average and a reference to classify it by.
        g_typedb.loaded.setup.FAVE_START[0][0] = classified ? 10 : -1;
        g_typedb.loaded.setup.FAVE_END[0][0] = 20;
        g_typedb.loaded.setup.FAVE_REF[0][0] = 2047;
        for (const char* p : {"C:\\RES\\V7STAT.TXT", "C:\\RES\\V7_AVE.TXT",
                              "C:\\DATA\\V7M_STAT.DAT", "C:\\HOME\\LOG\\V7_LOG.TXT"})
            sys::remove_file(p);
        ASSERT_TRUE(open_ave_log());
        stamp(1);
        begin_unit_stores(g_typedb.loaded, rec, true);
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
        close_ave_log();  // stopped here
        repair_result_files();
        const bool named = change_log().find(
                               "Unit SPEAKER-12   of 121226103001 was stored in V7STAT.TXT "
                               "(C:\\RES\\V7STAT.TXT), V7M_STAT.DAT (C:\\DATA\\V7M_STAT.DAT) but "
                               "not in V7_AVE.TXT (C:\\RES\\V7_AVE.TXT): the program stopped "
                               "between its stores") != std::string::npos;
        EXPECT_EQ(named, classified) << change_log();
        EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
    }
}

// A stop of the program at any write of a unit's stores: the next start
// names a unit that is in one file and not the other in the change log, and
// the next unit is stored in both.
TEST_F(ResultRepair, AUnitCutBetweenItsStoresIsNamedAtTheNextStart) {
    std::strcpy(g_settings.global_settings[7], "ON ");
    for (const char* form : {"TXT", "DBF"}) {
        SCOPED_TRACE(form);
        std::strcpy(g_settings.global_settings[19], form);
        const bool table = form[0] == 'D';
        const std::string result = table ? "C:\\RES\\V7STAT.DBF" : "C:\\RES\\V7STAT.TXT";
        const std::string data = "C:\\DATA\\V7M_STAT.DAT";
        BoxScript boxes;
        if (table) {
            boxes.answer(BoxAnswer::Yes);
            ASSERT_EQ(prepare_stat_table(), 0);
        }
        auto open = [&] {
            if (table) {
                ASSERT_EQ(open_stat_table(), 0);
            }
        };
        auto unit = [&](int u) {
            stamp(u);
            begin_unit_stores(g_typedb.loaded, rec, true);
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
            ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
            end_unit_counts(g_typedb.loaded);
        };
        // The next start after a stop, then a unit: the unit cut short is
        // named when it is in the result file and not in the data file.
        auto restart = [&] {
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
            repair_result_files();
            const int results = units_in(result), datas = units_in(data);
            EXPECT_TRUE(results == 1 || results == 2);
            EXPECT_TRUE(datas == 1 || datas == results);
            const bool named =
                change_log().find("Unit SPEAKER-12   of 121226103001 was stored in V7STAT." +
                                  std::string(form) + " (" + result +
                                  ") but not in V7M_STAT.DAT (C:\\DATA\\V7M_STAT.DAT)") !=
                std::string::npos;
            EXPECT_EQ(named, results != datas) << change_log();
            EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
            open();
            unit(2);
            EXPECT_EQ(units_in(result), results + 1);
            EXPECT_EQ(units_in(data), datas + 1);
            close_stat_table();
            ASSERT_TRUE(sys::write_all(result, ""));
            ASSERT_TRUE(sys::write_all(data, ""));
            if (table) {
                ASSERT_EQ(sys::remove_file(result), 0);
                boxes.answer(BoxAnswer::Yes);
                ASSERT_EQ(prepare_stat_table(), 0);
            }
        };
        auto unit_1_until_its_data = [&] {
            open();
            unit(0);
            stamp(1);
            begin_unit_stores(g_typedb.loaded, rec, true);
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        };
        // A stop after every write of the result store: each write of the
        // table engine, or the one append of the text line.
        for (long stop = 0;; ++stop) {
            SCOPED_TRACE("stopped after write " + std::to_string(stop) + " of the result");
            open();
            unit(0);
            stamp(1);
            begin_unit_stores(g_typedb.loaded, rec, true);
            bool stored = true;
            if (table) {
                dbase::detail::stop_writes_after(stop);
                stored = write_stat_result(g_typedb.loaded, rec, 0);
                close_stat_table();
                dbase::detail::stop_writes_after(-1);
            } else if (stop == 0) {
                stored = false;
            } else {
                ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
            }
            restart();
            if (stored) break;
        }
        {
            SCOPED_TRACE("stopped inside the data record");
            unit_1_until_its_data();
            const std::vector<unsigned char> record =
                build_stat_data_record(g_typedb.loaded, rec, 0);
            std::FILE* f = sys::open_file(data, "ab");
            ASSERT_TRUE(f);
            std::fwrite(record.data(), 1, record.size() / 2, f);
            std::fclose(f);
            close_stat_table();
            restart();
        }
        {
            SCOPED_TRACE("stopped after the data record");
            unit_1_until_its_data();
            ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
            close_stat_table();
            restart();
        }
    }
}

// A unit's table record taken back where the table could not be cut stays
// past the lowered count, deleted, and the start's mend counts it again: a
// stop before the unit's mark went leaves no line that the unit was stored
// in the table, nor a count of it.
TEST_F(ResultRepair, ARecordTakenBackAndLeftDeletedIsNoUnitAtTheNextStart) {
    std::strcpy(g_settings.global_settings[7], "ON ");
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[33], "ON ");
    std::strcpy(g_settings.global_settings[19], "DBF");
    const std::string table = "C:\\RES\\V7STAT.DBF", data = "C:\\DATA\\V7M_STAT.DAT";
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    ASSERT_EQ(prepare_stat_table(), 0);
    ASSERT_EQ(open_stat_table(), 0);
    stamp(0);
    begin_unit_stores(g_typedb.loaded, rec, true);
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
    update_stats_after_unit(g_typedb.loaded, rec, 0);
    count_unit_total(0, 0, false);
    end_unit_counts(g_typedb.loaded);
    const std::string data_before = bytes(data);

    stamp(1);
    begin_unit_stores(g_typedb.loaded, rec, true);
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    {
        sys::testing::OpenWatch watch;
        watch.fail_appends("V7M_STAT.DAT");
        sys::detail::fail_cuts(true);
        EXPECT_FALSE(write_stat_data_record(g_typedb.loaded, rec, 0));
        sys::detail::fail_cuts(false);
    }
    close_stat_table();
    // The program stops before the unit's mark goes.
    ASSERT_TRUE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
    ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
    clear_run_statistics();
    repair_result_files();
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
    EXPECT_EQ(change_log().find("Unit SPEAKER-12"), std::string::npos) << change_log();
    EXPECT_EQ(bytes(data), data_before);
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, "C:\\HOME"), 0);
    EXPECT_EQ(run_state.run_stats.unit_count[0][0][0], 1);
    // The table holds the first unit and the second's record, deleted.
    dbase::Context ctx;
    dbase::Table* t = ctx.open(table);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->record_count(), 2);
    ASSERT_FALSE(dbase::failed(t->go(1)));
    EXPECT_FALSE(t->deleted());
    ASSERT_FALSE(dbase::failed(t->go(2)));
    EXPECT_TRUE(t->deleted());
    (void)ctx.close_all();
}

// With the running statistics kept, a stop at any point of a unit's stores
// and counts: after the next start V7S_RUN.BIN counts the unit exactly when
// the files hold it, and says so in the change log when it had to.
TEST_F(ResultRepair, RunCountsFollowTheFilesAfterAStopInAUnit) {
    std::strcpy(g_settings.global_settings[7], "ON ");
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[33], "ON ");
    const std::string result = "C:\\RES\\V7STAT.TXT", data = "C:\\DATA\\V7M_STAT.DAT";
    const std::string counted_note = "Unit SPEAKER-12   of 121226103001 was counted in V7S_RUN.BIN";
    // Tested, approved, rejected of system 1 at the first step.
    auto totals = [] {
        const RunStatistics& st = run_state.run_stats;
        return std::array<int, 3>{st.unit_count[0][0][0], st.approved_count[0][0][0],
                                  st.rejected_count[0][0][0]};
    };
    auto count = [&](bool rejected) {
        update_stats_after_unit(g_typedb.loaded, rec, 0);
        count_unit_total(0, 0, rejected);
    };
    enum Stop { before_stores, after_result, after_data, after_counts, other_type };
    struct Case {
        Stop stop;
        bool counted;  // the rejected second unit in the counts after the start
        bool logged;
    } cases[] = {
        {before_stores, false, false},
        {after_result, true, true},
        {after_data, true, true},
        // The counts were kept, the mark not yet removed: not counted twice.
        {after_counts, true, false},
        // The counts belong to another type now: left alone.
        {other_type, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stop));
        clear_run_statistics();
        for (const std::string& f : {result, data, std::string("C:\\HOME\\V7S_RUN.BIN")})
            if (sys::file_exists(f)) {
                ASSERT_EQ(sys::remove_file(f), 0);
            }
        ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));

        // An approved unit stored and counted whole.
        stamp(0);
        rec.rejected = 0;
        begin_unit_stores(g_typedb.loaded, rec, true);
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
        count(false);
        end_unit_counts(g_typedb.loaded);

        // A rejected one, stopped.
        stamp(1);
        rec.rejected = 1;
        begin_unit_stores(g_typedb.loaded, rec, true);
        if (c.stop != before_stores) {
            ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        }
        if (c.stop >= after_data) {
            ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
        }
        if (c.stop == after_counts) {
            count(true);
            keep_run_counts(g_typedb.loaded);
        }
        if (c.stop == other_type) {
            std::strcpy(g_typedb.loaded.type_name[0], "TWEETER-3");
            keep_run_counts(g_typedb.loaded);
            std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        }

        clear_run_statistics();
        repair_result_files();
        EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
        EXPECT_EQ(change_log().find(counted_note) != std::string::npos, c.logged) << change_log();
        if (c.stop == other_type) std::strcpy(g_typedb.loaded.type_name[0], "TWEETER-3");
        EXPECT_EQ(load_run_snapshot(g_typedb.loaded, "C:\\HOME"), 0);
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        EXPECT_EQ(totals(),
                  (c.counted ? std::array<int, 3>{2, 1, 1} : std::array<int, 3>{1, 1, 0}));
        EXPECT_EQ(units_in(result), c.stop == before_stores ? 1 : 2);
    }
}

// A mark whose numbers cannot be read (storage damage, a number longer than
// any count) stops nothing: the start says the unit's stores are not known,
// counts nothing on a guess and removes the mark.
TEST_F(ResultRepair, AMarkWhoseNumbersCannotBeReadIsSaidAndCountsNothing) {
    std::strcpy(g_settings.global_settings[7], "ON ");
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[33], "ON ");
    const std::string mark = "C:\\HOME\\" + std::string(kUnitStoresFile);
    for (const char* key : {"Counted=", "System=", "Result=", "Data="}) {
        SCOPED_TRACE(key);
        clear_run_statistics();
        for (const char* f :
             {"C:\\RES\\V7STAT.TXT", "C:\\DATA\\V7M_STAT.DAT", "C:\\HOME\\V7S_RUN.BIN"})
            sys::remove_file(f);
        ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
        // A unit stored in both files, stopped before its counts were kept.
        stamp(1);
        rec.rejected = 1;
        keep_run_counts(g_typedb.loaded);
        begin_unit_stores(g_typedb.loaded, rec, true);
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
        const std::string stored = bytes("C:\\RES\\V7STAT.TXT");
        std::string text = bytes(mark);
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t end = text.find_first_of("|\r\n", at);
        const std::string damaged = std::string(key) + "123456789012345678901234";
        text.replace(at, end - at, damaged);
        ASSERT_TRUE(sys::write_all(mark, text));
        const std::string line = text.substr(at, text.find_first_of("\r\n", at) - at);

        run_state.torn_stores.clear();
        repair_result_files();
        EXPECT_FALSE(sys::file_exists(mark));
        EXPECT_NE(change_log().find("Unit SPEAKER-12   of 121226103001: the mark of its stores "
                                    "could not be read (" +
                                    line + "); whether it is in all of its files is not known"),
                  std::string::npos)
            << change_log();
        EXPECT_EQ(change_log().find("was counted"), std::string::npos);
        EXPECT_EQ(bytes("C:\\RES\\V7STAT.TXT"), stored);
        EXPECT_EQ(load_run_snapshot(g_typedb.loaded, "C:\\HOME"), 0);
        EXPECT_EQ(run_state.run_stats.unit_count[0][0][0], 0);
    }
}

// Keeps what the file holds when each box is shown.
class BoxWatch : public BoxBackend {
  public:
    explicit BoxWatch(std::string path) : path_(std::move(path)) {
        previous_ = set_box_backend(this);
    }
    ~BoxWatch() override { set_box_backend(previous_); }
    BoxAnswer show(const BoxRequest& r) override {
        texts.push_back(r.text);
        seen.push_back(sys::read_all(path_).value_or(""));
        return BoxAnswer::Ok;
    }
    std::vector<std::string> texts, seen;

  private:
    std::string path_;
    BoxBackend* previous_;
};

// A full disk while a unit is stored: the part of its record is taken out
// before the operator is told, and the next unit's record follows the last
// whole one. When even that cut fails, Run stops, nothing is appended after
// the torn tail until it is cut, and the next start cuts it by the mark.
TEST_F(ResultRepair, AFailedAppendNeverLeavesAPartOfARecord) {
    for (const ResultFile& file : files()) {
        for (bool cuts_fail : {false, true}) {
            SCOPED_TRACE(testing::Message() << file.name << (cuts_fail ? ", the cut fails" : ""));
            for (const char* p :
                 {"C:\\RES\\V7STAT.TXT", "C:\\RES\\V7_AVE.TXT", "C:\\DATA\\V7M_STAT.DAT"})
                sys::remove_file(p);
            ASSERT_TRUE(sys::write_all("C:\\HOME\\LOG\\V7_LOG.TXT", ""));
            begin_unit_stores(g_typedb.loaded, rec, true);
            ASSERT_TRUE(file.write(0));
            const std::string first = bytes(file.path);
            ASSERT_TRUE(file.write(1));
            const std::string second = bytes(file.path).substr(first.size());
            ASSERT_TRUE(sys::write_all(file.path, first));

            stamp(1);
            begin_unit_stores(g_typedb.loaded, rec, true);
            {
                BoxWatch boxes(file.path);
                sys::detail::fail_cuts(cuts_fail);
                {
                    FileSizeLimit full(first.size() + 7);
                    file.write(1);
                }
                sys::detail::fail_cuts(false);
                ASSERT_EQ(boxes.texts.size(), 1u);
                EXPECT_NE(boxes.texts[0].find("could not be written"), std::string::npos);
                EXPECT_EQ(boxes.seen[0], cuts_fail ? first + second.substr(0, 7) : first);
                EXPECT_EQ(boxes.texts[0].find("Run stops") != std::string::npos, cuts_fail);
            }
            end_unit_counts(g_typedb.loaded);
            EXPECT_EQ(run_stopped_by_stores(), cuts_fail);
            if (!cuts_fail) {
                begin_unit_stores(g_typedb.loaded, rec, true);
                ASSERT_TRUE(file.write(1));
                EXPECT_EQ(bytes(file.path), first + second);
                continue;
            }
            // While the cut fails, the next unit is refused; once it works,
            // the tail goes first and the record follows the last whole one.
            sys::detail::fail_cuts(true);
            begin_unit_stores(g_typedb.loaded, rec, true);
            {
                BoxWatch boxes(file.path);
                file.write(1);
                EXPECT_EQ(boxes.texts.size(), 1u);
            }
            sys::detail::fail_cuts(false);
            EXPECT_EQ(bytes(file.path), first + second.substr(0, 7));
            begin_unit_stores(g_typedb.loaded, rec, true);
            ASSERT_TRUE(file.write(1));
            EXPECT_EQ(bytes(file.path), first + second);
            EXPECT_FALSE(run_stopped_by_stores());
            EXPECT_NE(change_log().find("Unfinished last record removed: " + file.path),
                      std::string::npos);
            // A stop of the program with the tail still torn: the mark stayed
            // and the next start cuts it.
            ASSERT_TRUE(sys::write_all(file.path, first + second.substr(0, 7)));
            run_state.torn_stores.clear();
            repair_result_files();
            EXPECT_EQ(bytes(file.path), first);
            EXPECT_FALSE(sys::file_exists("C:\\HOME\\" + std::string(kUnitStoresFile)));
        }
    }
}

}  // namespace
