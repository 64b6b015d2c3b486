// The Select Curve dialog of the statistics window driven as an engineer
// drives it: what OK stores and the configuration file keeps, what Cancel
// still applies, the boxes that cannot be cleared, and where the selected
// curve goes when its curves are hidden or shown.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "graph/graph_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "resources/utility_windows3_ids.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"
#include "utility/curve_choice.h"
#include "utility/gui/select_curve_dialog.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

namespace t = ui::testing;

using namespace ids::select_curve;

// Drives the Select Curve dialog through scripted clicks and keys, then checks the three places a
// choice can land: the numbered option texts in the global settings, the station's configuration
// file, and the display flags in the graph state. The fixture gives each test the same station,
// with four channels enabled and processed and a known set of options, and the tests alter that
// before running the dialog. The last two tests leave the dialog out and call the functions that
// move the selected curve and set the channel C mode directly. In the display flags 1 means hidden
// and 0 shown.
class SelectCurve : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\LOG"));
        // Zeroed first, so an option not set below reads as an empty text and nothing is left from
        // an earlier test.
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        for (int g = GROUP_A; g <= GROUP_D; ++g) {
            g_typedb.loaded.setup.group_enabled[0][g] = 1;
            g_utility.stat_groups[g] = 1;
        }
        g_utility.collect_mode = 'A';
        g_utility.util_c_mode = 1;
        // Option texts are padded to three characters, and the tests compare them with their
        // blanks: "ON " is not the same as "ON".
        for (int k : {22, 23, 24, 25, 26, 27, 28, 35, 36, 37, 38}) option(k, "ON ");
        for (int k : {66, 69, 70, 71, 85}) option(k, "OFF");
        option(29, "3  ");
        option(39, "AVE.");
        // A station has its configuration file: a write logs what changed.
        write("C:\\V7\\Z950-SW.CFG", "p00 = ON \r\n");
    }
    void TearDown() override { UtilityTest::TearDown(); }
    static void option(int key, const char* text) {
        std::snprintf(g_settings.global_settings[key], sizeof g_settings.global_settings[key], "%s",
                      text);
    }
    // Stops at the first zero byte, so it gives the text without the unused rest of the slot.
    static std::string field(int key) { return g_settings.global_settings[key]; }

    // Runs the dialog with `act`, then applies its channel states as the
    // statistics window does.
    int run(std::function<void(ui::Dialog&)> act) {
        // The script is queued before run_modal, which returns only once the dialog is closed. For
        // that reason each script has to end with OK or Escape.
        drv.next([act](t::Modal& m) { act(*m.dialog()); });
        UtilSelectC8 dialog;
        const int result = dialog.run_modal();
        // Called whatever the result was, so a test can see what a cancelled dialog still changes
        // on the graph.
        dialog.apply_selection();
        return result;
    }

    t::Driver drv;
};

