// The six tool windows beside the graph view, driven as an engineer uses
// them: commands that show them, their enable rules, keystrokes, focus loss
// and spin clicks, and what each change writes into the setup at once.

#include <gtest/gtest.h>

#include <QListWidget>
#include <vector>

#include "app/app_state.h"
#include "curves/frequencies.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/focus_walk.h"
#include "testdialogs/bl_r23_test.h"
#include "testdialogs/gui/tool_windows.h"
#include "testdialogs/hi2_test.h"
#include "testdialogs/noise_check.h"
#include "testdialogs/phase_test.h"
#include "testdialogs/tests/window_fixture.h"
#include "testdialogs/thd_test.h"

namespace {

using testdialogs::Tool;

// A frequency between point p and the next one, as an engineer types it.
std::string between(int p) {
    char buf[16];
    std::snprintf(
        buf, sizeof buf, "%.2f",
        (engine_state.step_frequencies[0][p] + engine_state.step_frequencies[0][p + 1]) / 2);
    return buf;
}

int last_point_at_or_below(double v) {
    int p = 0;
    for (int i = 0; i < 200 && engine_state.step_frequencies[0][i] <= v; ++i) p = i;
    return p;
}

class ToolWindowsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        tools = std::make_unique<testdialogs::ToolWindows>();
    }
    void TearDown() override {
        tools.reset();
        WindowTest::TearDown();
    }
    // Creates the windows and shows one as its command does.
    ui::Dialog& open(Tool tool) {
        tools->create(view);
        testdialogs::enable_measured_tools();
        static constexpr int kCommands[] = {33132, 33136, 33139, 33164, 33384, 37664};
        EXPECT_TRUE(tools->command(kCommands[static_cast<int>(tool)]));
        t::process_events();
        return *tools->window(tool);
    }
    // Types into a field and moves the focus on, as a click elsewhere does.
    static void enter(ui::Dialog& d, int id, const std::string& text, int next) {
        t::type(d, id, text);
        t::focus(d, next);
    }
    std::unique_ptr<testdialogs::ToolWindows> tools;
};

TEST_F(ToolWindowsTest, CommandsShowTheWindowsAndTheEnableFlagsFollowThem) {
    tools->create(view);
    for (int i = 0; i < testdialogs::kToolCount; ++i)
        EXPECT_FALSE(tools->window(static_cast<Tool>(i))->is_visible()) << i;
    // Phase, Bl and Hi-2 wait for a measured unit; THD, noise and R-23 not.
    for (int id : {33132, 33164, 33384}) EXPECT_FALSE(tools->command_enabled(id)) << id;
    for (int id : {33136, 33139, 37664}) EXPECT_TRUE(tools->command_enabled(id)) << id;
    EXPECT_FALSE(tools->command_enabled(33504));
    EXPECT_FALSE(tools->command(33504));

    testdialogs::enable_measured_tools();
    EXPECT_TRUE(tools->command(33132));
    auto& phase = *tools->window(Tool::phase);
    EXPECT_TRUE(phase.is_visible());
    EXPECT_FALSE(tools->command_enabled(33132));
    t::click(phase, ids::phase_test::kClose);
    EXPECT_FALSE(phase.is_visible());
    EXPECT_TRUE(tools->command_enabled(33132));

    // The title-bar close gives the command back too.
    tools->command(33164);
    auto& bl = *tools->window(Tool::bl);
    bl.on_cancel();
    EXPECT_FALSE(bl.is_visible());
    EXPECT_TRUE(tools->command_enabled(33164));

    // THD stays available while open; a second command changes nothing.
    tools->command(33136);
    tools->command(33136);
    EXPECT_TRUE(tools->window(Tool::thd)->is_visible());
    EXPECT_TRUE(tools->command_enabled(33136));
    EXPECT_FALSE(tools->window(Tool::thd)->is_item_visible(ids::thd_test::kDefault));
}

