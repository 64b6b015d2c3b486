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
        g_app.instrument_serial = 210001;
        copy_from_station("Z950-HW.CFG");
        read_hw_config_file(home);
        saved_links_ = g_settings_links;
        g_range_factor_loads = 0;
        g_settings_links.load_default_range_factors = [] { ++g_range_factor_loads; };
    }
    void TearDown() override {
        g_settings_links = saved_links_;
        SettingsTest::TearDown();
    }
    // The values as the next start reads them.
    void restart() {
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
        EXPECT_TRUE(d.is_checked(IDC_HW_96K));
        EXPECT_EQ(d.item_text(IDC_HW_LATENCY), "   0");
        EXPECT_EQ(d.item_text(IDC_HW_PHASE_DELAY), "209");  // the simulated interface's
        EXPECT_FALSE(d.is_item_enabled(IDC_HW_REJECT_TEXT));
        EXPECT_EQ(d.item_text(IDC_HW_REJECT_TEXT), "REJECTED");
        EXPECT_EQ(d.cur_sel(IDC_HW_EXT_AMP), 0);
        t::key(d, ui::VK_RETURN);  // Enter does nothing
        EXPECT_TRUE(m.is_open());
        t::click(d, IDC_HW_OK);
    });
    EXPECT_FALSE(run_hw_config(home));
    EXPECT_EQ(get("Z950-HW.CFG").rfind("p00 = 0\r\np01 = 0\r\n", 0), 0u);
    restart();
    EXPECT_EQ(std::memcmp(before, g_settings.hw_config, sizeof before), 0);
    EXPECT_EQ(g_range_factor_loads, 1);
}

TEST_F(HwConfigDialog, SampleRateChangeIsReportedOnlyWhenTheRateDiffers) {
    struct Case {
        std::vector<int> clicks;
        bool changed;
        int stored;
    } cases[] = {
        {{IDC_HW_48K, IDC_HW_96K}, false, 0},
        {{IDC_HW_192K, IDC_HW_48K}, true, 1},
        {{IDC_HW_192K}, true, 2},
    };
    for (const Case& c : cases) {
        g_settings.hw_config[15] = 0;
        t::Driver drv;
        drv.next([&c](t::Modal& m) {
            for (int id : c.clicks) t::click(*m.dialog(), id);
            int checked = 0;
            for (int id : {IDC_HW_48K, IDC_HW_96K, IDC_HW_192K})
                checked += m.dialog()->is_checked(id);
            EXPECT_EQ(checked, 1);
            t::click(*m.dialog(), IDC_HW_OK);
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
        t::type(d, IDC_HW_LATENCY, "-5000");
        t::focus(d, IDC_HW_TEST_DELAY);
        EXPECT_EQ(d.item_text(IDC_HW_LATENCY), "-1000");
        t::spin(d, IDC_HW_LATENCY_SPIN, -1);  // cannot go lower
        EXPECT_EQ(d.item_text(IDC_HW_LATENCY), "-1000");
        t::type(d, IDC_HW_LATENCY, "1-2x");  // only a leading minus is taken
        EXPECT_EQ(d.item_text(IDC_HW_LATENCY), "12");
        t::type(d, IDC_HW_LATENCY, "-");
        t::focus(d, IDC_HW_TEST_DELAY);
        EXPECT_EQ(d.item_text(IDC_HW_LATENCY), "   0");

        t::type(d, IDC_HW_TEST_DELAY, "12a345");
        EXPECT_EQ(d.item_text(IDC_HW_TEST_DELAY), "1234");
        t::focus(d, IDC_HW_LATENCY);
        t::spin(d, IDC_HW_TEST_DELAY_SPIN, +1);
        EXPECT_EQ(d.item_text(IDC_HW_TEST_DELAY), "1235");

        t::type(d, IDC_HW_PHASE_DELAY, "750");
        t::focus(d, IDC_HW_LATENCY);
        EXPECT_EQ(d.item_text(IDC_HW_PHASE_DELAY), "750");  // typed beyond the arrows' 500
        t::click(d, IDC_HW_OK);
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
        t::click(d, qr.boxes[3]);
        t::click(d, phase.boxes[2]);
        t::click(d, phase.boxes[1]);
        EXPECT_FALSE(d.is_checked(phase.boxes[2]));
        EXPECT_FALSE(d.is_checked(phase.boxes[0]));

        t::click(d, IDC_HW_REJECT_ON);
        EXPECT_TRUE(d.is_item_enabled(IDC_HW_REJECT_TEXT));
        t::type(d, IDC_HW_REJECT_TEXT, "NOT-OK 2");  // '-' and ' ' go at once
        EXPECT_EQ(d.item_text(IDC_HW_REJECT_TEXT), "NOTOK2");
        t::focus(d, IDC_HW_LATENCY);
        t::click(d, IDC_HW_REJECT_ON);  // off: the fixed word shows, the label stays
        EXPECT_EQ(d.item_text(IDC_HW_REJECT_TEXT), "REJECTED");
        t::type(d, IDC_HW_APPROVE_TEXT, "x");  // disabled while off
        EXPECT_EQ(d.item_text(IDC_HW_APPROVE_TEXT), "APPROVED");

        t::click(d, IDC_HW_CREST);
        t::click(d, IDC_HW_RIGHT_INVERT);
        t::click(d, IDC_HW_PULSE_NEG);
        EXPECT_FALSE(d.is_checked(IDC_HW_PULSE_POS));
        t::click(d, IDC_HW_FLAG_YELLOW);
        EXPECT_FALSE(d.is_checked(IDC_HW_FLAG_RED));
        t::select(d, IDC_HW_EXT_AMP, 2);
        t::click(d, IDC_HW_OK);
    });
    run_hw_config(home);
    // In force at once.
    EXPECT_EQ(g_settings.right_invert, 1);
    EXPECT_EQ(g_settings.ext_amp_mode, 2);
    EXPECT_EQ(g_settings.model_flag, 1);  // " + 3 db " (checked at p39 = 0) unchecked
    restart();
    EXPECT_EQ(g_settings.hw_config[27], 3);  // p43
    EXPECT_EQ(g_settings.hw_config[20], 1);
    EXPECT_EQ(g_settings.reject_text_on, 0);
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
        t::click(*m.dialog(), IDC_HW_48K);
        t::click(*m.dialog(), kOutputGrid[0].boxes[2]);
        t::click(*m.dialog(), IDC_HW_RIGHT_INVERT);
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
