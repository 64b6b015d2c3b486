// Settings files the user made read-only keep their bytes and their mode
// through every write of a run.

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/change_log_file.h"
#include "settings/access_codes.h"
#include "settings/calibration.h"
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
};

// Every write the program makes of a run (the dialogs' OK, the exit) leaves
// the file as it is; one warning in the run says the file is not written,
// and only where a write would have changed it. The global-settings change
// entry names no change the file does not take.
TEST_F(ReadOnlySettings, AreLeftAsTheyAreAndNamedOnceARun) {
    const std::string read_only =
        " is read-only, so the program does not write it: what this run changes in it is not "
        "kept.";
    struct Case {
        const char* file;
        std::function<void()> read;
        std::function<void()> change;
        std::function<void()> write;
    } cases[] = {
        {"Z950-SW.CFG", [&] { read_sw_config(home); },
         [] { std::strcpy(g_settings.global_settings[0], "ON "); }, [&] { write_sw_config(home); }},
        {"Z950-HW.CFG", [&] { read_hw_config_file(home); }, [] { g_settings.hw_config[5] = 3; },
         [&] { write_hw_config_file(home); }},
        {"Z9_0001.cfg", [&] { read_calibration_file(home); },
         [] { g_settings.output_cal[0] = 1.2; }, [&] { write_calibration_file(home); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset_all_state();
        g_app.instrument_serial = 210001;
        copy_from_station(c.file);
        const std::string stored = get(c.file);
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

}  // namespace
