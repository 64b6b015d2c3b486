// Settings files the user made read-only keep their bytes and their mode
// through every write of a run.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/change_log_file.h"
#include "settings/access_codes.h"
#include "settings/calibration.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlySettings : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        changelog::make_log_dir(home);
        g_app.instrument_serial = 210001;
    }
    void make_read_only(const std::string& name) {
        fs::permissions(dir / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::perms mode_of(const std::string& name) {
        return fs::status(dir / name).permissions() & fs::perms::all;
    }
    // Each settings file the program rewrites: how it is read, a change of
    // what it holds, and its write.
    struct SettingsFile {
        const char* file;
        std::function<void()> read;
        std::function<void()> change;
        std::function<void()> write;
    };
    // The station's file, as shipped, in a fresh state; its bytes.
    std::string as_shipped(const char* file) {
        reset_all_state();
        g_app.instrument_serial = 210001;
        copy_from_station(file);
        return get(file);
    }
    std::vector<SettingsFile> settings_files() {
        return {
            {"Z950-SW.CFG", [this] { read_sw_config(home); },
             [] { std::strcpy(g_settings.global_settings[0], "ON "); },
             [this] { write_sw_config(home); }},
            {"Z950-HW.CFG", [this] { read_hw_config_file(home); },
             [] { g_settings.hw_config[5] = 3; }, [this] { write_hw_config_file(home); }},
            {"Z9_0001.cfg", [this] { read_calibration_file(home); },
             [] { g_settings.output_cal[0] = 1.2; }, [this] { write_calibration_file(home); }},
        };
    }
};

// Every write the program makes of a run (the dialogs' OK, the exit) leaves
// the file as it is; one warning in the run says the file is not written,
// and only where a write would have changed it. The global-settings change
// entry names no change the file does not take.
TEST_F(ReadOnlySettings, AreLeftAsTheyAreAndNamedOnceARun) {
    const std::string read_only =
        " is read-only, so the program does not write it: what this run changes in it is not "
        "kept.";
    for (const SettingsFile& c : settings_files()) {
        SCOPED_TRACE(c.file);
        const std::string stored = as_shipped(c.file);
        make_read_only(c.file);
        BoxScript boxes;
        c.read();
        c.write();
        EXPECT_TRUE(boxes.shown().empty()) << "nothing changed, nothing to say";
        c.change();
        c.write();
        c.write();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(boxes.shown()[0].text, c.file + read_only);
        EXPECT_EQ(get(c.file), stored);
        EXPECT_EQ(mode_of(c.file), fs::perms(0444));
        EXPECT_FALSE(exists(std::string(c.file) + "~"));
    }
    EXPECT_EQ(get("LOG/V7_LOG.TXT").find("Global changes"), std::string::npos);
}

// A settings file another program holds (its lock on the whole file) is
// not replaced either: each write that would change it says so, with the
// file and the reason, and the file keeps its bytes; once it is let go the
// next write takes it.
TEST_F(ReadOnlySettings, HeldFilesAreLeftAsTheyAreAndNamed) {
    for (const SettingsFile& c : settings_files()) {
        SCOPED_TRACE(c.file);
        const std::string stored = as_shipped(c.file);
        const int other = ::open((dir / c.file).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        BoxScript boxes;
        c.read();
        c.write();
        EXPECT_TRUE(boxes.shown().empty()) << "nothing changed, nothing to say";
        c.change();
        c.write();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(boxes.shown()[0].text,
                  std::string(c.file) +
                      " is held by another program, so the program did not write it: what this "
                      "write would change in it is not kept.\n" +
                      c.file + "\nResource temporarily unavailable");
        EXPECT_EQ(get(c.file), stored);
        EXPECT_FALSE(exists(std::string(c.file) + "~"));
        ::close(other);
        c.write();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(get(c.file), stored);
    }
    // The change entry names the change once, when the file took it.
    const std::string log = get("LOG/V7_LOG.TXT");
    const std::size_t entry = log.find("Global changes");
    ASSERT_NE(entry, std::string::npos);
    EXPECT_EQ(log.find("Global changes", entry + 1), std::string::npos) << log;
}

// The access-code files too: the writers fail, and their boxes say the codes
// are not saved.
TEST_F(ReadOnlySettings, AccessCodeFilesAreNotWritten) {
    for (const char* name : {kAccessCodeFile, kManagerCodeFile}) copy_from_station(name);
    const std::string codes = get(kAccessCodeFile), manager = get(kManagerCodeFile);
    for (const char* name : {kAccessCodeFile, kManagerCodeFile}) make_read_only(name);
    ASSERT_EQ(read_manager_code(home), 0);
    CodeLists lists;
    lists[0] = {"Setup1"};
    EXPECT_EQ(write_access_code_lists(home, lists), CodeListsWrite::NotCreated);
    EXPECT_EQ(write_manager_code(home), 1);
    EXPECT_EQ(get(kAccessCodeFile), codes);
    EXPECT_EQ(get(kManagerCodeFile), manager);
    for (const char* name : {kAccessCodeFile, kManagerCodeFile})
        EXPECT_EQ(mode_of(name), fs::perms(0444)) << name;
}

// The program folder's other files too: a replacement takes no file another
// program holds and names it with the reason; the access-code files say so
// as the settings files do and keep their codes; a file rewritten at every
// unit is named once in a run, and only where a write would change it.
TEST_F(ReadOnlySettings, HeldFilesOfTheProgramFolderAreNamedAndKept) {
    for (const char* name : {kAccessCodeFile, kManagerCodeFile}) copy_from_station(name);
    put("V7S_RUN.BIN", "counts");
    const std::string codes = get(kAccessCodeFile), manager = get(kManagerCodeFile);
    std::vector<int> held;
    for (const char* name : {kAccessCodeFile, kManagerCodeFile, "V7S_RUN.BIN"}) {
        held.push_back(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
    }
    const std::string reason = "\nResource temporarily unavailable";
    const std::string kept_once =
        " is held by another program, so the program does not write it: what this run "
        "changes in it is not kept.\n";
    BoxScript boxes;
    std::string why;
    EXPECT_EQ(settings::replace_file_in_home(home, "V7S_RUN.BIN", "other", "wb", &why),
              settings::ReplaceResult::Held);
    EXPECT_EQ(why, "V7S_RUN.BIN" + reason);
    EXPECT_TRUE(boxes.shown().empty()) << "the caller says it";

    EXPECT_EQ(settings::replace_file_in_home_said_once(home, "V7S_RUN.BIN", "counts", "wb"),
              settings::ReplaceResult::Held);
    EXPECT_TRUE(boxes.shown().empty()) << "nothing changed, nothing to say";
    for (const char* bytes : {"unit 1", "unit 2", "unit 3"})
        EXPECT_EQ(settings::replace_file_in_home_said_once(home, "V7S_RUN.BIN", bytes, "wb"),
                  settings::ReplaceResult::Held);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text, "V7S_RUN.BIN" + kept_once + "V7S_RUN.BIN" + reason);
    EXPECT_EQ(get("V7S_RUN.BIN"), "counts");

    ASSERT_EQ(read_manager_code(home), 0);
    CodeLists lists;
    lists[0] = {"Setup1"};
    EXPECT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    EXPECT_EQ(write_manager_code(home), 0) << "the manager code is as stored";
    g_settings.manager_code[0] ^= 1;
    EXPECT_EQ(write_manager_code(home), 0);
    ASSERT_EQ(boxes.shown().size(), 3u);
    const std::string kept_now =
        " is held by another program, so the program did not write it: what this write would "
        "change in it is not kept.\n";
    EXPECT_EQ(boxes.shown()[1].text, kAccessCodeFile + kept_now + kAccessCodeFile + reason);
    EXPECT_EQ(boxes.shown()[2].text, kManagerCodeFile + kept_now + kManagerCodeFile + reason);
    EXPECT_EQ(get(kAccessCodeFile), codes);
    EXPECT_EQ(get(kManagerCodeFile), manager);

    for (int fd : held) ::close(fd);
    EXPECT_EQ(settings::replace_file_in_home_said_once(home, "V7S_RUN.BIN", "unit 4", "wb"),
              settings::ReplaceResult::Done);
    EXPECT_EQ(get("V7S_RUN.BIN"), "unit 4");
    EXPECT_EQ(boxes.shown().size(), 3u);
}

}  // namespace
