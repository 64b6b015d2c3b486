// The Run Mode window on the simulated station with external start: the
// start inputs are polled, each press tests a unit on the instrument, and a
// delete request takes the last one out again. Z950_RUN_MODE_PNG names a
// file to keep the window's picture in.

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <string>

#include "curves/frequencies.h"
#include "curves/links.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/measurement.h"
#include "platform/audio/z950_protocol.h"
#include "platform/sys/files.h"
#include "platform/ui/testing/driver.h"
#include "run/gui/run_mode_window.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_screen_source.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/unit_verdict.h"
#include "station_fixture.h"

namespace {

namespace t = ui::testing;

class RunModeStation : public SimStation {
  protected:
    void SetUp() override {
        open(speaker_station());
        store_results_as_text();
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        g_settings.chain_on = 0;
        set_speaker_type(200);
        for (int p : {16, 30}) std::strcpy(g_settings.global_settings[p], "ON ");
        std::strcpy(g_settings.global_settings[4], "EXT");
        std::strcpy(g_settings.global_settings[17], "ALL");
        engine_state.polarity_failed = 0;
        init_instrument_outputs();
        plan_system_0_sweep();
        engine_state.run_record = UnitRecord{};
        clear_run_statistics();
        run_state.run_system_loaded[0] = 1;
        run_state.reject_repeat_done = run_state.noise_repeat_active = 0;
        ui::Placement at;
        at.normal_position = {0, 0, 960, 720};
        caller.set_placement(at);
        caller.show();
    }
    void TearDown() override {
        close_stat_table();
        run_state.run_system_loaded[0] = 0;
        g_curve_links.point_frequency_table = kZero;
        g_app.main_placement = {};
        SimStation::TearDown();
    }
    // One press of the start inputs `bits`, seen by one poll.
    static void press(RunFrame1& f, unsigned bits) {
        station().set_start_inputs(bits);
        EXPECT_TRUE(t::fire_timer(f, kStartTimer));
        station().set_start_inputs(0);
    }
    static std::string file(const char* p) { return sys::read_all(p).value_or(""); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    static bool bit(int b) { return station().switch_bits()[static_cast<std::size_t>(b)]; }
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};

    ui::Frame caller;
};

TEST_F(RunModeStation, StartInputsTestUnitsAndADeleteRequestTakesTheLastOut) {
    t::Driver drv;
    drv.set_timeout_ms(120000);
    drv.next([&](t::Modal& m) {
        auto& f = *static_cast<RunFrame1*>(m.frame());
        EXPECT_FALSE(f.command_state(ID_RUN_1).enabled);
        press(f, 0);  // nothing pressed: no unit
        EXPECT_EQ(file("C:\\RES\\V7STAT.TXT"), "");

        press(f, 1);
        press(f, 1);
        EXPECT_TRUE(f.has_timer(kStartTimer));
        const std::string txt = file("C:\\RES\\V7STAT.TXT");
        EXPECT_EQ(count(txt, "Type=SPEAKER-12"), 2) << txt;
        EXPECT_EQ(count(txt, "ChA=Ok "), 2);
        EXPECT_FALSE(file("C:\\DATA\\V7M_STAT.DAT").empty());
        EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 2);
        EXPECT_EQ(run_state.run_stats.rejected_count[0][0][0], 0);
        // The result lines of a good unit are off, the measuring line too.
        EXPECT_FALSE(bit(z950::kResultLine1));
        EXPECT_FALSE(bit(z950::kMeasuringLine));

        const QImage img = t::render(*f.view());
        const rundisplay::RunPicture pic = rundisplay::paint_run_tables(
            g_typedb.loaded, rundisplay::run_grid_for_client(img.width(), img.height()),
            current_run_screen_state(g_typedb.loaded));
        const rundisplay::RunCell* banner = pic.find("     APPROVED     ");
        ASSERT_NE(banner, nullptr);
        // The banner is on the window where the picture says it is.
        EXPECT_EQ(img.pixelColor(banner->x + 2, banner->y + 4), QColor(0, 255, 0));
        if (const char* png = std::getenv("Z950_RUN_MODE_PNG")) img.save(png);

        press(f, 4);  // the delete request of the instrument
        ASSERT_EQ(f.run_view()->notes().size(), 1u);
        EXPECT_EQ(f.run_view()->notes()[0].text, kRecordDeletedText);
        EXPECT_EQ(run_state.run_stats.approved_count[0][0][0], 1);
        EXPECT_EQ(count(file("C:\\RES\\V7STAT.TXT"), "USERDELETED "), 1);
        EXPECT_TRUE(f.has_timer(kStartTimer));
        t::key(f, 'E');
    });
    start_run_window(caller, instrument_station(g_typedb.loaded));
    EXPECT_EQ(drv.pending(), 0u);
}

}  // namespace