// The menu's five lists are one row high: each shows its entry whole and
// nothing of the next, at every font size, also after the keys step on.
TEST_F(ToolWindowsTest, TheThdMenusListsShowOneEntryEach) {
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    // The entries a list shows, and any it shows only in part.
    auto shown = [](QListWidget* l, std::vector<int>& part) {
        std::vector<int> rows;
        const QRect view = l->viewport()->rect();
        for (int i = 0; i < l->count(); ++i) {
            const QRect r = l->visualItemRect(l->item(i));
            if (!r.intersects(view)) continue;
            (view.contains(r) ? rows : part).push_back(i);
        }
        return rows;
    };
    for (int v : {0, 1, 2}) {
        SCOPED_TRACE("variant " + std::to_string(v));
        g_app.dialog_variant = v;
        tools->destroy();
        ui::Dialog& d = open(Tool::thd);
        ASSERT_TRUE(t::wait_shown(d.widget()));
        for (int id : {ids::thd_test::kDetector, ids::thd_test::kSmoothing, ids::thd_test::kGain,
                       ids::thd_test::kLimit, ids::thd_test::kDisplay}) {
            SCOPED_TRACE(id);
            auto* l = qobject_cast<QListWidget*>(d.control(id));
            ASSERT_NE(l, nullptr);
            ASSERT_GT(l->count(), 1);
            std::vector<int> part;
            EXPECT_EQ(shown(l, part), std::vector<int>{l->currentRow()});
            EXPECT_EQ(part, std::vector<int>{});
            // A step on and back, so that the next list opens as it was.
            const int start = l->currentRow();
            const bool last = start + 1 == l->count();
            t::focus(d, id);
            for (int key : {last ? ui::VK_UP : ui::VK_DOWN, last ? ui::VK_DOWN : ui::VK_UP}) {
                t::key(d, key);
                EXPECT_EQ(shown(l, part), std::vector<int>{l->currentRow()});
                EXPECT_EQ(part, std::vector<int>{});
            }
            EXPECT_EQ(l->currentRow(), start);
        }
    }
    g_app.dialog_variant = 0;
}

// Each tool window as the program fills it, at 8, 10 and 12 pt: Tab stops
// only where a control can act, and the focus shows plainly where it stops.
TEST_F(ToolWindowsTest, TabStopsOnlyWhereItCanActAndShowsWhereItIs) {
    for (int v = 0; v < 3; ++v) {
        g_app.dialog_variant = v;
        tools = std::make_unique<testdialogs::ToolWindows>();
        for (int i = 0; i < testdialogs::kToolCount; ++i) {
            SCOPED_TRACE("variant " + std::to_string(v) + ", window " + std::to_string(i));
            ui::Dialog& d = open(static_cast<Tool>(i));
            ASSERT_TRUE(t::wait_shown(d.widget()));
            for (const std::string& f : t::focus_walk_faults(d)) ADD_FAILURE() << f;
            d.on_cancel();
        }
    }
}

TEST_F(ToolWindowsTest, ReopeningReloadsEveryWindowFromTheSetup) {
    auto& thd = open(Tool::thd);
    EXPECT_FALSE(thd.is_checked(ids::thd_test::kOn));
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 2;
    tools->destroy();
    tools->create(view);
    auto& again = *tools->window(Tool::thd);
    EXPECT_TRUE(again.is_checked(ids::thd_test::kOn));
    EXPECT_TRUE(again.is_checked(ids::thd_test::kHar3));
    EXPECT_FALSE(again.is_checked(ids::thd_test::kHar2));
}

