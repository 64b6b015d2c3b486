// The Pulse window's rules: the time label, the pulse grid it works on, the
// marks and their refusals, the cursor's wrap, and the polarity judged
// again after every mark change, also on units measured on the simulated
// station.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "modes/modes_state.h"
#include "modes/pulse_window.h"
#include "modes/reference.h"
#include "run/links.h"
#include "run/tests/station_fixture.h"
#include "typedb/tests/fixture.h"

namespace {

auto& pm = modes_state.pulse_mode;
auto& t = g_typedb.loaded.setup;

class PulseWindow : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
        t.POINT[0] = 200;
        t.PULS_ON[0][0] = 1;
        t.PULS_START[0][0] = t.PULS_END[0][0] = -1;
    }
    void TearDown() override { TypeDbState::TearDown(); }
    // The unit's answer on the 250 grid: up then down for the opening edge
    // (down then up when reversed), the other way round for the closing one.
    static void doublet(bool reversed) {
        const std::int16_t up = reversed ? 1000 : 3000, down = reversed ? 3000 : 1000;
        for (int i = 0; i < 500; ++i) g_typedb.loaded.curves.puls_data[i] = 2047;
        for (int i = 25; i < 35; ++i) g_typedb.loaded.curves.puls_data[i] = up;
        for (int i = 40; i < 50; ++i) g_typedb.loaded.curves.puls_data[i] = down;
        for (int i = 165; i < 175; ++i) g_typedb.loaded.curves.puls_data[i] = down;
        for (int i = 180; i < 190; ++i) g_typedb.loaded.curves.puls_data[i] = up;
    }
};