TEST_F(SelectCurve, OkStoresTheChoicesAndTheFileKeepsThemOverARestart) {
    g_typedb.loaded.setup.group_enabled[0][GROUP_C] = 1;
    g_typedb.loaded.c2_available[0] = 1;
    EXPECT_EQ(run([](ui::Dialog& d) {
                  // A list index is the multiplier less two: the stored "3  " shows as index 1,
                  // and picking index 3 below stores "5  ".
                  EXPECT_EQ(d.cur_sel(kSigmaList), 1);
                  EXPECT_TRUE(d.is_checked(kUpper));
                  t::click(d, kUpper);
                  t::click(d, kFitC2);
                  t::click(d, kFitR23);
                  t::select(d, kSigmaList, 3);
                  t::select(d, kRefList, 1);
                  t::click(d, kOk);
              }),
              ui::IDOK);
    // SetUp left 22 and 23 both "ON ". One click turned 22 off, and 23, which was not clicked,
    // shows that OK leaves the other choices as they were.
    EXPECT_EQ(field(22), "OFF");
    EXPECT_EQ(field(23), "ON ");
    EXPECT_EQ(field(66), "ON ");
    EXPECT_EQ(field(85), "ON ");
    EXPECT_EQ(field(29), "5  ");
    EXPECT_EQ(field(39), "USER");

    const std::string file = read("C:\\V7\\Z950-SW.CFG");
    EXPECT_NE(file.find("p66 = ON \r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("p85 = ON \r\n"), std::string::npos);
    // Emptied in memory, so the values checked after the read can only have come from the file.
    for (int k : {22, 29, 39, 66, 85}) option(k, "");
    read_sw_config(g_app.home_path);
    // A message box raised by the read is reported as a failure with its own text.
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.caption << ": " << b.text;
    EXPECT_EQ(field(22), "OFF");
    EXPECT_EQ(field(29)[0], '5');
    EXPECT_EQ(field(39), "USER");
    EXPECT_EQ(field(66), "ON ");
    EXPECT_EQ(field(85), "ON ");
}

TEST_F(SelectCurve, ADeviationCountThatNamesNoMultiplierMeansThree) {
    struct Case {
        const char* stored;
        int shown;
        const char* kept;
    } cases[] = {{"2  ", 0, "2  "}, {"5  ", 3, "5  "}, {"x  ", 1, "3  "}, {"   ", 1, "3  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        option(29, c.stored);
        // The list is not touched here: OK alone rewrites an unusable text, so "x  " shows index 1
        // and is kept as "3  ".
        run([&c](ui::Dialog& d) {
            EXPECT_EQ(d.cur_sel(kSigmaList), c.shown);
            t::click(d, kOk);
        });
        EXPECT_EQ(field(29), c.kept);
    }
    // The configuration read at start-up gives an unusable count that value too.
    option(29, "7  ");
    write_sw_config(g_app.home_path);
    read_sw_config(g_app.home_path);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(field(29)[0], '3');
}

TEST_F(SelectCurve, TheLastCurveAndTheLastBestFitStaySet) {
    // Leaves 24 as the only displayed curve and 35 as the only best fit, so both boxes are the
    // last of their set.
    for (int k : {22, 23, 25, 26, 27, 28, 36, 37, 38}) option(k, "OFF");
    run([](ui::Dialog& d) {
        t::click(d, kMax);
        EXPECT_TRUE(d.is_checked(kMax));
        // Refused although Max is still ticked: display curves do not count towards the best fits.
        t::click(d, kFitA);
        EXPECT_TRUE(d.is_checked(kFitA));
        t::click(d, kAverage);  // another curve on: Max may go now
        t::click(d, kMax);
        EXPECT_FALSE(d.is_checked(kMax));
        t::click(d, kOk);
    });
    EXPECT_EQ(field(24), "OFF");
    EXPECT_EQ(field(26), "ON ");
    EXPECT_EQ(field(35), "ON ");
}

TEST_F(SelectCurve, AChannelIsHiddenOnlyWhileAnotherCurveShowsIt) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        int box;
        bool cleared;
        // Points into the live graph state and is read after the dialog has run, not when the
        // table is built.
        int* flag;
    } cases[] = {
        {"channel without tests", [] {}, kShowA, false, &g_graph.display_select.ch_a},
        {"channel B with phase on B",
         [] {
             g_typedb.loaded.setup.P_ON[0][0] = 1;
             // Channel numbers count from zero, so 1 is B and the 2 in the next case is C.
             g_typedb.loaded.setup.P_CH[0][0] = 1;
         },
         kShowB, true, &g_graph.display_select.ch_b},
        {"phase measured on C",
         [] {
             g_typedb.loaded.setup.P_ON[0][0] = 1;
             g_typedb.loaded.setup.P_CH[0][0] = 2;
         },
         kShowPhase, false, &g_graph.display_select.phase},
        {"R-23 measured on A",
         [] {
             g_typedb.loaded.setup.R23_ON[0][0] = 1;
             g_typedb.loaded.setup.R23_CH[0][0] = 0;
         },
         kShowR23, false, &g_graph.display_select.r23},
        {"channel C with its current shown", [] { g_typedb.loaded.c2_available[0] = 1; }, kShowC,
         true, &g_graph.display_select.ch_c},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_graph_state();
        // Every case switches on only what it needs, so the switches of the case before are
        // cleared. The channel numbers may stay, since a case that switches a test on also sets
        // its channel.
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 0;
        g_typedb.loaded.c2_available[0] = 0;
        c.setup();
        option(22, "ON ");
        // Cancel stores nothing, but the boxes still decide what is shown.
        EXPECT_EQ(run([&c](ui::Dialog& d) {
                      // Changes an option as well, so that 22 still being "ON " afterwards proves
                      // Cancel stored nothing.
                      t::click(d, kUpper);
                      EXPECT_TRUE(d.is_checked(c.box));
                      t::click(d, c.box);
                      // A refused click leaves the box ticked; an accepted one clears it and,
                      // after Cancel, sets the flag to 1.
                      EXPECT_EQ(d.is_checked(c.box), !c.cleared);
                      t::key(d, ui::VK_ESCAPE);
                  }),
                  ui::IDCANCEL);
        EXPECT_EQ(*c.flag, c.cleared ? 1 : 0);
        EXPECT_EQ(field(22), "ON ");
    }
    // Still the text SetUp wrote, after all five cancelled runs.
    EXPECT_EQ(read("C:\\V7\\Z950-SW.CFG"), "p00 = ON \r\n");
}

TEST_F(SelectCurve, TheOneProcessedChannelIsShownAloneAndOkStillStores) {
    for (int g = GROUP_A; g <= GROUP_D; ++g) g_utility.stat_groups[g] = g == GROUP_B;
    run([](ui::Dialog& d) {
        EXPECT_TRUE(d.is_checked(kShowB));
        EXPECT_TRUE(d.is_checked(kFitB));
        EXPECT_FALSE(d.is_checked(kShowA));
        // Channel B's boxes are disabled too, though ticked: with one processed channel there is
        // nothing to choose.
        for (int id : {kShowA, kShowB, kShowCurrent, kFitA, kFitB, kFitC2})
            EXPECT_FALSE(d.is_item_enabled(id)) << id;
        t::click(d, kOk);
    });
    // The channel shown alone gets 2, distinct from the plain 0 for shown and 1 for hidden.
    EXPECT_EQ(g_graph.display_select.ch_b, 2);
    EXPECT_EQ(g_graph.display_select.ch_a, 1);
    // SetUp had 35 on and the script clicked only OK, so the forced choice of B replaced the
    // stored one.
    EXPECT_EQ(field(36), "ON ");
    EXPECT_EQ(field(35), "OFF");
}

TEST_F(SelectCurve, ManualCollectionStoresTheDisplayCurvesOnly) {
    g_utility.collect_mode = 'M';
    option(35, "OFF");
    option(29, "4  ");
    run([](ui::Dialog& d) {
        EXPECT_TRUE(d.is_checked(kFitA));  // shown, not taken
        EXPECT_FALSE(d.is_item_enabled(kSigmaList));
        EXPECT_FALSE(d.is_item_enabled(kRefList));
        t::click(d, kAverage);
        t::click(d, kOk);
    });
    // The Average click is stored, while 35 stays "OFF" although its box was shown ticked, and the
    // count keeps its "4  ".
    EXPECT_EQ(field(26), "OFF");
    EXPECT_EQ(field(35), "OFF");
    EXPECT_EQ(field(29), "4  ");
}

// --- the selected curve and the channel sharing --------------------------------

TEST_F(SelectCurve, HidingAndShowingMovesTheSelectedCurveToOneStillShown) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        int group, curve;           // the selected curve before
        // Here 1 means shown and 0 hidden, the reverse of the display flags that
        // apply_curve_choice sets from them.
        int states[CHOICE_GROUPS];  // A B C D Current Phase Thd Bl R-23
        int expected;
    } cases[] = {
        {"channel A hidden: its phase curve",
         [] {
             g_typedb.loaded.setup.P_ON[0][0] = 1;
             g_typedb.loaded.setup.P_CH[0][0] = 0;
         },
         0,
         5,
         {0, 1, 1, 1, 1, 1, 1, 1, 1},
         43},
        {"channel B hidden: past its THD curve to its R-23 curve",
         [] {
             // Both tests are measured on B and both stay shown, so the expected 73 also fixes
             // which of the two is preferred.
             g_typedb.loaded.setup.T_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
             g_typedb.loaded.setup.T_CH[0][0] = g_typedb.loaded.setup.R23_CH[0][0] = 1;
         },
         1,
         2,
         {1, 0, 1, 1, 1, 1, 1, 1, 1},
         73},
        {"current hidden with channel C shown",
         [] { g_typedb.loaded.c2_available[0] = 1; },
         2,
         36,
         {1, 1, 1, 1, 0, 1, 1, 1, 1},
         1},
        {"Bl hidden on its channel: back to the channel",
         [] {
             g_typedb.loaded.setup.B_ON[0][0] = 1;
             g_typedb.loaded.setup.B_CH[0][0] = 3;
         },
         3,
         62,
         {1, 1, 1, 1, 1, 1, 1, 0, 1},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_graph_state();
        // The availability of the channel C current is not cleared here, so the last case runs
        // with it still set by the one before.
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
            g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 0;
        c.setup();
        // Noise has no entry in the states, so its flag is set by hand.
        g_graph.display_select.noise = 1;
        g_graph.view.selected_group = static_cast<std::int16_t>(c.group);
        g_graph.view.selected_curve = static_cast<std::int16_t>(c.curve);
        apply_curve_choice(g_typedb.loaded, c.states);
        EXPECT_EQ(g_graph.view.selected_curve, c.expected);
    }
    // Shown again: a curve of a group still hidden is left.
    reset_graph_state();
    // B goes from hidden to shown, while R-23 is hidden before and has state 0 in the call as
    // well.
    g_graph.display_select.ch_b = 1;
    g_graph.display_select.r23 = 1;
    g_graph.view.selected_group = 1;
    g_graph.view.selected_curve = 77;
    const int all[CHOICE_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    apply_curve_choice(g_typedb.loaded, all);
    EXPECT_EQ(g_graph.display_select.ch_b, 0);
    EXPECT_EQ(g_graph.view.selected_curve, 73);
}

TEST_F(SelectCurve, ChannelCAndC2ShareTheGraphsAsTheFlagsSay) {
    struct Case {
        // These are display flags, so 1 means hidden: the third row hides everything listed except
        // the current and expects mode 2. The fourth hides only C and expects 0, so a hidden C
        // alone is not enough for mode 2.
        int a, b, c, d, c2, bl;
        int mode;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},  // both shown
        {0, 0, 0, 0, 1, 0, 1},  // C without its current
        {1, 1, 1, 1, 0, 1, 2},  // the current alone
        {0, 0, 1, 0, 0, 0, 0},  // C hidden beside other channels
        {0, 0, 1, 0, 1, 0, 1},  // neither
    };
    for (const Case& c : cases) {
        auto& ds = g_graph.display_select;
        // All six flags are assigned for every row, so none carries over. SetUp starts the mode at
        // 1, so the 0 expected by the first row must have been written by the call.
        ds.ch_a = c.a, ds.ch_b = c.b, ds.ch_c = c.c, ds.ch_d = c.d, ds.c2 = c.c2, ds.bl = c.bl;
        set_c_mode_from_choice();
        EXPECT_EQ(g_utility.util_c_mode, c.mode) << c.a << c.b << c.c << c.d << c.c2 << c.bl;
    }
}

}  // namespace
}  // namespace utility_test