TEST_F(ToolWindowsTest, PhaseFieldsTakeTheirValueOnFocusLoss) {
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    g_typedb.loaded.setup.P_STARTPT[0][0] = 10;
    g_typedb.loaded.setup.P_ENDPT[0][0] = 150;
    g_settings.phase_delay_base = 100;
    g_typedb.loaded.setup.PH_P_DELAY[0][0] = 100;
    auto& d = open(Tool::phase);
    struct Case {
        const char* typed;
        int field;
        const char* shown;
        int delay, offset;
    } cases[] = {
        {"25", ids::phase_test::kDelay, "20.00", 100 + 1920, 0},
        {"0.5", ids::phase_test::kDelay, "0.50", 100 + 48, 0},
        {"-200", ids::phase_test::kOffset, "-180", 100 + 48, -180},
        {"45", ids::phase_test::kOffset, "45", 100 + 48, 45},
    };
    for (const Case& c : cases) {
        t::type(d, c.field, c.typed);
        // Not confirmed yet: the setup keeps its value.
        if (c.field == ids::phase_test::kOffset) {
            EXPECT_NE(g_typedb.loaded.setup.P_OFFSET[0][0], c.offset) << c.typed;
        }
        t::focus(d, ids::phase_test::kSmoothing);
        EXPECT_EQ(d.item_text(c.field), c.shown) << c.typed;
        EXPECT_EQ(g_typedb.loaded.setup.PH_P_DELAY[0][0], c.delay) << c.typed;
        EXPECT_EQ(g_typedb.loaded.setup.P_OFFSET[0][0], c.offset) << c.typed;
    }
    EXPECT_EQ(d.spin_pos(ids::phase_test::kDelaySpin), 48);
    EXPECT_EQ(d.spin_pos(ids::phase_test::kOffsetSpin), 45);

    // Keystrokes: the whole text is checked, a refused character goes at once.
    t::type(d, ids::phase_test::kOffset, "1x");
    EXPECT_EQ(d.item_text(ids::phase_test::kOffset), "1");
    t::type(d, ids::phase_test::kDelay, "1.2345678");
    EXPECT_EQ(d.item_text(ids::phase_test::kDelay), "1.234");
    t::type(d, ids::phase_test::kStart, "1-");
    EXPECT_EQ(d.item_text(ids::phase_test::kStart), "1");

    // The test window keeps start below end.
    enter(d, ids::phase_test::kEnd, "10", ids::phase_test::kSmoothing);
    EXPECT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], 150);
    EXPECT_EQ(d.item_text(ids::phase_test::kEnd), hz(150));
    enter(d, ids::phase_test::kStart, between(40), ids::phase_test::kSmoothing);
    EXPECT_EQ(g_typedb.loaded.setup.P_STARTPT[0][0], 40);
    // Between two points the lower one; below the first, point 0.
    enter(d, ids::phase_test::kX2Start, between(60), ids::phase_test::kSmoothing);
    EXPECT_EQ(g_testdialogs.phase_x2_start_edit, 60);
    enter(d, ids::phase_test::kX4Start, "3", ids::phase_test::kSmoothing);
    EXPECT_EQ(g_testdialogs.phase_x4_start_edit, 0);
    EXPECT_EQ(d.item_text(ids::phase_test::kX4Start), hz(0));

    // Spins: the start comes up to the point below the end and no further.
    enter(d, ids::phase_test::kStart, between(148), ids::phase_test::kSmoothing);
    t::spin(d, ids::phase_test::kStartSpin, 1);
    EXPECT_EQ(g_typedb.loaded.setup.P_STARTPT[0][0], 149);
    t::spin(d, ids::phase_test::kStartSpin, 1);
    EXPECT_EQ(g_typedb.loaded.setup.P_STARTPT[0][0], 149);
    EXPECT_EQ(d.spin_pos(ids::phase_test::kStartSpin), 149);
    EXPECT_EQ(d.item_text(ids::phase_test::kStart), hz(149));
}

TEST_F(ToolWindowsTest, PhaseOffKeepsOnCloseAndTheOffsetSpin) {
    auto& d = open(Tool::phase);
    for (int id : {ids::phase_test::kChA, ids::phase_test::kDelay, ids::phase_test::kStartSpin,
                   ids::phase_test::kSmoothing, ids::phase_test::kOffset, ids::phase_test::kRefresh,
                   ids::phase_test::kInvert})
        EXPECT_FALSE(d.is_item_enabled(id)) << id;
    for (int id : {ids::phase_test::kOn, ids::phase_test::kClose, ids::phase_test::kOffsetSpin})
        EXPECT_TRUE(d.is_item_enabled(id)) << id;
    t::spin(d, ids::phase_test::kOffsetSpin, -1);
    EXPECT_EQ(g_typedb.loaded.setup.P_OFFSET[0][0], -1);
    EXPECT_EQ(d.item_text(ids::phase_test::kOffset), "-1");
    t::click(d, ids::phase_test::kOn);
    EXPECT_EQ(g_typedb.loaded.setup.P_ON[0][0], 1);
    EXPECT_TRUE(d.is_item_enabled(ids::phase_test::kDelay));
}

