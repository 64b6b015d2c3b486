// The spectrum window from the Edit window's "Power Spectrum": what it shows
// and enables with the tone off and on, the tone following the cursor, the
// update timer, and the display put back when it closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "engine/engine_state.h"
#include "graphcmd/tests/fixture.h"
#include "modes/gui/edit_window.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/spectrum_window.h"
#include "modes/modes_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/settings_state.h"

namespace {

namespace t = ui::testing;
auto& gv = g_graph.view;

// Drives two nested modal windows. run() opens the Edit window over the caller, opens the spectrum
// window from it by command, and hands the test's step the inner frame and view. The before and
// after hooks see the Edit view on either side of the spectrum window, which is where a test
// records state and checks that it came back.
class SpectrumWindowTest : public GraphCmdTest {
  protected:
    void SetUp() override {
        GraphCmdTest::SetUp();
        engine_state.fb_monitor_on = 0;
        engine_state.sample_rate = 48000;
        engine_state.slot_start_freq[0] = 1000;
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
    }
    void TearDown() override {
        // g_app outlives the test, so a placement left by these windows would otherwise carry over
        // to the next one.
        g_app.main_placement = {};
        GraphCmdTest::TearDown();
    }

    // The Edit window over the caller, and over it the spectrum window.
    void run(const std::function<void(TstFrameFFT&, TstViewFFT&)>& step) {
        t::Driver drv;
        // The step must be queued before start_tst2_window(), which returns only when the Edit
        // window has closed. The inner step is queued inside this one for the same reason, just
        // ahead of the command that opens its window.
        drv.next([&](t::Modal& edit) {
            auto& f = *static_cast<TstFrame2*>(edit.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            // Runs with the Edit window already laid out, so values recorded here are those the
            // spectrum window has to restore.
            before(*f.edit_view());
            drv.next([&](t::Modal& m) {
                EXPECT_EQ(m.caption(), " FFT - Spectrum");
                EXPECT_FALSE(f.is_visible());
                // The cast is unchecked. It relies on the order of the queued steps: the second
                // modal is the spectrum window, as the caption check above confirms.
                auto& s = *static_cast<TstFrameFFT*>(m.frame());
                s.widget()->resize(800, 600);
                t::process_events();
                s.spectrum_view()->draw_now();
                step(s, *s.spectrum_view());
                // A step may have closed the window itself, for instance with a key.
                if (m.is_open()) m.close();
            });
            // The command returns after the spectrum window has closed, so the lines below it see
            // the Edit window shown again.
            ASSERT_TRUE(f.command(ID_EDIT_POWER_SPECTRUM));
            EXPECT_TRUE(f.is_visible());
            after(*f.edit_view());
            edit.close();
        });
        start_tst2_window(caller);
    }
    std::function<void(TstView2&)> before = [](TstView2&) {};
    std::function<void(TstView2&)> after = [](TstView2&) {};

    static bool enabled(ui::Frame& f, int id) { return f.command_state(id).enabled; }
    ui::Frame caller;
};

TEST_F(SpectrumWindowTest, OpenedWithToneOffWaitsForPowerOnAndPutsTheDisplayBack) {
    // The starting values differ from what the spectrum window shows: pulse 1 against 0, range 7
    // against 0, channel B 0 against 1. With equal values, neither the switch nor the restoration
    // could be seen.
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.display_range[0][0] = 7;
    g_graph.display_select.ch_b = 0;
    DisplaySelect display{};
    std::int16_t curve = 0, mode = 0, panel = 0;
    // Recorded in the hook and not before run(), because the reference is the view as the open
    // Edit window has it.
    before = [&](TstView2&) {
        display = g_graph.display_select;
        curve = gv.selected_curve;
        mode = gv.view_kind;
        panel = gv.single_panel;
    };
    const int print_scheme = g_settings.print_scheme;
    run([&](TstFrameFFT& f, TstViewFFT& v) {
        EXPECT_TRUE(enabled(f, ID_FFT_POWER_ON));
        EXPECT_FALSE(enabled(f, ID_FFT_POWER_OFF));
        EXPECT_FALSE(v.has_timer(kFftTimer));
        // pulse_on() gives the value in effect while the setup field holds the type's own. The
        // window changes only the first, so the loaded type is not altered by looking at its
        // spectrum. shown_range() and display_range are split in the same way.
        EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1) << "the type keeps its own pulse";
        EXPECT_EQ(gv.single_panel, 1);
        EXPECT_EQ(g_graph.display_select.ch_a, 0);
        EXPECT_EQ(g_graph.display_select.ch_b, 1);
        EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.display_range[0][0], 7) << "the type keeps its own scale";
        EXPECT_EQ(gv.selected_curve, 3);
        // Inverting twice has to come back to the scheme saved before the window opened.
        ASSERT_TRUE(f.command(ID_FFT_INVERT));
        ASSERT_TRUE(f.command(ID_FFT_INVERT));
        EXPECT_EQ(g_settings.print_scheme, print_scheme);
        t::key(f, 'E');
    });
    EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);
    EXPECT_EQ(pulse_on(g_typedb.loaded, 0, 0), 1);
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][0], 7);
    // With the window closed, the value in effect is the type's own again.
    EXPECT_EQ(shown_range(g_typedb.loaded, 0, 0), 7);
    EXPECT_EQ(g_graph.display_select.ch_b, display.ch_b);
    EXPECT_EQ(gv.selected_curve, curve);
    EXPECT_EQ(gv.view_kind, mode);
    EXPECT_EQ(gv.single_panel, panel);
}

