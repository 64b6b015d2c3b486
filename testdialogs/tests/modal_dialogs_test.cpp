// The modal test dialogs driven as an engineer uses them: keystrokes, focus
// loss, Reset, and what OK and Cancel leave in the setup.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "platform/sys/files.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/ui/testing/focus_walk.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "testdialogs/fb_monitor.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "testdialogs/impedance_limits.h"
#include "testdialogs/sen_ave.h"
#include "testdialogs/slope_dialog.h"
#include "testdialogs/spl_setting.h"
#include "testdialogs/tests/window_fixture.h"

namespace {

// Keep the trailing blanks of a format out: the fields' keystroke check
// takes them off the texts the program sets, as it does with typed ones.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Runs a modal dialog from start to end within one call: run queues the steps, opens the dialog
// and hands back its result. The derived fixtures add the setup their dialog reads.
class ModalTest : public WindowTest {
  protected:
    static constexpr int kCloseBox = -1;
    // Runs a dialog with `steps` in it, then the button `end`; its result.
    int run(const std::function<int()>& open, const std::function<void(ui::Dialog&)>& steps,
            int end) {
        t::Driver drv;
        // Queued before open is called, because open does not return until the dialog has ended.
        drv.next([&](t::Modal& m) {
            steps(*m.dialog());
            // A positive `end` clicks that button, kCloseBox closes by the title bar. A dialog
            // still open after that is forced shut, so that a refused button fails the test
            // instead of hanging it.
            if (end == kCloseBox && m.is_open()) m.close();
            if (end > 0 && m.is_open()) t::click(*m.dialog(), end);
            if (m.is_open()) m.force_close();
        });
        return open();
    }
    // Types a text and moves the focus to `next`, which must be another control: rules for a focus
    // loss run only when the field is left, while typing alone tests just the keystroke check.
    static void enter(ui::Dialog& d, int id, const std::string& text, int next) {
        t::type(d, id, text);
        t::focus(d, next);
    }
};

// The modal test dialogs as the program fills them, at 8, 10 and 12 pt: Tab
// stops only where a control can act, and the focus shows plainly wherever
// it stops.
TEST_F(ModalTest, TabStopsOnlyWhereItCanActAndShowsWhereItIs) {
    const std::function<int()> dialogs[] = {
        [] { return testdialogs::run_fb_monitor(nullptr); },
        [] { return testdialogs::run_fb_monitor2(nullptr); },
        [] { return testdialogs::run_sen_ave(nullptr); },
        [] { return testdialogs::run_slope_test(nullptr); },
        [] { return testdialogs::run_r_test(nullptr); },
        [] { return testdialogs::run_ebp_test(nullptr); },
        [] { return testdialogs::run_qr_set(nullptr); },
    };
    for (int v = 0; v < 3; ++v)
        for (const auto& open : dialogs) {
            // Set before the dialog opens, since the variant is what the dialog is built from.
            g_app.dialog_variant = v;
            run(
                open,
                [v](ui::Dialog& d) {
                    // A failed assertion returns from this lambda only, so run still closes the
                    // dialog and the loop goes on with the next one.
                    ASSERT_TRUE(t::wait_shown(d.widget()));
                    for (const std::string& f : t::focus_walk_faults(d))
                        ADD_FAILURE() << d.text() << " at variant " << v << ": " << f;
                },
                kCloseBox);
        }
}

// --- microphone sensitivities ------------------------------------------------

class SplDialog : public ModalTest {
  protected:
    // Works on a copy of the configuration in a temporary directory, so that OK can write to it
    // without changing the source tree. The LOG directory takes the change log that the first test
    // reads.
    void SetUp() override {
        ModalTest::SetUp();
        dir_.make_station();
        std::filesystem::copy_file(std::filesystem::path(Z950_SOURCE_DIR) / "station/Z950-SW.CFG",
                                   dir_ / "Z950-SW.CFG");
        std::filesystem::create_directory(dir_ / "LOG");
        home_ = dir_.path().string();
        read_sw_config(home_);
        // The expected texts below rest on this value; if the file held another, the test would
        // stop here and not at a string further on.
        ASSERT_DOUBLE_EQ(g_settings.mic_sensitivity[0], 38.08);
    }
    int spl(const std::function<void(ui::Dialog&)>& steps, int end) {
        return run([&] { return testdialogs::run_spl_setting(home_, nullptr); }, steps, end);
    }
    std::string config() const { return *sys::read_all((dir_ / "Z950-SW.CFG").string()); }
    sys::TempDir dir_;
    std::string home_;
};

TEST_F(SplDialog, BothUnitsShowOneValueAndOkWritesTheConfiguration) {
    EXPECT_EQ(
        spl(
            [](ui::Dialog& d) {
                // 38.08 dB is 0.02 * 10^(0.05 * 55.92) = 12.50 mV. The millivolt format is six
                // places wide, hence the blank in front.
                EXPECT_EQ(d.item_text(ids::spl_setting::kDb[0]), "38.1");
                EXPECT_EQ(d.item_text(ids::spl_setting::kMv[0]), " 12.50");
                // Passing through a field reads nothing back: 38.08
                // stays, though it shows as 38.1.
                t::focus(d, ids::spl_setting::kDb[5]);
                t::focus(d, ids::spl_setting::kMv[5]);
                struct Case {
                    int field;
                    const char* typed;
                    const char* db;
                    const char* mv;
                } cases[] = {
                    {ids::spl_setting::kMv[0], "20", "34.0", " 20.00"},
                    {ids::spl_setting::kDb[1], "80", "38.1", " 12.50"},  // refused
                    {ids::spl_setting::kMv[1], "0.1", "38.1", " 12.50"},
                    {ids::spl_setting::kMv[1], "250", "38.1", " 12.50"},
                    {ids::spl_setting::kDb[2], "14", "14.0", "200.00"},
                    {ids::spl_setting::kMv[3], "12.5", "38.1", " 12.50"},
                    {ids::spl_setting::kDb[4], "1.2.3", "38.1", " 12.50"},  // 1.2: out of range
                };
                // The cases run in one open dialog, and each expects both fields of its input.
                // Inputs 1, 3 and 4 start at 38.08 dB too, so a refused entry must bring back 38.1
                // and 12.50.
                for (const Case& c : cases) {
                    // Finds the input a field belongs to. The table uses inputs 0 to 4 only, so
                    // what is left over is 4.
                    const int k =
                        c.field == ids::spl_setting::kDb[0] || c.field == ids::spl_setting::kMv[0]
                            ? 0
                        : c.field == ids::spl_setting::kDb[1] || c.field == ids::spl_setting::kMv[1]
                            ? 1
                        : c.field == ids::spl_setting::kDb[2] || c.field == ids::spl_setting::kMv[2]
                            ? 2
                        : c.field == ids::spl_setting::kDb[3] || c.field == ids::spl_setting::kMv[3]
                            ? 3
                            : 4;
                    t::type(d, c.field, c.typed);
                    // Leaving the field is what converts the entry. Input 5 has no case in the
                    // table and so can take the focus.
                    t::focus(d, ids::spl_setting::kDb[5]);
                    EXPECT_EQ(d.item_text(ids::spl_setting::kDb[k]), c.db) << c.typed;
                    EXPECT_EQ(d.item_text(ids::spl_setting::kMv[k]), c.mv) << c.typed;
                }
                // A minus sign or a letter vanishes at once.
                t::type(d, ids::spl_setting::kDb[5], "3-");
                EXPECT_EQ(d.item_text(ids::spl_setting::kDb[5]), "3");
                t::type(d, ids::spl_setting::kMv[5], "1a");
                EXPECT_EQ(d.item_text(ids::spl_setting::kMv[5]), "1");
                // Neither the 3 dB nor the emptied millivolt field is taken, so input 5 still has
                // 38.08, as p56 shows below.
                t::type(d, ids::spl_setting::kMv[5], "");
            },
            ids::spl_setting::kOk),
        ui::IDOK);
    EXPECT_DOUBLE_EQ(g_settings.mic_sensitivity[0], 34);
    // 12.5 mV typed in gives 94 - 20 * log10(625) = 38.0824 dB, not the 38.08 it started from; the
    // file rounds it to two decimals.
    EXPECT_NEAR(g_settings.mic_sensitivity[3], 38.0824, 1e-4);
    EXPECT_DOUBLE_EQ(g_settings.mic_sensitivity[2], 14);
    const std::string cfg = config();
    // The file numbers the inputs from p51, so p51, p53, p54 and p56 are inputs 0, 2, 3 and 5.
    EXPECT_NE(cfg.find("p51 = 34.00\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("p53 = 14.00\r\n"), std::string::npos);
    EXPECT_NE(cfg.find("p54 = 38.08\r\n"), std::string::npos);
    EXPECT_NE(cfg.find("p56 = 38.08\r\n"), std::string::npos);
    // The change log has the changed inputs, written before the file.
    const std::string log = *sys::read_all((dir_ / "LOG" / "V7_LOG.TXT").string());
    EXPECT_NE(log.find("11 Spl sensitivity changed"), std::string::npos) << log;
    EXPECT_NE(log.find("-34.00 dB"), std::string::npos) << log;
}

TEST_F(SplDialog, CancelLeavesValuesAndFileAlone) {
    const std::string before = config();
    EXPECT_EQ(spl(
                  [](ui::Dialog& d) {
                      // The field is left, so the 20 mV reach the dialog's copy. The test thus
                      // shows that Cancel drops the copy and not merely an unread text.
                      enter(d, ids::spl_setting::kMv[0], "20", ids::spl_setting::kDb[1]);
                  },
                  2),
              ui::IDCANCEL);
    EXPECT_DOUBLE_EQ(g_settings.mic_sensitivity[0], 38.08);
    EXPECT_EQ(config(), before);
}

// --- feedback monitor --------------------------------------------------------

TEST_F(ModalTest, ReferenceMonitorChoosesOneChannelAndItsGain) {
    // The monitor's values live in the engine state and outlast a dialog, so the test begins from
    // a known state.
    reset_fb_monitor();
    run([] { return testdialogs::run_fb_monitor(nullptr); },
        [](ui::Dialog& d) {
            EXPECT_FALSE(d.is_item_enabled(ids::fb_monitor::kGain));
            t::click(d, ids::fb_monitor::kChannels[0]);
            // The second channel takes the place of the first: the boxes look independent but
            // allow one choice. The gain list opens only once a channel is chosen.
            t::click(d, ids::fb_monitor::kChannels[1]);
            EXPECT_FALSE(d.is_checked(ids::fb_monitor::kChannels[0]));
            EXPECT_TRUE(d.is_item_enabled(ids::fb_monitor::kGain));
            t::select(d, ids::fb_monitor::kGain, 3);
        },
        ids::fb_monitor::kExit);
    // Exit hands the choice to the engine: channel index 1, with list entry 3 as a gain of 31.6.
    EXPECT_EQ(engine_state.fb_monitor_on.load(), 1);
    EXPECT_EQ(engine_state.fb_monitor_channel.load(), 1);
    EXPECT_DOUBLE_EQ(engine_state.fb_monitor_gain.load(), 31.6);
    // Reopened it shows the choice; the title-bar close keeps it.
    run([] { return testdialogs::run_fb_monitor(nullptr); },
        [](ui::Dialog& d) {
            EXPECT_TRUE(d.is_checked(ids::fb_monitor::kChannels[1]));
            EXPECT_EQ(d.cur_sel(ids::fb_monitor::kGain), 3);
            t::click(d, ids::fb_monitor::kChannels[1]);
            EXPECT_FALSE(d.is_item_enabled(ids::fb_monitor::kGain));
        },
        kCloseBox);
    // The box was cleared before the title-bar close, but without Exit that changes nothing in the
    // engine.
    EXPECT_EQ(engine_state.fb_monitor_on.load(), 1);
    // Clearing the only channel and Exit switches the monitor off.
    run([] { return testdialogs::run_fb_monitor(nullptr); },
        [](ui::Dialog& d) { t::click(d, ids::fb_monitor::kChannels[1]); }, ids::fb_monitor::kExit);
    EXPECT_EQ(engine_state.fb_monitor_on.load(), 0);
    // An external amplifier keeps every control grey.
    g_settings.ext_amplifier = 1;
    run([] { return testdialogs::run_fb_monitor(nullptr); },
        [](ui::Dialog& d) {
            EXPECT_FALSE(d.is_item_enabled(ids::fb_monitor::kChannels[0]));
            EXPECT_FALSE(d.is_item_enabled(ids::fb_monitor::kGain));
        },
        ids::fb_monitor::kExit);
    EXPECT_EQ(engine_state.fb_monitor_on.load(), 0);
    // The settings are global, so the flag is put back before the test ends.
    g_settings.ext_amplifier = 0;
}

TEST_F(ModalTest, EditMonitorSwitchesAtOnceAndTakesItsGainOnExit) {
    reset_fb_monitor();
    g_graph.view.selected_group = 2;  // channel C selected in the graph
    run([] { return testdialogs::run_fb_monitor2(nullptr); },
        [](ui::Dialog& d) {
            t::click(d, ids::fb_monitor2::kOn);
            // Checked while the dialog is still open: this switch acts at the click, whereas the
            // Reference mode's dialog waits for Exit.
            EXPECT_EQ(engine_state.fb_monitor_on.load(), 1);
            t::select(d, ids::fb_monitor2::kGain, 4);
        },
        kCloseBox);
    // Closed without Exit: the gain chosen is dropped.
    EXPECT_EQ(engine_state.fb_monitor_on.load(), 1);
    // Neither the gain nor the channel has been taken over yet; both come with Exit.
    EXPECT_DOUBLE_EQ(engine_state.fb_monitor_gain.load(), 1.0);
    EXPECT_EQ(engine_state.fb_monitor_channel.load(), 0);
    run([] { return testdialogs::run_fb_monitor2(nullptr); },
        [](ui::Dialog& d) { t::select(d, ids::fb_monitor2::kGain, 4); }, ids::fb_monitor2::kExit);
    // Now entry 4 arrives as a gain of 100, and the channel follows the group selected in the
    // graph, 2 for channel C.
    EXPECT_DOUBLE_EQ(engine_state.fb_monitor_gain.load(), 100.0);
    EXPECT_EQ(engine_state.fb_monitor_channel.load(), 2);
    // While the test tone plays the switch is grey.
    g_graph.view.tone_on = 1;
    run([] { return testdialogs::run_fb_monitor2(nullptr); },
        [](ui::Dialog& d) { EXPECT_FALSE(d.is_item_enabled(ids::fb_monitor2::kOn)); },
        ids::fb_monitor2::kExit);
    // The engine state would otherwise carry the monitor's settings past this test.
    reset_fb_monitor();
}

TEST(FbMonitorGain, ListIndexAndGainMatch) {
    // A round trip over the six list entries. If two entries shared a gain, or the search for a
    // gain ended at a neighbour, one index would not come back.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(fb_monitor_index_of(fb_monitor_gain_of(k)), k);
}

// --- sensitivity averages -------------------------------------------------------

class SenAveDialog : public ModalTest {
  protected:
    void SetUp() override {
        ModalTest::SetUp();
        auto& s = g_typedb.loaded.setup;
        // The gain must agree with the 10 that level() and the limit test pass to the conversion.
        s.channel_gain[0][0] = 10;
        // Channel A's curve: code 2000 + point.
        for (int i = 0; i < kPoints; ++i)
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(2000 + i);
        // Row 1 is both tested and a member of average 1, while row 2 is only a member, so one
        // setup shows both kinds of row. The frequencies are those of points 50 and 100, so each
        // level is known exactly.
        s.sen_select[0][0][0] = 1;
        s.sen_freq[0][0][0] = engine_state.point_frequencies[0][50];
        s.sen_upper[0][0][0] = 10;
        s.sen_lower[0][0][0] = -10;
        s.ave_include[0][0][0] = s.ave_include[0][0][1] = 1;
        s.sen_freq[0][0][1] = engine_state.point_frequencies[0][100];
        // Place 5 of the limit arrays is average 1, after the five rows.
        s.sen_upper[0][0][5] = 5;
        s.sen_lower[0][0][5] = -5;
    }
    // The display value of the code SetUp stored at this point, worked out with the conversion the
    // dialog itself uses.
    static double level(int point) {
        return raw_to_display_value(g_typedb.loaded, 0, static_cast<short>(2000 + point), 0, 10);
    }
    // The closing blank stays here: readouts are compared with it, while texts of edit fields go
    // through trimmed first.
    static std::string shown(double v) { return format_value("%7.2f dB ", v); }
    int sen(const std::function<void(ui::Dialog&)>& steps, int end) {
        return run([] { return testdialogs::run_sen_ave(nullptr); }, steps, end);
    }
};

TEST_F(SenAveDialog, ReadoutsFollowTheLastCurve) {
    sen(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.item_text(ids::sen_ave::kValue[0]), shown(level(50)));
            // Both rows feed average 1, so it shows the plain mean of their two dB values. Average
            // 2 has no member and stays empty.
            EXPECT_EQ(d.item_text(ids::sen_ave::kAveValue[0]), shown((level(50) + level(100)) / 2));
            EXPECT_EQ(d.item_text(ids::sen_ave::kAveValue[1]), "");
            EXPECT_TRUE(d.is_item_enabled(ids::sen_ave::kUpper[5]));
            EXPECT_FALSE(d.is_item_enabled(ids::sen_ave::kUpper[6]));
            EXPECT_FALSE(d.is_item_enabled(ids::sen_ave::kUpper[1]));  // row 2 is not selected
            // Between two points: the nearer, the higher one at the middle.
            const double f60 = engine_state.point_frequencies[0][60],
                         f61 = engine_state.point_frequencies[0][61];
            for (auto [typed, point] :
                 {std::pair{f60 + (f61 - f60) * 0.4, 60}, std::pair{f60 + (f61 - f60) * 0.5, 61}}) {
                // The focus goes to the OK button without a click on it, so the frequency is taken
                // while the dialog stays open.
                enter(d, ids::sen_ave::kFreq[0], format_value("%.3f", typed), ids::sen_ave::kOk);
                EXPECT_EQ(d.item_text(ids::sen_ave::kValue[0]), shown(level(point))) << typed;
            }
            // Outside the sweep: the previous frequency comes back.
            enter(d, ids::sen_ave::kFreq[0], "25000", ids::sen_ave::kOk);
            // What comes back is the last frequency taken, the middle of points 60 and 61 typed
            // just before, not the one from the setup.
            EXPECT_EQ(d.item_text(ids::sen_ave::kFreq[0]),
                      trimmed(format_value("%-7.1f", f60 + (f61 - f60) * 0.5)));
            // Average 2 gets a member: its limits open.
            t::click(d, ids::sen_ave::kAve2[0]);
            // Row 1 is the only member, so the average equals its level, which by now is read at
            // point 61.
            EXPECT_EQ(d.item_text(ids::sen_ave::kAveValue[1]), shown(level(61)));
            EXPECT_TRUE(d.is_item_enabled(ids::sen_ave::kUpper[6]));
        },
        ids::sen_ave::kCancel);
    // Cancel drops both changes, the moved frequency and the new membership. Place 5 of
    // ave_include is row 1's flag for average 2.
    EXPECT_EQ(g_typedb.loaded.setup.sen_freq[0][0][0], engine_state.point_frequencies[0][50]);
    EXPECT_EQ(g_typedb.loaded.setup.ave_include[0][0][5], 0);
}

TEST_F(SenAveDialog, LimitsAreClampedAndNeverCross) {
    // The ends of the scale, from the highest and lowest raw code, as the dialog clamps to them.
    const double top = raw_to_display_value(g_typedb.loaded, 0, 4095, 0, 10);
    const double bottom = raw_to_display_value(g_typedb.loaded, 0, 0, 0, 10);
    sen(
        [&](ui::Dialog& d) {
            // The cases build on one another. 999 puts the upper limit at the top of the scale,
            // -60 is refused since the lower limit is then -50, and -20 is taken. The last case
            // fails because the lower limit would equal the upper one. A text that is taken stays
            // as typed, -50, while a refused one is replaced by the formatted value, -50.00.
            struct Case {
                int field;
                std::string typed, shown;
            } cases[] = {
                {ids::sen_ave::kUpper[0], "999", trimmed(format_value("%-7.2f", top))},
                {ids::sen_ave::kLower[0], "-999", trimmed(format_value("%-7.2f", bottom))},
                {ids::sen_ave::kLower[0], "-50", "-50"},  // kept as typed
                // An upper limit below its lower one, a lower one at its
                // upper one: the previous value comes back.
                {ids::sen_ave::kUpper[0], "-60", trimmed(format_value("%-7.2f", top))},
                {ids::sen_ave::kUpper[0], "-20", "-20"},
                {ids::sen_ave::kLower[0], "-20", "-50.00"},
            };
            for (const Case& c : cases) {
                enter(d, c.field, c.typed, ids::sen_ave::kOk);
                EXPECT_EQ(d.item_text(c.field), c.shown) << c.typed;
            }
            // A '-' anywhere once: 1-2 passes the keystroke check.
            t::type(d, ids::sen_ave::kLower[5], "1-2");
            EXPECT_EQ(d.item_text(ids::sen_ave::kLower[5]), "1-2");
            // Overwrites the 1-2 before the field is left; -30 is the value expected in the setup
            // below.
            enter(d, ids::sen_ave::kLower[5], "-30", ids::sen_ave::kOk);
            t::type(d, ids::sen_ave::kFreq[2], "9");
            EXPECT_EQ(d.item_text(ids::sen_ave::kFreq[2]), "");  // row 3 is not in use
            t::type(d, ids::sen_ave::kUpper[6], "1..2");
            EXPECT_EQ(d.item_text(ids::sen_ave::kUpper[6]), "");  // nor is Average 2
            // A character that breaks the rule vanishes and the ones before it stay: the second
            // point, the second minus sign, and whatever follows the seventh character.
            for (auto [typed, kept] : {std::pair{"1..2", "1.2"}, std::pair{"1--", "1-"},
                                       std::pair{"123456789", "1234567"}}) {
                t::type(d, ids::sen_ave::kFreq[1], typed);
                EXPECT_EQ(d.item_text(ids::sen_ave::kFreq[1]), kept) << typed;
            }
            // Replaces the last trial text, so that a usable frequency stands in the field when OK
            // takes the focus.
            t::type(d, ids::sen_ave::kFreq[1], "640");
        },
        ids::sen_ave::kOk);
    const auto& s = g_typedb.loaded.setup;
    EXPECT_DOUBLE_EQ(s.sen_upper[0][0][0], -20);
    EXPECT_DOUBLE_EQ(s.sen_lower[0][0][0], -50);
    EXPECT_DOUBLE_EQ(s.sen_lower[0][0][5], -30);
    // Row 1 is selected, its frequency lies in the sweep and -20 and -50 both lie on the scale, so
    // its test is active.
    EXPECT_EQ(s.sen_ok[0][0][0], 1);
    EXPECT_EQ(s.sen_ok[0][0][1], 0);  // not selected
    EXPECT_EQ(s.sen_ok[0][0][5], 0);  // its upper limit 5 lies above the scale
    EXPECT_EQ(s.sen_ok[0][0][6], 0);  // no member
}

TEST_F(SenAveDialog, ResetThenCancelKeepsTheSetupAndOkFlagsRowsOutsideTheSweep) {
    const TypeSetup before = g_typedb.loaded.setup;
    sen(
        [](ui::Dialog& d) {
            t::click(d, ids::sen_ave::kReset);
            EXPECT_FALSE(d.is_checked(ids::sen_ave::kSelect[0]));
            EXPECT_FALSE(d.is_item_enabled(ids::sen_ave::kFreq[0]));
            // Reset cleared all the flags, so average 1 has lost its members, and with them its
            // readout and its limit fields.
            EXPECT_EQ(d.item_text(ids::sen_ave::kAveValue[0]), "");
            EXPECT_FALSE(d.is_item_enabled(ids::sen_ave::kUpper[5]));
        },
        ids::sen_ave::kCancel);
    // Compared byte by byte, so a change to any field of the setup would show, not only to those
    // this dialog edits.
    EXPECT_EQ(std::memcmp(&before, &g_typedb.loaded.setup, sizeof before), 0);
    // The sweep narrowed below row 1's frequency: no level, no average, off.
    g_typedb.loaded.setup.END_FREQ[0] = 100;
    sen([](ui::Dialog& d) { EXPECT_FALSE(d.is_item_enabled(ids::sen_ave::kValue[1])); },
        ids::sen_ave::kOk);
    // ok works the flags out anew from the narrowed sweep: row 1's frequency now lies outside it,
    // and average 1 has no member left that counts.
    EXPECT_EQ(g_typedb.loaded.setup.sen_ok[0][0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.sen_ok[0][0][5], 0);
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.sen_upper[0][0][0], 10);  // kept, just not active
}

// --- slope ---------------------------------------------------------------------

class SlopeDialog : public ModalTest {
  protected:
    void SetUp() override {
        ModalTest::SetUp();
        for (int i = 0; i < kPoints; ++i)
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(2000 + 2 * i);
        auto& s = g_typedb.loaded.setup;
        // Both ends lie outside what the dialog accepts, so that opening it must replace them, by
        // 5 and 20000. Unit 1 is per point.
        s.SLP_START[0][0] = 3;
        s.SLP_END[0][0] = 40000;
        s.SLP_HZPTS[0][0] = 1;
        s.SLP_UPPER[0][0] = 1;
        s.SLP_LOWER[0][0] = -1;
        // With any value but 50000 the highest end allowed is 30000, which makes the stored 40000
        // too high.
        engine_state.max_frequency = 30000;
    }
    int slope(const std::function<void(ui::Dialog&)>& steps, int end) {
        return run([] { return testdialogs::run_slope_test(nullptr); }, steps, end);
    }
};

TEST_F(SlopeDialog, DefaultsOnOpeningReachTheSetupOnlyByOk) {
    slope(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.item_text(ids::slope_test::kStart), "");  // 5 Hz lies below the sweep
            // With the start below the sweep, open fills in the limits only; the slope stays empty
            // and no unit box is checked.
            EXPECT_TRUE(d.item_text(ids::slope_test::kValue).empty());
            EXPECT_FALSE(d.is_checked(ids::slope_test::kPerPoint));
        },
        ui::IDCANCEL);
    // The 5 that replaced it existed in the dialog's copy alone.
    EXPECT_EQ(g_typedb.loaded.setup.SLP_START[0][0], 3);
    // With the sweep starting at 5 Hz the replaced span fits inside it, so this time the dialog
    // fills in all its fields.
    g_typedb.loaded.setup.START_FREQ[0] = 5;
    slope(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.item_text(ids::slope_test::kStart), "5");
            EXPECT_EQ(d.item_text(ids::slope_test::kEnd), "20000");
            EXPECT_TRUE(d.is_checked(ids::slope_test::kPerPoint));
            EXPECT_EQ(d.item_text(ids::slope_test::kUnitLabel), "dB/Point");
            EXPECT_FALSE(d.item_text(ids::slope_test::kValue).empty());
            t::click(d, ids::slope_test::kSpan);
            // The whole change across the span has no divisor, so the unit goes from the label
            // though per point stays chosen.
            EXPECT_EQ(d.item_text(ids::slope_test::kUnitLabel), "dB");
            t::click(d, ids::slope_test::kPerKhz);
            // 20000 - 5 = 19995, padded to six places by the format, which gives the two blanks
            // before Hz.
            EXPECT_EQ(d.item_text(ids::slope_test::kSpanHz), "19995  Hz");
            // Only the span field of the chosen unit has a number; the others hold a single blank.
            EXPECT_EQ(d.item_text(ids::slope_test::kSpanPoints), " ");
            // The span runs upwards; typed decimals are truncated on OK.
            enter(d, ids::slope_test::kStart, "25000", ids::slope_test::kUpper);
            EXPECT_EQ(d.item_text(ids::slope_test::kStart), "5.00000");  // "%-7f", 7 characters
            // 3 Hz lies below the start, so the old end returns, written as 20000.000000 and cut
            // to seven characters.
            enter(d, ids::slope_test::kEnd, "3", ids::slope_test::kUpper);
            EXPECT_EQ(d.item_text(ids::slope_test::kEnd), "20000.0");
            enter(d, ids::slope_test::kStart, "100.7", ids::slope_test::kUpper);
            // Tests the keystroke check alone: the 1.2 is overwritten before the field is left and
            // never becomes the start.
            t::type(d, ids::slope_test::kStart, "1.2.");
            EXPECT_EQ(d.item_text(ids::slope_test::kStart), "1.2");
            enter(d, ids::slope_test::kStart, "100.7", ids::slope_test::kUpper);
        },
        ui::IDOK);
    // The decimals typed as 100.7 are gone, while the clicks on per kHz and on the span arrive as
    // unit 0 and span 1.
    EXPECT_EQ(g_typedb.loaded.setup.SLP_START[0][0], 100);
    EXPECT_EQ(g_typedb.loaded.setup.SLP_END[0][0], 20000);
    EXPECT_EQ(g_typedb.loaded.setup.SLP_HZPTS[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.SLP_SPAN[0][0], 1);
}