TEST_F(ToolWindowsTest, PhaseAndThdShareNoPanel) {
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_CH[0][0] = 1;
    auto& phase = open(Tool::phase);
    t::click(phase, ids::phase_test::kChB);
    EXPECT_FALSE(phase.is_checked(ids::phase_test::kChB));
    EXPECT_EQ(g_typedb.loaded.setup.P_CH[0][0], 0);
    t::click(phase, ids::phase_test::kChD);
    EXPECT_EQ(g_typedb.loaded.setup.P_CH[0][0], 3);
    t::click(phase, ids::phase_test::kChA);
    EXPECT_EQ(g_typedb.loaded.setup.P_CH[0][0], 0);

    auto& thd = *tools->window(Tool::thd);
    tools->command(33136);
    g_typedb.loaded.setup.P_CH[0][0] = 3;
    t::click(thd, ids::thd_test::kDispD);
    EXPECT_FALSE(thd.is_checked(ids::thd_test::kDispD));
    EXPECT_EQ(g_typedb.loaded.setup.T_CH[0][0], 1);
    // Switching THD on while both show on B moves THD to D.
    g_typedb.loaded.setup.P_CH[0][0] = 1;
    t::click(thd, ids::thd_test::kOn);
    t::click(thd, ids::thd_test::kOn);
    EXPECT_EQ(g_typedb.loaded.setup.T_ON[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.T_CH[0][0], 3);
    EXPECT_TRUE(thd.is_checked(ids::thd_test::kDispD));
}

TEST_F(ToolWindowsTest, PhaseScaleChangesReachTheLimitsAtRefresh) {
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    const int base = limit_block_offset(LIMIT_PHASE, 0);
    for (int i = 0; i < kPoints; ++i) {
        g_typedb.loaded.curves.upper_limit_x[base + i] = 3047;
        g_typedb.loaded.curves.lower_limit_x[base + i] = 1047;
    }
    g_typedb.loaded.curves.upper_limit_x[base + 199] = 4095;
    g_typedb.loaded.setup.P_ST2XPT[0][0] = 100;
    g_typedb.loaded.setup.P_ST4XPT[0][0] = 150;
    auto& d = open(Tool::phase);
    t::click(d, ids::phase_test::kX2On);
    EXPECT_EQ(g_typedb.loaded.setup.P_SCALE[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 99], 3047);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 100], 2547);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[base + 100], 1547);
    t::click(d, ids::phase_test::kX4On);  // x4 from 150 on, x2 before it
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 149], 2547);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 150], 2297);
    t::click(d, ids::phase_test::kX2On);
    t::click(d, ids::phase_test::kX4On);
    EXPECT_EQ(g_typedb.loaded.setup.P_SCALE[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 120], 3047);
    // A limit at the scale's top comes back on the 12-bit scale.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[base + 199], 4095);
    // A start typed without Refresh waits for it.
    enter(d, ids::phase_test::kX2Start, between(50), ids::phase_test::kSmoothing);
    EXPECT_EQ(g_typedb.loaded.setup.P_ST2XPT[0][0], 100);
    t::click(d, ids::phase_test::kRefresh);
    EXPECT_EQ(g_typedb.loaded.setup.P_ST2XPT[0][0], 50);
}