TEST(PulseTimeLabel, TwoDigitFieldsInHundredthsOfAMillisecond) {
    struct Case {
        int freq, points, p;
        const char* label;
    } cases[] = {
        {5, 500, 1, " 0.00 ms"},   {5, 500, 9, " 0.05 ms"},   {5, 500, 100, " 0.60 ms"},
        {5, 500, 499, " 3.00 ms"}, {2, 250, 249, "20.00 ms"}, {2, 250, 150, "12.04 ms"},
        {0, 500, 7, " 1.05 ms"},   {9, 500, 499, "75.00 ms"}, {-1, 250, 0, " 0.00 ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pulse_time_label(c.freq, c.points, c.p), c.label)
            << c.freq << " " << c.points << " " << c.p;
}

TEST_F(PulseWindow, WorksOnThePulseGridAndGivesThePointCountBack) {
    struct Case {
        std::int16_t stored, grid;
    } cases[] = {{200, 250}, {250, 250}, {251, 500}, {500, 500}};
    for (const Case& c : cases) {
        t.POINT[0] = c.stored;
        const std::int16_t saved = open_pulse_window(g_typedb.loaded, 0);
        EXPECT_EQ(t.POINT[0], c.grid) << c.stored;
        close_pulse_window(g_typedb.loaded, saved);
        EXPECT_EQ(t.POINT[0], c.stored);
    }
}

TEST_F(PulseWindow, OpeningPutsTheCursorOnAMarkAboveZero) {
    pm.fast_cursor = 1;
    t.PULS_START[0][0] = 40, t.PULS_END[0][0] = 90;
    open_pulse_window(g_typedb.loaded, 7);
    EXPECT_EQ(pm.cursor, 40);  // the low mark wins
    EXPECT_EQ(pm.fast_cursor, 0);
    EXPECT_EQ(pm.reset_on, 1);

    t.PULS_START[0][0] = 0, t.PULS_END[0][0] = -1;
    open_pulse_window(g_typedb.loaded, 7);
    EXPECT_EQ(pm.cursor, 7);  // a mark at 0 stays set but does not move the cursor
    EXPECT_EQ(pm.reset_on, 1);

    t.PULS_START[0][0] = -1;
    open_pulse_window(g_typedb.loaded, 7);
    EXPECT_EQ(pm.reset_on, 0);
}

TEST_F(PulseWindow, MarksThatWouldCrossOrLeaveTheGridAreRefused) {
    open_pulse_window(g_typedb.loaded, 0);
    pm.cursor = 100;
    ASSERT_TRUE(pulse_high_mark(g_typedb.loaded));
    EXPECT_FALSE(pulse_low_mark(g_typedb.loaded));  // on the high mark
    pm.cursor = 120;
    EXPECT_FALSE(pulse_low_mark(g_typedb.loaded));  // right of it
    pm.cursor = 50;
    ASSERT_TRUE(pulse_low_mark(g_typedb.loaded));
    EXPECT_FALSE(pulse_high_mark(g_typedb.loaded));  // on the low mark
    pm.cursor = 10;
    EXPECT_FALSE(pulse_high_mark(g_typedb.loaded));
    EXPECT_EQ(t.PULS_START[0][0], 50);
    EXPECT_EQ(t.PULS_END[0][0], 100);

    // A point past the 250 grid holds no pulse sample.
    pm.cursor = 250;
    EXPECT_FALSE(pulse_high_mark(g_typedb.loaded));
    EXPECT_EQ(t.PULS_END[0][0], 100);

    pulse_reset_marks(g_typedb.loaded);
    EXPECT_EQ(t.PULS_START[0][0], -1);
    EXPECT_EQ(t.PULS_END[0][0], -1);
    EXPECT_EQ(pm.reset_on, 0);
}

TEST_F(PulseWindow, EveryMarkChangeJudgesThePolarityAgain) {
    open_pulse_window(g_typedb.loaded, 0);
    doublet(true);
    engine_state.polarity_failed = 0;
    pm.cursor = 1;
    pulse_low_mark(g_typedb.loaded);
    pm.cursor = 100;
    pulse_high_mark(g_typedb.loaded);
    EXPECT_EQ(engine_state.polarity_failed, 1);  // a reversed unit fails its window

    doublet(false);
    pulse_reset_marks(g_typedb.loaded);
    pm.cursor = 1;
    pulse_low_mark(g_typedb.loaded);
    pm.cursor = 100;
    pulse_high_mark(g_typedb.loaded);
    EXPECT_EQ(engine_state.polarity_failed, 0);
}

TEST_F(PulseWindow, CursorWrapsAtTheGrid) {
    t.POINT[0] = 300;
    open_pulse_window(g_typedb.loaded, 0);
    struct Case {
        int fast, from, dir, to;
    } cases[] = {{1, 495, +1, 0}, {1, 5, -1, 499}, {0, 499, +1, 0},
                 {0, 0, -1, 499}, {1, 10, -1, 0},  {0, 17, +1, 18}};
    for (const Case& c : cases) {
        pm.fast_cursor = static_cast<std::int16_t>(c.fast);
        pm.cursor = static_cast<std::int16_t>(c.from);
        pulse_cursor_step(g_typedb.loaded, c.dir);
        EXPECT_EQ(pm.cursor, c.to) << c.from << " " << c.dir;
    }
    // A click on no column keeps the cursor.
    pm.cursor = 33;
    EXPECT_FALSE(pulse_cursor_to(g_typedb.loaded, -1));
    EXPECT_FALSE(pulse_cursor_to(g_typedb.loaded, 500));
    EXPECT_EQ(pm.cursor, 33);
}

// --- Units of known polarity measured on the simulated station.

class PulseStation : public SimStation {
  protected:
    void TearDown() override {
        install_quiet_run_links();
        SimStation::TearDown();
    }
    // The unit measured, then its window set anew over the opening edge in
    // the Pulse window; the polarity verdict (1 failed), and again after a
    // high mark past the grid was refused.
    void judged(bool reversed, int& failed, int& after_refusal) {
        open(speaker_station(reversed));
        set_speaker_type(200);
        link_engine_values();
        set_input_range(g_typedb.loaded, -1, 0);
        set_input_range(g_typedb.loaded, 0, 0);
        choose_channel_c_range(g_typedb.loaded, 0);
        set_input_range(g_typedb.loaded, 2, 0);
        send_data_block();
        switch_output_on();
        reference_measure_and_evaluate(g_typedb.loaded);
        ASSERT_EQ(engine_state.measurement_failed, 0);
        reference_measured(g_typedb.loaded);
        const std::int16_t saved = open_pulse_window(g_typedb.loaded, 0);
        pulse_reset_marks(g_typedb.loaded);
        pm.cursor = 1;
        ASSERT_TRUE(pulse_low_mark(g_typedb.loaded));
        pm.cursor = 150;
        ASSERT_TRUE(pulse_high_mark(g_typedb.loaded));
        failed = engine_state.polarity_failed;
        pm.cursor = 250;
        EXPECT_FALSE(pulse_high_mark(g_typedb.loaded));
        after_refusal = engine_state.polarity_failed;
        close_pulse_window(g_typedb.loaded, saved);
    }
};

TEST_F(PulseStation, AReversedUnitFailsTheWindowSetOnItsPulse) {
    int failed = -1, after = -1;
    judged(true, failed, after);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(PulseStation, AUnitTheRightWayRoundPassesIt) {
    int failed = -1, after = -1;
    judged(false, failed, after);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(after, 0);
}

}  // namespace
