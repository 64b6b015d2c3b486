// The files a unit is stored in: a file that holds records is never emptied
// to be opened, a unit is in all of its files or in none, and the Run entry
// refuses a type whose files cannot be written.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/change_log_file.h"
#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/sync_batch.h"
#include "platform/sys/testing/file_size_limit.h"
#include "platform/sys/testing/open_watch.h"
#include "run/ave_log.h"
#include "run/result_records.h"
#include "run/run_mode.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/serial_memory.h"
#include "run/stat_data_file.h"
#include "run/tests/stored_results_fixture.h"
#include "run/unit_stores.h"
#include "settings/settings_state.h"

namespace {

using sys::testing::FileSizeLimit;
using sys::testing::OpenWatch;

constexpr char kText[] = "C:\\RES\\V7STAT.TXT";
constexpr char kTable[] = "C:\\RES\\V7STAT.DBF";
constexpr char kData[] = "C:\\DATA\\V7M_STAT.DAT";
constexpr char kAve[] = "C:\\RES\\V7_AVE.TXT";
constexpr char kLog[] = "C:\\HOME\\LOG\\V7_LOG.TXT";

// A folder on a small file system of its own, which fill() fills up: a
// full disk.
class FullDisk {
  public:
    explicit FullDisk(const char* folder) : folder_(folder) {
        if (!sys::make_dirs(folder)) return;
        native_ = sys::to_native(folder).string();
        mounted_ = ::mount("tmpfs", native_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(native_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }
    bool fill() const {
        std::FILE* filler = sys::open_file(folder_ + "\\FILLER", "wb");
        if (!filler) return false;
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        return true;
    }

  private:
    std::string folder_, native_;
    bool mounted_ = false;
};

// The first and last lines of a unit's box.
const std::string kNotStored = "The unit of type SPEAKER-12 was not stored:\n";
const std::string kGoesOn = "\nRun goes on with the next unit.";

class UnitFiles : public StoredResults {
  protected:
    void SetUp() override {
        StoredResults::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        std::strcpy(g_app.home_path, "C:\\HOME");
        g_settings.hw_config[18] = 1;
    }
    void TearDown() override {
        close_ave_log();
        g_settings.hw_config[18] = 0;
        g_app.home_path[0] = '\0';
        StoredResults::TearDown();
    }
    // One pass of a unit as the loop stores it: its result, its data record
    // and, once its step is final, its band-average line. `limit`: the disk
    // fills at the band-average line.
    void store_unit(std::optional<std::size_t> limit = std::nullopt) {
        begin_unit_stores(g_typedb.loaded, rec, true);
        write_stat_dbf(g_typedb.loaded, rec, 0);
        write_stat_data_record(g_typedb.loaded, rec, 0);
        std::optional<FileSizeLimit> full;
        if (limit) full.emplace(*limit);
        write_ave_log_line(g_typedb.loaded, 1.5f, 8, 0);
    }
    static std::vector<std::string> errors(const BoxScript& boxes) {
        std::vector<std::string> texts;
        for (const auto& b : boxes.shown())
            if (b.kind == BoxKind::Error || b.kind == BoxKind::FatalError) texts.push_back(b.text);
        return texts;
    }
};

// An open for appending that fails (a network folder gone for a moment)
// leaves the file as it was, never opened with truncation, and the box names
// file and reason; the unit is not counted as stored there.
TEST_F(UnitFiles, AFileThatCannotBeOpenedForAppendingKeepsItsRecords) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> write;
        std::string told;
    } cases[] = {
        {"V7STAT.TXT", kText, [this] { write_stat_result(g_typedb.loaded, rec, 0); },
         kNotStored +
             "V7STAT.TXT could not be written: C:\\RES\\V7STAT.TXT\n"
             "Input/output error" +
             kGoesOn},
        {"V7M_STAT.DAT", kData, [this] { write_stat_data_record(g_typedb.loaded, rec, 0); },
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\n"
             "Input/output error" +
             kGoesOn},
        {"V7_AVE.TXT", kAve, [] { EXPECT_FALSE(open_ave_log()); },
         "V7_AVE.TXT cannot be written: C:\\RES\\V7_AVE.TXT\nInput/output error\nThe Run mode "
         "logs the band-average group of every unit there and does not start without it."},
        {"V7_LOG.TXT", kLog,
         [] {
             std::string why;
             EXPECT_FALSE(changelog::write_log_note("C:\\HOME", "A note", &why));
             show_error(why);
         },
         "C:\\HOME\\LOG\\V7_LOG.TXT\nInput/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string records = "earlier records\r\n\r\n";
        ASSERT_TRUE(sys::write_all(c.path, records));
        BoxScript boxes;
        OpenWatch watch;
        watch.fail_appends(c.name);
        begin_unit_stores(g_typedb.loaded, rec, true);
        c.write();
        EXPECT_EQ(watch.truncated(), std::vector<std::string>{});
        EXPECT_EQ(file(c.path), records);
        EXPECT_EQ(errors(boxes), std::vector<std::string>{c.told});
        EXPECT_EQ(run_state.txt_line_stored[0], 0);
        EXPECT_EQ(run_state.dat_record_stored[0], 0);
    }
}

// A file of the unit that fails takes the unit's records in its other files
// back, whichever file it is and whichever form the results take; a record
// that cannot be taken back is said and named in the change log.
TEST_F(UnitFiles, AUnitIsInAllOfItsFilesOrInNone) {
    enum Fails { data_open, ave_full, data_open_cut_fails, data_open_cut_and_log_fail };
    struct Case {
        const char* what;
        const char* form;
        Fails fails;
        std::string told;
    } cases[] = {
        {"the data file does not open, text results", "TXT", data_open,
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error\n"
             "Its record was taken out of C:\\RES\\V7STAT.TXT again: the unit is stored in "
             "none of its files." +
             kGoesOn},
        {"the data file does not open, a results table", "DBF", data_open,
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error\n"
             "Its record was taken out of C:\\RES\\V7STAT.DBF again: the unit is stored in "
             "none of its files." +
             kGoesOn},
        {"the disk is full at the band-average line", "DBF", ave_full,
         kNotStored +
             "V7_AVE.TXT could not be written: C:\\RES\\V7_AVE.TXT\nFile too large\n"
             "Its record was taken out of C:\\DATA\\V7M_STAT.DAT and C:\\RES\\V7STAT.DBF "
             "again: the unit is stored in none of its files." +
             kGoesOn},
        {"the result line cannot be cut", "TXT", data_open_cut_fails,
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error\n"
             "Its record could not be taken out of C:\\RES\\V7STAT.TXT again (Input/output "
             "error): the change log names the unit." +
             kGoesOn},
        // The table cannot be cut back: its record stays past the lowered
        // count, deleted, so that no mend counts the unit in again.
        {"the results table cannot be cut", "DBF", data_open_cut_fails,
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error\n"
             "Its record was taken out of C:\\RES\\V7STAT.DBF again: the unit is stored in "
             "none of its files." +
             kGoesOn},
        {"neither the result line nor the change log can be written", "TXT",
         data_open_cut_and_log_fail,
         kNotStored +
             "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error\n"
             "Its record could not be taken out of C:\\RES\\V7STAT.TXT again (Input/output "
             "error), and the change log could not name the unit either: "
             "C:\\HOME\\LOG\\V7_LOG.TXT\nInput/output error" +
             kGoesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* p : {kText, kTable, kData, kLog}) sys::remove_file(p);
        // Longer than the table, so that a limit that stops its next line
        // stops no write the table's take-back makes.
        std::string lines;
        for (int i = 0; i < 200; ++i) lines += "\"EARLIER-1   \",\"121126103059\",  1.50, 8\r\n";
        ASSERT_TRUE(sys::write_all(kAve, lines));
        std::strcpy(g_settings.global_settings[19], c.form);
        const char* result = c.form[0] == 'T' ? kText : kTable;
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Yes);  // the new results table
            ASSERT_EQ(prepare_stat_table(), 0);
            ASSERT_EQ(open_stat_table(), 0);
            ASSERT_TRUE(open_ave_log());
            store_unit();
            EXPECT_EQ(errors(boxes), std::vector<std::string>{});
        }
        close_stat_table();
        const std::string before[] = {file(result), file(kData), file(kAve)};
        ASSERT_EQ(open_stat_table(), 0);
        {
            BoxScript boxes;
            OpenWatch watch;
            if (c.fails != ave_full) watch.fail_appends("V7M_STAT.DAT");
            if (c.fails == data_open_cut_and_log_fail) watch.fail_appends("V7_LOG.TXT");
            sys::detail::fail_cuts(c.fails == data_open_cut_fails ||
                                   c.fails == data_open_cut_and_log_fail);
            clear_unit_serial_marks();  // as each unit begins
            store_unit(c.fails == ave_full ? std::optional(before[2].size() + 5) : std::nullopt);
            sys::detail::fail_cuts(false);
            EXPECT_EQ(errors(boxes), std::vector<std::string>{c.told});
        }
        close_stat_table();
        close_ave_log();
        const bool kept = result == kText && c.fails != data_open && c.fails != ave_full;
        std::string now = file(result);
        if (result == kTable) {
            // The header counts the records it had; a record the cut left is
            // past the count, deleted.
            const std::string& was = before[0];
            ASSERT_GE(now.size(), was.size());
            EXPECT_EQ(now.substr(4, 4), was.substr(4, 4));
            EXPECT_EQ(now.substr(32, was.size() - 33), was.substr(32, was.size() - 33));
            if (now.size() > was.size()) {
                EXPECT_EQ(now[was.size() - 1], '*');
            }
        } else {
            EXPECT_EQ(now == before[0], !kept);
        }
        EXPECT_EQ(file(kData), before[1]);
        EXPECT_EQ(file(kAve), before[2]);
        EXPECT_EQ(run_state.txt_line_stored[0] == 1, kept);
        EXPECT_EQ(run_state.dbf_record_stored[0], 0);
        EXPECT_EQ(run_state.dat_record_stored[0], 0);
        EXPECT_EQ(file(kLog).find("Unit SPEAKER-12   of 121226103059 is stored in V7STAT.TXT "
                                  "(C:\\RES\\V7STAT.TXT) but not in all of its files: its record "
                                  "could not be taken out again (Input/output error)") !=
                      std::string::npos,
                  kept && c.fails != data_open_cut_and_log_fail)
            << file(kLog);
    }
}