TEST_F(ToolWindowsTest, ThdHarmonicsDetectorAndSources) {
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_HAR[0][0] = 1;
    g_typedb.loaded.setup.group_enabled[0][3] = 0;
    auto& d = open(Tool::thd);
    EXPECT_TRUE(d.is_item_enabled(ids::thd_test::kDispB));
    EXPECT_FALSE(d.is_item_enabled(ids::thd_test::kDispD));
    // The only harmonic choice cannot be cleared.
    t::click(d, ids::thd_test::kHar2);
    EXPECT_TRUE(d.is_checked(ids::thd_test::kHar2));
    EXPECT_EQ(g_typedb.loaded.setup.T_HAR[0][0], 1);
    struct Case {
        int box, har;
    } steps[] = {{ids::thd_test::kHar3, 3},
                 {ids::thd_test::kHar2, 2},
                 {ids::thd_test::kHarAll, 4},
                 {ids::thd_test::kHar3, 2},
                 {ids::thd_test::kHar2, 3}};
    for (const Case& c : steps) {
        t::click(d, c.box);
        EXPECT_EQ(g_typedb.loaded.setup.T_HAR[0][0], c.har) << c.box;
    }
    EXPECT_FALSE(d.is_checked(ids::thd_test::kHarAll));
    // SPL forces Absolute and greys the display list until Log.
    t::select(d, ids::thd_test::kDisplay, 2);
    EXPECT_EQ(g_typedb.loaded.setup.T_DISP[0][0], 2);
    t::select(d, ids::thd_test::kDetector, 1);
    EXPECT_EQ(g_typedb.loaded.setup.T_DISP[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.spl_scale[0][GROUP_THD], 1);
    EXPECT_FALSE(d.is_item_enabled(ids::thd_test::kDisplay));
    EXPECT_EQ(d.cur_sel(ids::thd_test::kDisplay), 0);
    t::select(d, ids::thd_test::kDetector, 0);
    EXPECT_EQ(g_typedb.loaded.setup.spl_scale[0][GROUP_THD], 0);
    EXPECT_TRUE(d.is_item_enabled(ids::thd_test::kDisplay));
    // The source takes its channel's SPL gain.
    g_typedb.loaded.setup.spl_gain[0][1] = 7;
    t::click(d, ids::thd_test::kSrcB);
    EXPECT_EQ(g_typedb.loaded.setup.T_IN[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][GROUP_THD], 7);
    EXPECT_FALSE(d.is_checked(ids::thd_test::kSrcA));
    // A source the hardware does not wire stays grey when the test comes on.
    g_settings.hw_config[1] = g_settings.hw_config[5] = -1;
    t::click(d, ids::thd_test::kOn);
    EXPECT_FALSE(d.is_item_enabled(ids::thd_test::kGain));
    t::click(d, ids::thd_test::kOn);
    EXPECT_FALSE(d.is_item_enabled(ids::thd_test::kSrcB));
    EXPECT_TRUE(d.is_item_enabled(ids::thd_test::kSrcA));
}

TEST_F(ToolWindowsTest, Hi2LimitsInputsAndTheSweepItNeeds) {
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    g_typedb.loaded.setup.channel_options.MUX[0][1] = 13;  // B measures on D's input
    auto& d = open(Tool::hi2);
    EXPECT_TRUE(d.is_item_enabled(ids::hi2_test::kInA));
    EXPECT_FALSE(d.is_item_enabled(ids::hi2_test::kInB));
    EXPECT_TRUE(d.is_item_enabled(ids::hi2_test::kInD));
    const int hl = limit_block_offset(LIMIT_HI2, 0);
    // The frame built both lines on opening (limit 12).
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[hl], 3583);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[hl], 3583 - 12 * 51);
    t::select(d, ids::hi2_test::kLimit, 5);
    EXPECT_EQ(g_typedb.loaded.setup.H_LIMIT[0][0], 5);
    for (int i : {0, 50, 199})
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[hl + i],
                  g_typedb.loaded.curves.lower_limit_x[hl + i] - 255)
            << i;
    t::click(d, ids::hi2_test::kInD);
    EXPECT_EQ(g_typedb.loaded.setup.H_IN[0][0], 3);
    EXPECT_FALSE(d.is_checked(ids::hi2_test::kInA));
    t::click(d, ids::hi2_test::kInD);
    EXPECT_TRUE(d.is_checked(ids::hi2_test::kInD));
    t::click(d, ids::hi2_test::kOn);
    EXPECT_EQ(g_typedb.loaded.setup.H_ON[0][0], 0);
    EXPECT_FALSE(d.is_item_enabled(ids::hi2_test::kLimit));

    // A sweep from 30 Hz: the frame switched the test off and "On" cannot
    // switch it on again.
    g_typedb.loaded.setup.START_FREQ[0] = 30;
    g_typedb.loaded.setup.H_ON[0][0] = 1;
    tools->create(view);
    EXPECT_EQ(g_typedb.loaded.setup.H_ON[0][0], 0);
    auto& again = *tools->window(Tool::hi2);
    t::click(again, ids::hi2_test::kOn);
    EXPECT_EQ(g_typedb.loaded.setup.H_ON[0][0], 0);
    EXPECT_FALSE(again.is_checked(ids::hi2_test::kOn));
    t::click(again, ids::hi2_test::kClose);
    EXPECT_EQ(g_testdialogs.hi2_tool_enabled, 1);
}