// A type whose sweep cannot be planned gets a box and no spectrum window;
// the Edit window stays.
TEST_F(SpectrumWindowTest, TypeWhoseSweepCannotBePlannedOpensNoWindow) {
    t::Driver drv;
    // Scripts the message boxes, so the error is recorded and can be checked by kind and text.
    BoxScript boxes;
    drv.next([&](t::Modal& edit) {
        auto& f = *static_cast<TstFrame2*>(edit.frame());
        // Changed only once the Edit window is open, so the refusal comes from the spectrum
        // command and not from opening the Edit window.
        g_typedb.loaded.setup.END_FREQ[0] = 10;
        ASSERT_TRUE(f.command(ID_EDIT_POWER_SPECTRUM));
        EXPECT_TRUE(f.is_visible());
        // Has to be a fatal check, since the lines below index the first box.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_NE(boxes.shown()[0].text.find("stop 10 Hz"), std::string::npos);
        edit.close();
    });
    start_tst2_window(caller);
    // One modal in total: the Edit window was seen and no spectrum window followed it.
    EXPECT_EQ(drv.seen().size(), 1u);
}

TEST_F(SpectrumWindowTest, PowerOnPlaysAtTheCursorAndTheTimerFollowsTheTone) {
    after = [](TstView2& v) {
        // The Edit mode stops the tone when the window has closed.
        EXPECT_EQ(gv.tone_on, 0);
        EXPECT_EQ(v.enables().power_on_on, 1);
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "stop") != calls.end());
    };
    run([&](TstFrameFFT& f, TstViewFFT& v) {
        // The call log is emptied so that a "start" found below can only come from this command.
        calls.clear();
        ASSERT_TRUE(f.command(ID_FFT_POWER_ON));
        EXPECT_EQ(gv.tone_on, 1);
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "start") != calls.end());
        EXPECT_FALSE(enabled(f, ID_FFT_POWER_ON));
        EXPECT_TRUE(enabled(f, ID_FFT_POWER_OFF));
        // 1000 Hz at 48 kHz.
        EXPECT_EQ(v.transform_length, 16384);
        EXPECT_EQ(v.timer_interval(kFftTimer), 600);

        // The tone's frequency is set by hand and the cursor key makes the view take it up. From
        // 1000 to 100 Hz the block grows from 16384 to 65536 samples and the timer from 600 to
        // 2000 ms.
        engine_state.slot_start_freq[0] = 100;
        calls.clear();
        t::key(v, ui::VK_RIGHT);
        // rfind() with position 0 tests for a prefix: the first call after the key must set a
        // tone, whatever its arguments.
        EXPECT_EQ(calls.front().rfind("tone ", 0), 0u);
        EXPECT_EQ(v.transform_length, 65536);
        EXPECT_EQ(v.timer_interval(kFftTimer), 2000);
        EXPECT_TRUE(t::fire_timer(v, kFftTimer));

        ASSERT_TRUE(f.command(ID_FFT_POWER_OFF));
        EXPECT_FALSE(v.has_timer(kFftTimer));
        EXPECT_EQ(engine_state.stream_idle.load(), 1);
        // The tone is left playing on purpose, so that closing the window has something to stop;
        // the after hook checks that it did.
        ASSERT_TRUE(f.command(ID_FFT_POWER_ON));
    });
}

TEST_F(SpectrumWindowTest, FastCursorSwapsItsCommands) {
    run([&](TstFrameFFT& f, TstViewFFT& v) {
        EXPECT_TRUE(enabled(f, ID_FFT_FAST));
        EXPECT_FALSE(enabled(f, ID_FFT_NORMAL));
        // The key and the menu command act on the same flag, and of the two commands only the one
        // that would change it is enabled.
        t::key(v, '0');
        EXPECT_EQ(gv.fast_cursor, 1);
        EXPECT_FALSE(enabled(f, ID_FFT_FAST));
        EXPECT_TRUE(enabled(f, ID_FFT_NORMAL));
        ASSERT_TRUE(f.command(ID_FFT_NORMAL));
        EXPECT_EQ(gv.fast_cursor, 0);
    });
}

}  // namespace