TEST_F(SlopeDialog, LimitsStayApartWithinTheRange) {
    slope(
        [](ui::Dialog& d) {
            // Starts from limits of 1 and -1, with each case relying on those before it. The upper
            // limit goes to 100 first; 100.0001 is then out of range, and once the lower limit is
            // -100 the upper one can no longer take that value.
            struct Case {
                int field;
                const char* typed;
                const char* shown;
            } cases[] = {
                {ids::slope_test::kLower, "1", "-1.0000"},  // equal to the upper
                {ids::slope_test::kUpper, "100", "100.0000"},
                {ids::slope_test::kUpper, "100.0001", "100.0000"},
                {ids::slope_test::kLower, "-100", "-100.000"},  // 8 characters
                {ids::slope_test::kUpper, "-100", "100.0000"},
            };
            for (const Case& c : cases) {
                enter(d, c.field, c.typed, ids::slope_test::kStart);
                EXPECT_EQ(d.item_text(c.field), c.shown) << c.typed;
            }
            // A minus sign is refused after the point, so the text ends at 1. and the rest is
            // dropped.
            t::type(d, ids::slope_test::kUpper, "1.-");
            EXPECT_EQ(d.item_text(ids::slope_test::kUpper), "1.");
            t::click(d, ids::slope_test::kReset);
            EXPECT_EQ(d.item_text(ids::slope_test::kLower), "0.0000");
        },
        ui::IDCANCEL);
    // In the dialog this limit went to 100 and then to 0 by Reset; the setup still has the 1 it
    // was given.
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.SLP_UPPER[0][0], 1);
}

