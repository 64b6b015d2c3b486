// Units through the whole loop on a JACK server run asynchronously, as users
// run it, with a client that now and then holds up a period: a measurement
// in which a period was lost is made once more, a unit whose second
// measurement is lost too is neither stored nor judged, and every stored
// unit's curves are the unit's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "curves/links.h"
#include "platform/audio/jack/testing/jack_server.h"
#include "platform/audio/sim/settings.h"
#include "platform/sys/files.h"
#include "run/result_records.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "run/unit_loop.h"
#include "station_fixture.h"

namespace {

constexpr int kPoints = 200;
constexpr int kRate = 96000;

using Curves = std::vector<std::int16_t>;

// Channels A and C of the last measurement.
Curves measured_curves() {
    Curves c;
    for (int g : {GROUP_A, GROUP_C})
        c.insert(c.end(), g_typedb.loaded.curves.input_data + g * 501,
                 g_typedb.loaded.curves.input_data + g * 501 + kPoints);
    return c;
}

// Points more than 0.2 dB (10 codes) apart.
int points_off(const Curves& a, const Curves& b) {
    int off = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) off += std::abs(a[k] - b[k]) > 10;
    return off;
}

class JackRun : public ::testing::Test {
  protected:
    void TearDown() override {
        close_stat_table();
        g_curve_links.point_frequency_table = kZero;
        free_curve_buffers();
        if (jack_open_) {
            close_instrument_audio();
            free_sample_buffers();
        }
    }

    // The type of the station tests at 200 points; units stored as text.
    static void prepare_type() {
        run_state.reset();
        install_quiet_run_links();
        store_results_as_text();
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER-12  ");
        g_settings.chain_on = 0;
        engine_state.polarity_failed = 0;
        set_speaker_type(kPoints);
        g_typedb.loaded.setup.T_ON[0][0] = 1;
        g_typedb.loaded.setup.T_HAR[0][0] = 3;
        plan_system_0_sweep();
        engine_state.run_record = UnitRecord{};
    }

    static UnitOutcome unit(const UnitLoopStation& st) {
        run_state.reject_repeat_done = run_state.noise_repeat_active = 0;
        return run_production_loop(g_typedb.loaded, engine_state.run_record, st);
    }

    // The unit measured on the in-process simulator.
    static Curves in_process() {
        sys::TempDir dir;
        dir.make_station();
        reset_all_state();
        install_quiet_run_links();
        set_setup_start_values();
        EXPECT_TRUE(open_sim_engine(dir, speaker_station()));
        alloc_curve_buffers();
        prepare_type();
        unit(instrument_station(g_typedb.loaded));
        Curves c = measured_curves();
        close_stat_table();
        free_curve_buffers();
        close_sim_engine();
        return c;
    }

    void open_jack() {
        reset_all_state();
        install_quiet_run_links();
        set_setup_start_values();
        engine_at_rest();
        ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0)
            << engine_state.asio_host.driver_info.error_message.data();
        ASSERT_EQ(allocate_sample_buffers(), 0);
        jack_open_ = true;
        alloc_curve_buffers();
        prepare_type();
    }

    static std::size_t stored_units() {
        const std::string text = sys::read_all("C:\\RES\\V7STAT.TXT").value_or("");
        std::size_t n = 0;
        for (auto at = text.find("Type=SPEAKER-12"); at != std::string::npos;
             at = text.find("Type=SPEAKER-12", at + 1))
            ++n;
        return n;
    }

    bool jack_open_ = false;
    static inline const float kZero[SYSTEM_COUNT][MAX_POINTS] = {};
};

// Unit 0 as it comes, unit 1 with a period lost in its first measurement,
// unit 2 in both.
TEST_F(JackRun, NoUnitIsJudgedOrStoredFromALostPeriod) {
    const Curves reference = in_process();
    ASSERT_EQ(reference.size(), 2u * kPoints);
    // A long period: the server seldom loses one by itself meanwhile.
    jacktest::Server server(kRate, 1024, jacktest::Mode::async);
    Z950_NEED_SERVER(server);
    jacktest::StationClient sim(server, audio::sim::format_settings(speaker_station()));
    ASSERT_TRUE(sim.up());
    jacktest::StationDir station(server, jacktest::station_ports(server));
    jacktest::Staller staller(server);
    ASSERT_TRUE(staller.up());
    BoxScript boxes;
    open_jack();

    int stalls_due = 0;
    std::vector<int> failed;  // each measurement's measurement_failed
    int damaged_taken = 0;
    UnitLoopStation st = instrument_station(g_typedb.loaded);
    const auto measure = st.measure_and_evaluate;
    st.measure_and_evaluate = [&](UnitRecord& rec, int s, int k) {
        if (stalls_due > 0) {
            --stalls_due;
            // Halfway through the capture of the sweep; the stream is stopped
            // between transfers, so the position starts afresh.
            engine_state.ring[0].position.store(0);
            staller.stall_when([] { return engine_state.ring[0].position.load() > kRate / 4; }, 40);
        }
        measure(rec, s, k);
        staller.settle();
        failed.push_back(engine_state.measurement_failed);
        if (engine_state.measurement_failed == 0 && points_off(reference, measured_curves()) > 4)
            ++damaged_taken;
    };

    std::size_t stored = 0;
    int not_judged = 0;
    for (int u = 0; u < 3; ++u) {
        SCOPED_TRACE(u);
        stalls_due = u;
        const int stalled = staller.stalled();
        failed.clear();
        const UnitOutcome out = unit(st);
        ASSERT_FALSE(failed.empty());
        EXPECT_EQ(staller.stalled() - stalled, u);
        for (int i = 0; i < u; ++i) EXPECT_EQ(failed[i], kMeasurementDisturbed) << "forced " << i;
        for (int f : failed) EXPECT_NE(f, 1);
        // At most one repeat, and only after a lost period.
        EXPECT_EQ(out.measurements, static_cast<int>(failed.size()));
        EXPECT_EQ(out.measurements, failed[0] == kMeasurementDisturbed ? 2 : 1);
        const bool whole = failed.back() == 0;
        EXPECT_EQ(out.measured, whole);
        stored += whole ? 1 : 0;
        not_judged += whole ? 0 : 1;
        EXPECT_EQ(stored_units(), stored) << "a record from a lost period, or a whole one missing";
        EXPECT_EQ(engine_state.link_broken.load(), 0);
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    }
    EXPECT_EQ(damaged_taken, 0) << "damaged curves taken as the unit's";
    EXPECT_GE(not_judged, 1);
    ASSERT_EQ(boxes.shown().size(), static_cast<std::size_t>(not_judged));
    for (const auto& b : boxes.shown())
        EXPECT_EQ(b.text,
                  "-meas 2, ERROR the audio driver lost a buffer in the measurement, the unit is "
                  "not judged !!!");
}

}  // namespace