TEST_F(ToolWindowsTest, NoiseCheckInputsFollowTheMeasuringChannels) {
    auto& s = g_typedb.loaded.setup;
    s.N_ON[0][0] = 1;
    s.N_IN[0][0] = 21;
    s.N_GAIN[0][0] = 10;
    auto& d = open(Tool::noise);
    // Channel A measures on input 4: its pair is grey and the stored input
    // shows unmarked, which greys the smoothing and display boxes.
    EXPECT_FALSE(d.is_item_enabled(ids::noise_check::kInputs[0]));
    EXPECT_FALSE(d.is_item_enabled(ids::noise_check::kInputs[3]));
    EXPECT_FALSE(d.is_checked(ids::noise_check::kInputs[3]));
    EXPECT_FALSE(d.is_item_enabled(ids::noise_check::kSmoothing));
    EXPECT_FALSE(d.is_item_enabled(ids::noise_check::kChB));
    EXPECT_EQ(d.count(ids::noise_check::kGain), 14);
    EXPECT_EQ(d.item_string(ids::noise_check::kGain, 0), "-20 dB");
    EXPECT_EQ(d.cur_sel(ids::noise_check::kGain), 6);
    // Inputs 2, 3, 5 and 6 belong to B and D, which use 12 and 13.
    EXPECT_FALSE(d.is_item_enabled(ids::noise_check::kInputs[1]));
    s.channel_options.MUX[0][3] = 0;
    t::click(d, ids::noise_check::kOn);
    t::click(d, ids::noise_check::kOn);
    EXPECT_TRUE(d.is_item_enabled(ids::noise_check::kInputs[5]));
    t::click(d, ids::noise_check::kInputs[5]);
    EXPECT_EQ(s.N_IN[0][0], 23);
    EXPECT_TRUE(d.is_checked(ids::noise_check::kInputs[5]));
    EXPECT_TRUE(d.is_item_enabled(ids::noise_check::kSmoothing));
    t::select(d, ids::noise_check::kGain, 13);
    EXPECT_EQ(s.N_GAIN[0][0], 17);

    // With the second and third limits on, channel A is refused and the
    // check moves off it when switched on.
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    s.N_CH[0][0] = 0;
    s.T_ON[0][0] = 1;
    s.T_CH[0][0] = 1;
    tools->create(view);
    auto& again = *tools->window(Tool::noise);
    EXPECT_EQ(s.N_CH[0][0], 3);
    EXPECT_TRUE(again.is_checked(ids::noise_check::kChD));
    t::click(again, ids::noise_check::kChA);
    EXPECT_FALSE(again.is_checked(ids::noise_check::kChA));
    EXPECT_EQ(s.N_CH[0][0], 3);
    // External amplifier: input 6 stays grey.
    g_settings.ext_amplifier = 1;
    t::click(again, ids::noise_check::kOn);
    t::click(again, ids::noise_check::kOn);
    EXPECT_FALSE(again.is_item_enabled(ids::noise_check::kInputs[5]));
    EXPECT_FALSE(again.is_checked(ids::noise_check::kInputs[5]));
}