// --- impedance limits ---------------------------------------------------------

TEST_F(ModalTest, ResonanceLimitsInTenthsOfAHertz) {
    // Stored in tenths of a hertz, so 500 opens as 50.0.
    g_typedb.loaded.setup.R_HIGH[0][0] = 500;
    run([] { return testdialogs::run_r_test(nullptr); },
        [](ui::Dialog& d) {
            EXPECT_EQ(d.item_text(ids::r_test::kHigh), "50.0");
            EXPECT_TRUE(d.is_checked(ids::r_test::kMax));
            // These fields judge the value at each keystroke, so the texts are compared without
            // leaving the field. A digit that would break a rule is dropped: for the low limit 10
            // passes, but 100 would not lie below 50.0.
            struct Case {
                int field;
                const char* typed;
                const char* kept;
            } cases[] = {
                {ids::r_test::kLow, "100", "10"},         // 100.0 Hz is not below 50.0 Hz
                {ids::r_test::kHigh, "45.67", "45.67"},   // 456
                {ids::r_test::kHigh, "300001", "30000"},  // a larger value loses its digit
                {ids::r_test::kHigh, "12a", "12"},       {ids::r_test::kHigh, "45.67", "45.67"},
            };
            for (const Case& c : cases) {
                t::type(d, c.field, c.typed);
                EXPECT_EQ(d.item_text(c.field), c.kept) << c.typed;
            }
            // Pasted with a letter inside: characters go until the text passes.
            d.set_item_text(ids::r_test::kHigh, "1a2");
            // Taken off from the end: 1a2 fails, 1a fails, 1 passes.
            EXPECT_EQ(d.item_text(ids::r_test::kHigh), "1");
            t::type(d, ids::r_test::kHigh, "45.67");
            t::type(d, ids::r_test::kLow, "");  // emptied: the value stays
            t::type(d, ids::r_test::kLow, "2");
            // The two mode boxes exclude each other, so choosing one clears the other; the setup
            // then holds mode 1.
            t::click(d, ids::r_test::kMin);
            EXPECT_FALSE(d.is_checked(ids::r_test::kMax));
        },
        ui::IDOK);
    // 45.67 Hz is 456.7 tenths and is cut to 456, not rounded up.
    EXPECT_EQ(g_typedb.loaded.setup.R_HIGH[0][0], 456);
    EXPECT_EQ(g_typedb.loaded.setup.R_LOW[0][0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.R_MODE[0][0], 1);
    // One limit set alone switches the test off.
    run([] { return testdialogs::run_r_test(nullptr); },
        [](ui::Dialog& d) { t::type(d, ids::r_test::kLow, "0"); }, ui::IDOK);
    // Only the low limit was set to 0, yet both are stored as 0.
    EXPECT_EQ(g_typedb.loaded.setup.R_HIGH[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.R_LOW[0][0], 0);
}

TEST_F(ModalTest, LoweredHighLimitBelowTheLowOneIsNotWritten) {
    g_typedb.loaded.setup.QR_HIGH[0][0] = 20;
    g_typedb.loaded.setup.QR_LOW[0][0] = 10;
    BoxScript boxes;
    // Answers the message box that the refused OK brings up, which would otherwise wait for a
    // user.
    boxes.answer(BoxAnswer::Ok);
    run([] { return testdialogs::run_qr_set(nullptr); },
        [](ui::Dialog& d) {
            // 5 lies below the low limit of 10. The field lets it stand, as it may be the start of
            // a longer number; the pair is judged at OK.
            t::type(d, ids::qr_set::kHigh, "5");
            t::click(d, ui::IDOK);
            // The refused OK must leave the dialog running, so that the limits can be put right.
            EXPECT_TRUE(d.is_running_modal());
            t::type(d, ids::qr_set::kHigh, "32000");
            t::type(d, ids::qr_set::kLow, "32000");  // equal: its last 0 goes
            EXPECT_EQ(d.item_text(ids::qr_set::kLow), "3200");
        },
        ui::IDOK);
    // Just one box: the second OK finds 32000 above 3200 and passes without a message.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.QR_HIGH[0][0], 32000);
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.QR_LOW[0][0], 3200);
}

TEST_F(ModalTest, EbpLimitsInExactHundredths) {
    g_typedb.loaded.setup.Q_RE[0][0] = 6.2;
    // A stored mode of 7 has no entry in the list, so the dialog is expected to open on entry 0.
    g_typedb.loaded.setup.EBP_TYPE[0][0] = 7;
    run([] { return testdialogs::run_ebp_test(nullptr); },
        [](ui::Dialog& d) {
            EXPECT_EQ(d.cur_sel(ids::ebp_test::kMode), 0);
            EXPECT_TRUE(d.is_item_enabled(ids::ebp_test::kRe));
            EXPECT_EQ(d.item_string(ids::ebp_test::kMode, 1), "Approximation at Zmin level");
            // Each keystroke is judged by value and by length. 320 passes but 320.5 loses its last
            // digit, the low limit may not reach the 80.29 of the high one, and the resistance
            // field holds seven characters.
            struct Case {
                int field;
                const char* typed;
                const char* kept;
            } cases[] = {
                {ids::ebp_test::kHigh, "320", "320"},
                {ids::ebp_test::kHigh, "320.5", "320."},
                {ids::ebp_test::kHigh, "700", "70"},
                {ids::ebp_test::kHigh, "80.29", "80.29"},
                {ids::ebp_test::kLow, "80.29", "80.2"},
                {ids::ebp_test::kLow, "0.57", "0.57"},
                {ids::ebp_test::kRe, "6000", "600"},
                {ids::ebp_test::kRe, "1.2345678", "1.23456"},
            };
            for (const Case& c : cases) {
                t::type(d, c.field, c.typed);
                EXPECT_EQ(d.item_text(c.field), c.kept) << c.typed;
            }
            // The lowest value is enforced when the field is left, not while typing, since a 0 may
            // begin a number such as 0.57.
            enter(d, ids::ebp_test::kRe, "0", ids::ebp_test::kHigh);
            EXPECT_EQ(d.item_text(ids::ebp_test::kRe), "0.01");
            t::select(d, ids::ebp_test::kMode, 2);
            EXPECT_FALSE(d.is_item_enabled(ids::ebp_test::kRe));
        },
        ui::IDOK);
    EXPECT_EQ(g_typedb.loaded.setup.EBP_HIGH[0][0], 8029);  // no hundredth lost
    EXPECT_EQ(g_typedb.loaded.setup.EBP_LOW[0][0], 57);
    EXPECT_EQ(g_typedb.loaded.setup.EBP_TYPE[0][0], 2);
    // The resistance is stored although the mode chosen afterwards greys its field.
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.Q_RE[0][0], 0.01);
    // In double, 4.35 * 100 comes out just below 435, and a plain cut would store 434. The second
    // case shows that decimals beyond the step are still cut: 45.67 in tenths is 456.
    EXPECT_EQ(decimal_steps("4.35", 5, 100), 435);
    EXPECT_EQ(decimal_steps("45.67", 7, 10), 456);
}

}  // namespace
