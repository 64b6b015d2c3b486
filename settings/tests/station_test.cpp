// The settings files of the ready station folder are exactly what the
// program's writers make from a new station's values. With Z950_WRITE_STATION=1
// in the environment the test writes them into station/ instead.

#include <cstdlib>
#include <cstring>

#include "app/change_log_file.h"
#include "platform/sys/testing/build_paths.h"
#include "settings/access_codes.h"
#include "settings/calibration.h"
#include "settings/code_prompts.h"
#include "settings/hw_config.h"
#include "settings/station_serial.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStationSerial = 210001;
// The simulated interface's output path at 96 kHz and 128 samples a buffer:
// the reported output latency (128 + 32) and the converters (50), less the
// sample the ready call saves.
constexpr int kSimulatedOutputDelay = 128 + 32 + 50 - 1;
// Disabled lists need a record to carry their flag; this code is its content.
constexpr const char* kPlaceholderCode = "0000";

fs::path station_dir() {
    return (fs::path(Z950_TEST_DATA) / ".." / ".." / ".." / "station").lexically_normal();
}

void set_station_software_settings() {
    auto field = [](int k, const char* text) { std::strcpy(g_settings.global_settings[k], text); };
    // Every result stored and counted; the result area only for a rejected unit.
    for (int k : {1, 7, 8, 10, 14, 16, 18}) field(k, "ON ");
    for (int k :
         {0, 9, 11, 13, 15, 21, 30, 33, 34, 35, 36, 37, 38, 40, 67, 68, 69, 70, 71, 81, 85, 86})
        field(k, "OFF");
    for (int k = 22; k <= 28; ++k) field(k, "ON");
    field(4, "KEY");
    field(17, "ALL");
    field(19, "DBF");
    field(29, "3");
    field(39, "AVE");
    field(76, "1");
    field(77, "0");
    std::strcpy(g_settings.ref_path, "C:\\V7\\REF\\");
    std::strcpy(g_settings.curve_file_path, "C:\\V7\\DATA\\");
    std::strcpy(g_settings.stat_path, "C:\\V7\\DATA\\");
    for (int i = 0; i < 6; ++i) g_settings.mic_sensitivity[i] = 38.08;
}

class StationTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        regenerate_ = std::getenv("Z950_WRITE_STATION") != nullptr;
        changelog::make_log_dir(home);
    }
    std::string station_file(const std::string& name) {
        std::ifstream in(station_dir() / name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Compares what the writers made in the temporary folder with the
    // station's file, or puts it there.
    void check_station_file(const std::string& name) {
        if (regenerate_) {
            fs::copy_file(dir / name, station_dir() / name, fs::copy_options::overwrite_existing);
            return;
        }
        EXPECT_EQ(get(name), station_file(name)) << name;
    }
    void use_station_file(const std::string& name) { put(name, station_file(name)); }

    bool regenerate_ = false;
};

TEST_F(StationTest, SoftwareConfiguration) {
    set_station_software_settings();
    put("Z950-SW.CFG", "");
    BoxScript script;
    write_sw_config(home);
    check_station_file("Z950-SW.CFG");
    // Read and written again, it stays the same and logs nothing.
    reset_all_state();
    use_station_file("Z950-SW.CFG");
    read_sw_config(home);
    EXPECT_STREQ(g_settings.ref_path, "C:\\V7\\REF\\");
    EXPECT_EQ(g_settings.mic_sensitivity[5], 38.08);
    write_sw_config(home);
    EXPECT_EQ(get("Z950-SW.CFG"), station_file("Z950-SW.CFG"));
    EXPECT_EQ(get("LOG/V7_LOG.TXT"), "");
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(StationTest, HardwareConfigurationHoldsTheDefaultsAndTheInterfaceDelay) {
    use_station_file("Z950-SN.CFG");
    ASSERT_EQ(load_instrument_serial(home), kStationSerial);
    ASSERT_EQ(calibration_file_name(g_app.instrument_serial), "Z9_0001.cfg");
    BoxScript script;
    put("Z950-HW.CFG", "p48 = 0\r\n");  // no key the program keeps
    read_hw_config_file(home);
    g_settings.phase_delay_base = kSimulatedOutputDelay;
    write_hw_config_file(home);
    check_station_file("Z950-HW.CFG");

    use_station_file("Z950-HW.CFG");
    use_station_file("Z9_0001.cfg");
    g_settings.hw_config[17] = 0;
    g_settings.load_cal[1] = 2;
    read_hw_config_file(home);
    read_calibration_file(home);
    EXPECT_EQ(g_settings.hw_config[17], 3);
    EXPECT_EQ(g_settings.phase_delay_base, kSimulatedOutputDelay);
    // The factory calibration of the simulated instrument, read and written
    // back as it is.
    EXPECT_EQ(g_settings.load_cal[1], 0.193);
    write_calibration_file(home);
    EXPECT_EQ(get("Z9_0001.cfg"), station_file("Z9_0001.cfg"));
    EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text;
}

TEST_F(StationTest, AccessCodesStayOpenUntilTheManagerSetsThemUp) {
    std::string manager;
    for (unsigned v : {11u, 0u, 10u, 0u, 0u}) manager += {static_cast<char>(v), '\0'};
    manager.append(reinterpret_cast<const char*>(kManagerCodeInitialPattern), kMaxCodeLength);
    put(kManagerCodeFile, manager);
    std::memcpy(g_settings.manager_code, kManagerCodeInitialPattern, kMaxCodeLength);
    CodeLists lists;
    for (int list : {0, 2, 3, 4, 5, 6, 7}) {
        lists[list] = {kPlaceholderCode};
        g_settings.code_list_disabled[list] = 1;
    }
    ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    check_station_file(kManagerCodeFile);
    check_station_file(kAccessCodeFile);

    reset_all_state();
    use_station_file(kManagerCodeFile);
    use_station_file(kAccessCodeFile);
    ASSERT_EQ(read_manager_code(home), 0);
    EXPECT_FALSE(is_manager_code_set());
    CodeEntry previous =
        set_code_entry([](const CodePromptRequest&) { return std::string("any"); });
    for (AccessPrompt prompt : {&ask_setup_key_code, &ask_global_key_code, &ask_hw_config_key_code,
                                &ask_hw_calibration_key_code}) {
        g_settings.setup_access = 0;
        prompt(home);
        EXPECT_EQ(g_settings.setup_access, 1);
        EXPECT_STREQ(g_settings.change_author, "");
    }
    EXPECT_EQ(ask_user_key_code(nullptr, home), 1);
    EXPECT_EQ(ask_master_key_code(home), 1);
    EXPECT_EQ(ask_id_code(home), 0);
    set_code_entry(std::move(previous));
}

TEST_F(StationTest, SerialSetting) {
    struct Case {
        const char* text;
        int serial;
    } cases[] = {
        {"sn = 213456\r\n", 213456}, {"213456", 213456},  {"sn = abc\r\n", 0},
        {"sn = 1234567890\r\n", 0},  {"sn = 21x\r\n", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        put(kStationSerialFile, c.text);
        EXPECT_EQ(load_instrument_serial(home), c.serial) << c.text;
        EXPECT_EQ(g_app.instrument_serial, c.serial);
    }
    fs::remove(dir / kStationSerialFile);
    g_app.instrument_serial = 5;
    EXPECT_EQ(load_instrument_serial(home), 0);
    if (regenerate_) {
        put(kStationSerialFile, "sn = 210001\r\n");
        check_station_file(kStationSerialFile);
    }
}

}  // namespace