TEST_F(ToolWindowsTest, BlWindowPointsAndGain) {
    auto& s = g_typedb.loaded.setup;
    s.B_ON[0][0] = 1;
    s.B_STARTPT[0][0] = 10;
    s.B_ENDPT[0][0] = 150;
    s.END_FREQ[0] = 19000;  // below the last point's frequency
    auto& d = open(Tool::bl);
    EXPECT_EQ(d.item_text(ids::bl_test::kStart), hz(10));
    EXPECT_EQ(d.cur_sel(ids::bl_test::kGain), 3);
    // A blank row above the seven gains, each as the type text writes it.
    const char* const kGainRows[] = {"    ", " 0.2", " 0.5", " 1.0",
                                     " 2.0", " 5.0", "10.0", "20.0"};
    ASSERT_EQ(d.count(ids::bl_test::kGain), 8);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(d.item_string(ids::bl_test::kGain, r), kGainRows[r]);
    struct Case {
        int field;
        std::string typed;
        int start, end;
        std::string shown;
    } cases[] = {
        {ids::bl_test::kStart, between(150), 10, 150, hz(10)},  // at the end: refused
        {ids::bl_test::kStart, between(30), 30, 150, hz(30)},
        // Below twice the start: raised to it first.
        {ids::bl_test::kEnd, "1", 30,
         last_point_at_or_below(2 * engine_state.step_frequencies[0][30]), ""},
        {ids::bl_test::kEnd, "99999", 30, 199, "19000.0"},
    };
    for (const Case& c : cases) {
        enter(d, c.field, c.typed, ids::bl_test::kSmoothing);
        EXPECT_EQ(s.B_STARTPT[0][0], c.start) << c.typed;
        EXPECT_EQ(s.B_ENDPT[0][0], c.end) << c.typed;
        if (!c.shown.empty()) {
            EXPECT_EQ(d.item_text(c.field), c.shown) << c.typed;
        }
    }
    // The end spin comes down to the point above the start, whatever the
    // frequencies (a typed end would be twice the start's).
    enter(d, ids::bl_test::kEnd, between(50), ids::bl_test::kSmoothing);
    EXPECT_EQ(s.B_ENDPT[0][0], 50);
    for (int i = 0; i < 40; ++i) t::spin(d, ids::bl_test::kEndSpin, -1);
    EXPECT_EQ(s.B_ENDPT[0][0], 31);
    EXPECT_EQ(d.item_text(ids::bl_test::kEnd), hz(31));
    // Gain 1..7 of the list; the blank entry cannot be chosen.
    t::select(d, ids::bl_test::kGain, 6);
    EXPECT_EQ(s.B_GAIN[0][0], 3);
    t::select(d, ids::bl_test::kGain, 0);
    EXPECT_EQ(s.B_GAIN[0][0], 3);
    EXPECT_EQ(d.cur_sel(ids::bl_test::kGain), 6);
    t::click(d, ids::bl_test::kChC);
    EXPECT_EQ(s.B_CH[0][0], 2);
    t::click(d, ids::bl_test::kOn);
    t::select(d, ids::bl_test::kGain, 1);
    EXPECT_EQ(s.B_GAIN[0][0], 3);  // ignored while off
    EXPECT_TRUE(d.is_item_enabled(ids::bl_test::kGain));
    EXPECT_FALSE(d.is_item_enabled(ids::bl_test::kStart));
}

TEST_F(ToolWindowsTest, R23OpeningChangesNothingUntilTheEngineerActs) {
    auto& s = g_typedb.loaded.setup;
    s.R23_ON[0][0] = 1;
    s.R23_START[0][0] = s.R23_END[0][0] = 40;
    s.channel_options.MUX[0][3] = 23;
    s.group_enabled[0][1] = 0;
    auto& d = open(Tool::r23);
    EXPECT_EQ(s.R23_END[0][0], 40);
    EXPECT_EQ(d.item_text(ids::r23_test::kEnd), hz(199));
    // Opening enables both display boxes; the On box follows the channels.
    EXPECT_TRUE(d.is_item_enabled(ids::r23_test::kDispB));
    EXPECT_TRUE(d.is_item_enabled(ids::r23_test::kSrcD));
    // A typed end maps straight to its point; below the start it is refused.
    enter(d, ids::r23_test::kEnd, "25", ids::r23_test::kSmoothing);
    EXPECT_EQ(s.R23_END[0][0], 199);
    EXPECT_EQ(d.item_text(ids::r23_test::kEnd), hz(199));
    enter(d, ids::r23_test::kEnd, hz(120), ids::r23_test::kSmoothing);
    EXPECT_EQ(s.R23_END[0][0], 120);
    t::click(d, ids::r23_test::kDispD);
    EXPECT_EQ(s.R23_CH[0][0], 3);
    EXPECT_FALSE(d.is_checked(ids::r23_test::kDispB));
    t::click(d, ids::r23_test::kOn);
    t::click(d, ids::r23_test::kOn);
    EXPECT_FALSE(d.is_item_enabled(ids::r23_test::kDispB));
    t::type(d, ids::r23_test::kStart, "12345678901");
    EXPECT_EQ(d.item_text(ids::r23_test::kStart), "1234567");
}

}  // namespace
