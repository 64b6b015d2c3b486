/*
 * Plays user input into the hardware configuration dialog and checks what reaches g_settings and
 * Z950-HW.CFG. A test queues a script and calls run_hw_config; after Ok it calls restart(), which
 * reads the file back so that the checks see stored values and not just what the dialog left in
 * memory. The link that loads default range factors is replaced by a counter during each test, so
 * g_settings_links is saved before and put back after.
 */
#include <cstring>

#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/gui/hw_config_dialog.h"
#include "settings/hw_config.h"
#include "settings/links.h"
#include "settings_fixture.h"

namespace {

namespace t = ui::testing;

int g_range_factor_loads = 0;

class HwConfigDialog : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // A serial other than 0 has to be set before the read: with 0 the reader leaves the stored
        // file alone.
        g_app.instrument_serial = 210001;
        copy_from_station("Z950-HW.CFG");
        read_hw_config_file(home);
        saved_links_ = g_settings_links;
        g_range_factor_loads = 0;
        // Installed after the read above, so the count starts with what the test itself does.
        g_settings_links.load_default_range_factors = [] { ++g_range_factor_loads; };
    }
    void TearDown() override {
        g_settings_links = saved_links_;
        SettingsTest::TearDown();
    }
    // The values as the next start reads them.
    void restart() {
        // Cleared first, so that a value checked in hw_config must come from the reader and not
        // from the dialog. The other fields of g_settings are not cleared here.
        std::memset(g_settings.hw_config, 0, sizeof g_settings.hw_config);
        read_hw_config_file(home);
    }
    SettingsLinks saved_links_;
};

TEST_F(HwConfigDialog, OkWithoutChangeRewritesTheSameFileAndNeedsNoRestart) {
    std::int32_t before[32];
    std::memcpy(before, g_settings.hw_config, sizeof before);
    put("Z950-HW.CFG", "p00 = 0\n" + get("Z950-HW.CFG"));  // other bytes, same values
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Hw Config Menu ");
        EXPECT_TRUE(d.is_checked(ids::hw_config::kRate96K));
        EXPECT_EQ(d.item_text(ids::hw_config::kLatency), "   0");
        EXPECT_EQ(d.item_text(ids::hw_config::kPhaseDelay), "209");  // the simulated interface's
        EXPECT_FALSE(d.is_item_enabled(ids::hw_config::kRejectText));
        EXPECT_EQ(d.item_text(ids::hw_config::kRejectText), "REJECTED");
        EXPECT_EQ(d.cur_sel(ids::hw_config::kExtAmp), 0);
        t::key(d, ui::VK_RETURN);  // Enter does nothing
        EXPECT_TRUE(m.is_open());
        t::click(d, ids::hw_config::kOk);
    });
    EXPECT_FALSE(run_hw_config(home));
    // rfind with position 0 tests only the beginning. The file put in place began with two p00
    // lines, the first ending in a bare LF; the rewritten one has a single p00, then p01.
    EXPECT_EQ(get("Z950-HW.CFG").rfind("p00 = 0\r\np01 = 0\r\n", 0), 0u);
    restart();
    EXPECT_EQ(std::memcmp(before, g_settings.hw_config, sizeof before), 0);
    // Counted over the Ok and the read after it; a cancelled dialog leaves the count at 0.
    EXPECT_EQ(g_range_factor_loads, 1);
}

TEST_F(HwConfigDialog, SampleRateChangeIsReportedOnlyWhenTheRateDiffers) {
    struct Case {
        std::vector<int> clicks;
        bool changed;
        int stored;
    } cases[] = {
        {{ids::hw_config::kRate48K, ids::hw_config::kRate96K}, false, 0},
        {{ids::hw_config::kRate192K, ids::hw_config::kRate48K}, true, 1},
        {{ids::hw_config::kRate192K}, true, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from 96 kHz, stored as 0, since the case before may have left 1 (48
        // kHz) or 2 (192 kHz). Going to 48 and back to 96 is then no change: the rate at Ok
        // counts, not the clicks.
        g_settings.hw_config[15] = 0;
        t::Driver drv;
        drv.next([&c](t::Modal& m) {
            for (int id : c.clicks) t::click(*m.dialog(), id);
            int checked = 0;
            for (int id :
                 {ids::hw_config::kRate48K, ids::hw_config::kRate96K, ids::hw_config::kRate192K})
                checked += m.dialog()->is_checked(id);
            EXPECT_EQ(checked, 1);
            t::click(*m.dialog(), ids::hw_config::kOk);
        });
        EXPECT_EQ(run_hw_config(home), c.changed);
        restart();
        EXPECT_EQ(g_settings.hw_config[15], c.stored);
    }
}

TEST_F(HwConfigDialog, NumbersAreFilteredLimitedAndKeptAsTyped) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::type(d, ids::hw_config::kLatency, "-5000");
        // Moving the focus ends the entry, and -5000 is then held to the lower limit.
        t::focus(d, ids::hw_config::kTestDelay);
        EXPECT_EQ(d.item_text(ids::hw_config::kLatency), "-1000");
        t::spin(d, ids::hw_config::kLatencySpin, -1);  // cannot go lower
        EXPECT_EQ(d.item_text(ids::hw_config::kLatency), "-1000");
        t::type(d, ids::hw_config::kLatency, "1-2x");  // only a leading minus is taken
        EXPECT_EQ(d.item_text(ids::hw_config::kLatency), "12");
        t::type(d, ids::hw_config::kLatency, "-");
        // A lone minus is no number; leaving the field turns it into 0, shown four wide.
        t::focus(d, ids::hw_config::kTestDelay);
        EXPECT_EQ(d.item_text(ids::hw_config::kLatency), "   0");

        t::type(d, ids::hw_config::kTestDelay, "12a345");
        // The letter is dropped and the field is full at four digits, so the 5 is lost as well.
        EXPECT_EQ(d.item_text(ids::hw_config::kTestDelay), "1234");
        t::focus(d, ids::hw_config::kLatency);
        t::spin(d, ids::hw_config::kTestDelaySpin, +1);
        EXPECT_EQ(d.item_text(ids::hw_config::kTestDelay), "1235");

        t::type(d, ids::hw_config::kPhaseDelay, "750");
        t::focus(d, ids::hw_config::kLatency);
        EXPECT_EQ(d.item_text(ids::hw_config::kPhaseDelay), "750");  // typed beyond the arrows' 500
        t::click(d, ids::hw_config::kOk);
    });
    run_hw_config(home);
    restart();
    EXPECT_EQ(g_settings.latency_correction, 0);
    EXPECT_EQ(g_settings.hw_config[21], 1235);
    EXPECT_EQ(g_settings.phase_delay_base, 750);
}