// A file whose sync fails may not hold the unit's record: the unit's one box
// comes as its step ends, before the next unit, and takes it out of every
// file; the next unit's start says nothing more of it.
TEST_F(UnitFiles, AFailedSyncIsTheUnitsOneBoxAsItsStepEnds) {
    std::strcpy(g_settings.global_settings[19], "TXT");
    for (const char* p : {kText, kData}) sys::remove_file(p);
    ASSERT_TRUE(sys::write_all(kAve, "\"EARLIER-1   \",\"121126103059\",  1.50, 8\r\n"));
    const std::string before[] = {file(kText), file(kData), file(kAve)};
    ASSERT_TRUE(open_ave_log());
    BoxScript boxes;
    {
        sys::SyncBatch unit_syncs;
        store_unit();
        EXPECT_EQ(errors(boxes), std::vector<std::string>{});
        sys::detail::fail_batch_syncs(true);
        finish_step_stores(g_typedb.loaded, 0);
        sys::detail::fail_batch_syncs(false);
        EXPECT_EQ(errors(boxes),
                  std::vector<std::string>{
                      kNotStored +
                      "V7STAT.TXT could not be written: C:\\RES\\V7STAT.TXT\nInput/output error\n"
                      "V7M_STAT.DAT could not be written: C:\\DATA\\V7M_STAT.DAT\nInput/output "
                      "error\n"
                      "V7_AVE.TXT could not be written: C:\\RES\\V7_AVE.TXT\nInput/output error\n"
                      "Its record was taken out of C:\\RES\\V7_AVE.TXT, C:\\DATA\\V7M_STAT.DAT "
                      "and C:\\RES\\V7STAT.TXT again: the unit is stored in none of its files." +
                      kGoesOn});
        // The next unit.
        begin_unit_stores(g_typedb.loaded, rec, true);
        end_unit_counts(g_typedb.loaded);
    }
    EXPECT_EQ(errors(boxes).size(), 1u) << "one failure, one box";
    close_ave_log();
    EXPECT_EQ(file(kText), before[0]);
    EXPECT_EQ(file(kData), before[1]);
    EXPECT_EQ(file(kAve), before[2]);
    EXPECT_EQ(run_state.txt_line_stored[0], 0);
    EXPECT_EQ(run_state.dat_record_stored[0], 0);
}

