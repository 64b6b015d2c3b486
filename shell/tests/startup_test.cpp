#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "station_copy.h"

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
        std::strncpy(g_home_path, station.home.c_str(), sizeof g_home_path - 1);
        g_instrument_serial = 210001;
    }
    void TearDown() override {
        g_instrument_steps = saved_;
        g_link = nullptr;
        g_instrument_serial = 0;
        g_font_size_setting = 0;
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
    EXPECT_STREQ(g_graph_font.face, "Courier New");
    EXPECT_STREQ(g_print_bold_font.face, "Courier New Bold");
    EXPECT_EQ(g_print_bold_font.weight, 700);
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
        EXPECT_EQ(g_dialog_variant, c.variant);
        EXPECT_EQ(g_menu_scale, c.variant);
        EXPECT_EQ(g_toolbar_variant, c.variant);
        EXPECT_EQ(g_graph_char_width, c.cell_w);
        EXPECT_EQ(g_graph_char_height, c.cell_h);
        EXPECT_EQ(g_graph_font.height, c.cell_h);
        EXPECT_EQ(g_large_run_font.height, c.run_h);
        EXPECT_EQ(g_print_font.height, c.print_h);
        EXPECT_EQ(g_print_bold_font.height, c.print_h);
    }
}

}  // namespace
