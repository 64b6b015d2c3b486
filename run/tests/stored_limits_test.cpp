// Limits and spans stored beyond what the editor lets a user type, taken by
// the table read as they stand and judged as the design judges them: a unit
// gets the verdict the stored values give, never one of a value the read
// made up.

#include <cmath>
#include <cstring>

#include "app/testing/box_script.h"
#include "curves/units.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/evaluate.h"
#include "run/tests/run_fixture.h"
#include "typedb/table_groups.h"
#include "typedb/tests/table_fixture.h"

namespace {

constexpr const char* kName = "EDGES       ";

// A stored type of ten points from 100 Hz to 10 kHz, channel A on the
// logarithmic scale at gain 8, read back through the table readers into a
// setup that held other values.
class StoredLimits : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        make_table_station(dir);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
        set_setup_defaults();
        TypeSetup& t = g_typedb.loaded.setup;
        t.POINT[0] = 10;
        t.START_FREQ[0] = 100;
        t.END_FREQ[0] = 10000;
        t.channel_gain[0][0] = 8;
        for (int i = 0; i < 10; ++i)
            freqs_[0][i] = static_cast<float>(100 * std::pow(10.0, i * 2.0 / 9));
        std::strcpy(g_typedb.loaded.type_name[0], kName);
    }
    void TearDown() override {
        close_ref_tables();
        RunState::TearDown();
    }

    // The setup as it is now, stored and read back over a new type's values.
    static void store_and_read() {
        write_type_tables(kName);
        set_setup_defaults();
        ASSERT_EQ(read_setup_of_type(kName, 0, 0), 0);
        ASSERT_EQ(read_s_ave_record(kName, 0, 0), 0);
    }
    // Channel A's level in dB at gain 8 for a code: the range's top less
    // 80 dB at code 0 (51.2 codes a dB).
    static double level(int code) { return g_range_top_db[8] - (80.0 - code / 51.2); }
    static std::int16_t* channel_a() { return g_typedb.loaded.curves.input_data; }

    sys::TempDir dir;
};

// A lower limit of -200 dB for Sen-1 and Ave-1 and an average test down to
// -150 dB hold every level channel A can show: the unit passes each, and the
// limits stay what the type stores.
TEST_F(StoredLimits, LimitsBelowTheScaleHoldEveryLevel) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.sen_select[0][0][0] = t.sen_ok[0][0][0] = 1;
    t.sen_freq[0][0][0] = 1000;
    t.sen_upper[0][0][0] = 20.0;
    t.sen_lower[0][0][0] = -200.0;
    t.ave_include[0][0][0] = t.sen_ok[0][0][5] = 1;
    t.sen_upper[0][0][5] = 20.0;
    t.sen_lower[0][0][5] = -200.0;
    t.AVE_HIGH[0][0] = 20.0;
    t.AVE_LOW[0][0] = -150.0;
    t.FAVE_START[0][0] = 0;
    t.FAVE_END[0][0] = 600;  // past the last point: the band ends there
    store_and_read();
    EXPECT_EQ(t.sen_lower[0][0][0], -200.0);
    EXPECT_EQ(t.sen_lower[0][0][5], -200.0);
    EXPECT_EQ(t.AVE_LOW[0][0], -150.0);
    EXPECT_EQ(t.FAVE_END[0][0], 600);
    for (int code : {0, 400, 1200}) {
        ASSERT_LT(level(code), 0.0) << "a level below the 0 dB a repair made of the limits";
        std::fill_n(channel_a(), 10, static_cast<std::int16_t>(code));
        EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '0') << code;
        EXPECT_EQ(ave_level_verdict(g_typedb.loaded, 0, 0, 0), '0') << code;
        EXPECT_EQ(band_average_verdict(g_typedb.loaded, 0, 0), '0') << code;
    }
}

// A sensitivity frequency above the sweep is tested at the sweep's last
// point, not at its first.
TEST_F(StoredLimits, ASensitivityFrequencyAboveTheSweepIsTestedAtItsLastPoint) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.sen_select[0][0][0] = t.sen_ok[0][0][0] = 1;
    t.sen_freq[0][0][0] = 60000;
    t.sen_upper[0][0][0] = 200.0;
    t.sen_lower[0][0][0] = std::round(level(2048));
    store_and_read();
    EXPECT_EQ(t.sen_freq[0][0][0], 60000.0);
    std::fill_n(channel_a(), 10, std::int16_t{0});
    channel_a()[9] = 4095;
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '0');
    channel_a()[9] = 0;
    channel_a()[0] = 4095;
    EXPECT_EQ(sen_level_verdict(g_typedb.loaded, 0, 0, 0), '1');
}

// A slope test from 5 Hz to 60 kHz fits the whole sweep up to its last
// point: a curve flat to 1 kHz and rising 10 dB a point above it fails
// limits of +-1 dB/point that its part below 1 kHz would pass.
TEST_F(StoredLimits, ASlopeSpanBeyondTheSweepFitsTheWholeSweep) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = 1;
    struct Case {
        int start, end;
        bool fails;
    } cases[] = {{5, 60000, true}, {0, 60000, true}, {100, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " Hz");
        t.SLP_START[0][0] = c.start;
        t.SLP_END[0][0] = c.end;
        t.SLP_HZPTS[0][0] = 1;
        t.SLP_SPAN[0][0] = 0;
        t.SLP_UPPER[0][0] = 1.0;
        t.SLP_LOWER[0][0] = -1.0;
        store_and_read();
        EXPECT_EQ(t.SLP_START[0][0], c.start);
        EXPECT_EQ(t.SLP_END[0][0], c.end);
        t.group_enabled[0][0] = 1;
        for (int i = 0; i < 10; ++i)
            channel_a()[i] = static_cast<std::int16_t>(i < 5 ? 1000 : 1000 + 512 * (i - 4));
        EXPECT_EQ((compare_limit_curves(g_typedb.loaded, 0, 0) & 0x800) != 0, c.fails);
    }
}

// A slope unit no slope is measured in judges nothing: the unit passes.
TEST_F(StoredLimits, ASlopeUnitOutsideTheThreeMeasuresNoSlope) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = 1;
    t.SLP_START[0][0] = 100;
    t.SLP_END[0][0] = 10000;
    t.SLP_HZPTS[0][0] = 3;
    t.SLP_UPPER[0][0] = 0.5;
    t.SLP_LOWER[0][0] = 0.25;
    store_and_read();
    EXPECT_EQ(t.SLP_HZPTS[0][0], 3);
    t.group_enabled[0][0] = 1;
    for (int i = 0; i < 10; ++i) channel_a()[i] = static_cast<std::int16_t>(1000 + 100 * i);
    EXPECT_EQ(compare_limit_curves(g_typedb.loaded, 0, 0) & 0x800, 0);
}

}  // namespace