// The run's files in the program folder (its counts, the unit's mark, the
// serial numbers given) on a full disk while the unit's own files take it:
// the unit is stored, and one warning for each names it, the reason and what
// it costs, once the pass is stored and once in a run; the files keep their
// bytes.
TEST_F(UnitFiles, ARunFileThatCannotBeWrittenIsOneWarningOnceInARun) {
    FullDisk disk("C:\\FULLHOME");
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
    std::strcpy(g_app.home_path, "C:\\FULLHOME");
    std::strcpy(g_settings.global_settings[16], "ON ");  // the counts are kept
    std::strcpy(g_settings.global_settings[33], "ON ");
    const std::string serials = "SPEAKER-12   0 0000000000001000 0000000000001000\r\n";
    ASSERT_TRUE(sys::write_all("C:\\FULLHOME\\V7S_SN.TXT", serials));
    ASSERT_TRUE(disk.fill());
    const std::string full = "\nNo space left on device\nThe program goes on.";
    const std::vector<std::string> said = {
        "V7S_RUN.BIN could not be written, so the On-Screen statistics reloaded at the next "
        "start miss the units counted since it was last written.\nC:\\FULLHOME\\V7S_RUN.BIN" +
            full,
        "V7S_UNIT.TXT could not be written, so a unit that a stop of the program cuts off "
        "while it is stored is not taken back at the next start.\nC:\\FULLHOME\\V7S_UNIT.TXT" +
            full,
        "V7S_SN.TXT could not be written, so the serial numbers given since are not known at "
        "the next start, which may give them again.\nC:\\FULLHOME\\V7S_SN.TXT" +
            full,
    };
    BoxScript boxes;
    for (std::uint64_t serial : {1001, 1002}) {
        SCOPED_TRACE(serial);
        const std::size_t stored = file(kText).size(), shown = boxes.shown().size();
        begin_unit_stores(g_typedb.loaded, rec, true);
        ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
        ASSERT_TRUE(write_stat_data_record(g_typedb.loaded, rec, 0));
        remember_serial(g_app.home_path, "SPEAKER-12  ", 0, serial);
        EXPECT_EQ(boxes.shown().size(), shown) << "said once the pass is stored";
        finish_step_stores(g_typedb.loaded, 0);
        end_unit_counts(g_typedb.loaded);
        EXPECT_GT(file(kText).size(), stored) << "the unit is stored";
        std::vector<std::string> warnings;
        for (const auto& b : boxes.shown()) {
            EXPECT_EQ(b.kind, BoxKind::Warning);
            warnings.push_back(b.text);
        }
        EXPECT_EQ(warnings, said);
    }
    save_run_snapshot(g_typedb.loaded, g_app.home_path);
    EXPECT_EQ(boxes.shown().size(), said.size()) << "once in a run";
    EXPECT_EQ(file("C:\\FULLHOME\\V7S_SN.TXT"), serials);
    EXPECT_FALSE(sys::file_exists("C:\\FULLHOME\\V7S_RUN.BIN"));
    EXPECT_FALSE(sys::file_exists("C:\\FULLHOME\\V7S_UNIT.TXT"));
    g_app.home_path[0] = '\0';
}