TEST_F(HwConfigDialog, GridLabelsAndSwitchesReachTheFile) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        const OutputGridRow& qr = kOutputGrid[21];    // QR, p43
        const OutputGridRow& phase = kOutputGrid[9];  // Phase, p20
        // The index of the clicked box is the value stored: box 3 of QR gives p43 = 3, and box 1
        // of Phase, clicked last, gives p20 = 1.
        t::click(d, qr.boxes[3]);
        t::click(d, phase.boxes[2]);
        t::click(d, phase.boxes[1]);
        EXPECT_FALSE(d.is_checked(phase.boxes[2]));
        EXPECT_FALSE(d.is_checked(phase.boxes[0]));

        t::click(d, ids::hw_config::kRejectOn);
        EXPECT_TRUE(d.is_item_enabled(ids::hw_config::kRejectText));
        t::type(d, ids::hw_config::kRejectText, "NOT-OK 2");  // '-' and ' ' go at once
        EXPECT_EQ(d.item_text(ids::hw_config::kRejectText), "NOTOK2");
        t::focus(d, ids::hw_config::kLatency);
        t::click(d, ids::hw_config::kRejectOn);  // off: the fixed word shows, the label stays
        EXPECT_EQ(d.item_text(ids::hw_config::kRejectText), "REJECTED");
        t::type(d, ids::hw_config::kApproveText, "x");  // disabled while off
        EXPECT_EQ(d.item_text(ids::hw_config::kApproveText), "APPROVED");

        t::click(d, ids::hw_config::kCrest);
        t::click(d, ids::hw_config::kRightInvert);
        t::click(d, ids::hw_config::kPulseNeg);
        EXPECT_FALSE(d.is_checked(ids::hw_config::kPulsePos));
        t::click(d, ids::hw_config::kFlagYellow);
        EXPECT_FALSE(d.is_checked(ids::hw_config::kFlagRed));
        t::select(d, ids::hw_config::kExtAmp, 2);
        t::click(d, ids::hw_config::kOk);
    });
    run_hw_config(home);
    // In force at once.
    EXPECT_EQ(g_settings.right_invert, 1);
    EXPECT_EQ(g_settings.ext_amp_mode, 2);
    EXPECT_EQ(g_settings.model_flag, 1);  // " + 3 db " (checked at p39 = 0) unchecked
    restart();
    // Array index and key number are not the same throughout: p20 is entry 20, but p43 is entry
    // 27.
    EXPECT_EQ(g_settings.hw_config[27], 3);  // p43
    EXPECT_EQ(g_settings.hw_config[20], 1);
    EXPECT_EQ(g_settings.reject_text_on, 0);
    // The switch is stored as off, yet the label typed earlier is stored too, not the fixed word
    // the field showed.
    EXPECT_STREQ(g_settings.label_rejected, "NOTOK2");
    EXPECT_EQ(g_settings.hw_config[28], 1);
    EXPECT_EQ(g_settings.hw_config[29], 2);
    EXPECT_EQ(g_settings.output_pulse_negative, 1);
    EXPECT_EQ(g_settings.reject_flag_yellow, 1);
}

TEST_F(HwConfigDialog, CancelStoresNothing) {
    const std::string before = get("Z950-HW.CFG");
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::click(*m.dialog(), ids::hw_config::kRate48K);
        t::click(*m.dialog(), kOutputGrid[0].boxes[2]);
        t::click(*m.dialog(), ids::hw_config::kRightInvert);
        // Escape follows a radio button, a grid box and a switch, so the checks below cover one
        // change of each kind.
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    EXPECT_FALSE(run_hw_config(home));
    EXPECT_EQ(g_settings.hw_config[15], 0);
    EXPECT_EQ(g_settings.hw_config[0], 0);
    EXPECT_EQ(g_settings.right_invert, 0);
    EXPECT_EQ(get("Z950-HW.CFG"), before);
    EXPECT_EQ(g_range_factor_loads, 0);
}

}  // namespace