// A unit left on the way (its measurement disturbed after a pass stored)
// reaches no pass's end: what failed in it is said as Run closes.
TEST_F(UnitFiles, ARunFileThatFailedInAUnitLeftOnTheWayIsSaidAsRunCloses) {
    FullDisk disk("C:\\FULLHOME");
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
    std::strcpy(g_app.home_path, "C:\\FULLHOME");
    ASSERT_TRUE(disk.fill());
    BoxScript boxes;
    begin_unit_stores(g_typedb.loaded, rec, true);
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    EXPECT_TRUE(boxes.shown().empty());
    close_run_mode(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text.rfind("V7S_UNIT.TXT could not be written, so ", 0), 0u)
        << boxes.shown()[0].text;
    g_app.home_path[0] = '\0';
}

// A disk that fills while the unit is stored fails the unit's files and
// the run's files alike: the unit's one box says it, and no warning after
// it says the same cause again, then or at the next unit stored.
TEST_F(UnitFiles, ADiskFullForTheUnitToIsTheUnitsOneBoxOnly) {
    std::strcpy(g_settings.global_settings[16], "ON ");
    std::strcpy(g_settings.global_settings[33], "ON ");
    BoxScript boxes;
    {
        FileSizeLimit full(0);
        begin_unit_stores(g_typedb.loaded, rec, true);
        write_stat_result(g_typedb.loaded, rec, 0);
        write_stat_data_record(g_typedb.loaded, rec, 0);
        remember_serial(g_app.home_path, "SPEAKER-12  ", 0, 1001);
        finish_step_stores(g_typedb.loaded, 0);
        end_unit_counts(g_typedb.loaded);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text.rfind(kNotStored, 0), 0u) << boxes.shown()[0].text;
    // The next unit, with room again.
    const std::size_t stored = file(kText).size();
    begin_unit_stores(g_typedb.loaded, rec, true);
    ASSERT_TRUE(write_stat_result(g_typedb.loaded, rec, 0));
    remember_serial(g_app.home_path, "SPEAKER-12  ", 0, 1002);
    finish_step_stores(g_typedb.loaded, 0);
    end_unit_counts(g_typedb.loaded);
    EXPECT_GT(file(kText).size(), stored);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// Before the first unit: a file the type's units go to that cannot be
// appended to, or made in its folder, refuses the type; a file its units do
// not go to does not.
TEST_F(UnitFiles, TheRunEntryRefusesATypeWhoseFilesCannotBeWritten) {
    const std::string tail =
        "\nThe units of type \"SPEAKER-12\" are stored there: Run does not "
        "start with it.";
    struct Case {
        const char* what;
        const char *p07, *failing, *data_folder;
        std::string refusal;
    } cases[] = {
        {"every file can be written", "ON ", "", "C:\\DATA\\", ""},
        {"the data file does not open", "ON ", "V7M_STAT.DAT", "C:\\DATA\\",
         "V7M_STAT.DAT cannot be written: C:\\DATA\\V7M_STAT.DAT\nInput/output error" + tail},
        {"no data record is due", "OFF", "V7M_STAT.DAT", "C:\\DATA\\", ""},
        {"the result file does not open", "ON ", "V7STAT.TXT", "C:\\DATA\\",
         "V7STAT.TXT cannot be written: C:\\RES\\V7STAT.TXT\nInput/output error" + tail},
        {"the Data folder is missing", "ON ", "", "C:\\NODATA\\",
         "V7M_STAT.DAT cannot be created in C:\\NODATA\\:\nNo such file or directory" + tail},
    };
    ASSERT_TRUE(sys::write_all(kText, "earlier records\r\n\r\n"));
    ASSERT_TRUE(sys::write_all(kData, "earlier records"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::strcpy(g_settings.global_settings[7], c.p07);
        std::strcpy(g_settings.curve_file_path, c.data_folder);
        OpenWatch watch;
        watch.fail_appends(c.failing);
        EXPECT_EQ(unit_files_refusal(g_typedb.loaded, 0, 0), c.refusal);
    }
    // Another program holds the data file (its lock on the whole file): the
    // type is refused as it is when that program holds the results table.
    std::strcpy(g_settings.global_settings[7], "ON ");
    std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
    const int other = ::open(sys::to_native(kData).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(unit_files_refusal(g_typedb.loaded, 0, 0),
              "V7M_STAT.DAT cannot be written: C:\\DATA\\V7M_STAT.DAT\nResource temporarily "
              "unavailable" +
                  tail);
    ::close(other);
    EXPECT_EQ(unit_files_refusal(g_typedb.loaded, 0, 0), "");
    EXPECT_EQ(file(kText), "earlier records\r\n\r\n");
    EXPECT_EQ(file(kData), "earlier records");
    EXPECT_FALSE(sys::file_exists("C:\\NODATA\\V7M_STAT.DAT"));
}

// A disk of its own, filled to its last block (where the test may mount
// one): no file of the unit has room for a record there, and the Run entry
// says so before the first unit.
TEST_F(UnitFiles, AFullDiskIsSaidAtTheRunEntry) {
    FullDisk disk("C:\\FULL");
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
    ASSERT_TRUE(sys::write_all("C:\\FULL\\V7STAT.TXT", "earlier records\r\n\r\n"));
    ASSERT_TRUE(disk.fill());
    const std::string full =
        "\nNo space left on device\nThe units of type \"SPEAKER-12\" are "
        "stored there: Run does not start with it.";
    std::strcpy(g_settings.curve_file_path, "C:\\FULL\\");
    std::strcpy(g_settings.global_settings[18], "OFF");
    EXPECT_EQ(unit_files_refusal(g_typedb.loaded, 0, 0),
              "V7M_STAT.DAT cannot be written: C:\\FULL\\V7M_STAT.DAT" + full);
    std::strcpy(g_settings.stat_path, "C:\\FULL\\");
    std::strcpy(g_settings.global_settings[18], "ON ");
    EXPECT_EQ(unit_files_refusal(g_typedb.loaded, 0, 0),
              "V7STAT.TXT cannot be written: C:\\FULL\\V7STAT.TXT" + full);
    BoxScript boxes;
    EXPECT_FALSE(open_ave_log());
    ASSERT_EQ(errors(boxes).size(), 1u);
    EXPECT_NE(errors(boxes)[0].find("V7_AVE.TXT cannot be written: C:\\FULL\\V7_AVE.TXT\nNo "
                                    "space left on device"),
              std::string::npos);
    EXPECT_EQ(file("C:\\FULL\\V7STAT.TXT"), "earlier records\r\n\r\n");
}

}  // namespace
