#include "run/resonance.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "run/run_state.h"
#include "run/tests/run_fixture.h"

namespace {

class Resonance : public RunState {
  protected:
    void SetUp() override {
        RunState::SetUp();
        sweep(0, 301);  // 100 points a decade: f(i) = 20 x 10^(i / 100)
        g_typedb.loaded.setup.group_enabled[0][2] = 1;
    }
    // A peak of `top` at point p falling `slope` codes a point on each side.
    static void peak(int p, int top, int slope, int n = 301) {
        for (int i = 0; i < n; ++i)
            curve(2)[i] = static_cast<std::int16_t>(std::max(0, top - slope * std::abs(i - p)));
    }
    static double f(int i) { return 20 * std::pow(10.0, i / 100.0); }
};

TEST_F(Resonance, ExtremeSearchTakesThePlateauMiddle) {
    g_typedb.loaded.setup.POINT[0] = 100;
    for (int i = 0; i < 100; ++i) curve(2)[i] = 1500;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.res_point, 49);  // up 49, down 50, the tie to the upward scan
    EXPECT_EQ(run_state.zmin_point, 49);

    // Steep flanks and three equal points on top.
    for (int i = 0; i < 100; ++i)
        curve(2)[i] = static_cast<std::int16_t>(3000 - 40 * std::abs(i - 41));
    curve(2)[40] = curve(2)[42] = 3000;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.res_point, 41);
    EXPECT_EQ(run_state.res_level, 3000);
}

TEST_F(Resonance, WindowEdgesJudgeAsDesigned) {
    peak(60, 3000, 40);
    g_typedb.loaded.setup.RES_START[0][0] = 20;
    struct Case {
        int end;
        std::int16_t verdict;
    };
    // A peak at RES_END or beyond fails; strictly inside passes.
    for (Case c : {Case{61, 0}, Case{60, 1}, Case{50, 1}}) {
        g_typedb.loaded.setup.RES_END[0][0] = static_cast<std::int16_t>(c.end);
        EXPECT_EQ(measure_resonance_verdict(g_typedb.loaded, 0, 0), c.verdict) << "end " << c.end;
    }
    g_typedb.loaded.setup.RES_START[0][0] = 60;
    g_typedb.loaded.setup.RES_END[0][0] = 90;
    EXPECT_EQ(measure_resonance_verdict(g_typedb.loaded, 0, 0), 1);  // on RES_START
    g_typedb.loaded.setup.RES_START[0][0] = -1;
    EXPECT_EQ(measure_resonance_verdict(g_typedb.loaded, 0, 0), 0);  // test off

    // R2: a maximum on R_END passes, a minimum there fails.
    g_typedb.loaded.setup.R_START[0][0] = 30;
    g_typedb.loaded.setup.R_END[0][0] = 60;
    g_typedb.loaded.setup.R_MODE[0][0] = 0;
    EXPECT_EQ(find_resonance(g_typedb.loaded, 0, 0), 0);
    EXPECT_EQ(run_state.r2_point, 60);
    for (int i = 0; i < 301; ++i) curve(2)[i] = static_cast<std::int16_t>(4000 - curve(2)[i]);
    g_typedb.loaded.setup.R_MODE[0][0] = 1;
    EXPECT_EQ(find_resonance(g_typedb.loaded, 0, 0), 1);
    EXPECT_EQ(run_state.r2_point, 60);
    g_typedb.loaded.setup.R_END[0][0] = 0;  // window off
    EXPECT_EQ(find_resonance(g_typedb.loaded, 0, 0), 0);
}

// The minimum is the last point at the lowest level, moved down by half the
// count of every later point at that level, whether the points stand in a
// row or apart: Q and EBP then start from the level at the moved point.
TEST_F(Resonance, MinimumTiesCountEveryLaterEqualPoint) {
    struct Case {
        const char* what;
        std::vector<int> lowest;  // the points at level 100; the others at 2000
        int valley_point = -1;    // a point at 101 among them
        int point;
        int level;
    } cases[] = {
        {"single", {12}, -1, 12, 100},
        {"a run of three: its middle", {4, 5, 6}, -1, 5, 100},
        {"a run of four: below its middle", {4, 5, 6, 7}, -1, 5, 100},
        {"two apart: one point below the later", {5, 12}, -1, 11, 2000},
        {"a valley with a point above", {8, 9, 11}, 10, 10, 101},
        {"three apart", {2, 9, 16}, -1, 15, 2000},
    };
    g_typedb.loaded.setup.POINT[0] = 20;
    for (const Case& c : cases) {
        for (int i = 0; i < 20; ++i) curve(2)[i] = 2000;
        for (int p : c.lowest) curve(2)[p] = 100;
        if (c.valley_point >= 0) curve(2)[c.valley_point] = 101;
        measure_resonance_verdict(g_typedb.loaded, 0, 0);
        EXPECT_EQ(run_state.zmin_point, c.point) << c.what;
        EXPECT_EQ(run_state.zmin_level, c.level) << c.what;
    }
}

TEST_F(Resonance, BandwidthQOnTheDbrScale) {
    peak(50, 2000, 50);  // 3 dB level 1754 falls between points 54/55 and 45/46
    for (int type : {0, 7}) {
        g_typedb.loaded.setup.Q_TYPE[0][0] = static_cast<std::int16_t>(type);
        measure_resonance_verdict(g_typedb.loaded, 0, 0);
        EXPECT_EQ(run_state.res_point, 50);
        const double f2 = f(54) + (f(55) - f(54)) * 0.92, f1 = f(46) + (f(45) - f(46)) * 0.92;
        EXPECT_NEAR(compute_bandwidth_q(g_typedb.loaded, 0), f(50) / (f2 - f1), 1e-9);
        EXPECT_EQ(run_state.q_x100, 440) << type;
        EXPECT_EQ(run_state.q_bw_x100, 440);
    }
    // No crossing above the peak: Q 0 whatever the method.
    for (int i = 50; i < 301; ++i) curve(2)[i] = 2000;
    g_typedb.loaded.setup.Q_TYPE[0][0] = 1;
    g_typedb.loaded.setup.Q_RE[0][0] = 6.0;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.q_x100, 0);
    EXPECT_EQ(run_state.q_bw_x100, 0);
}

TEST_F(Resonance, QFromReAndHundredthsThatDoNotWrap) {
    // About 40 dBR (100 ohm) at the peak; Re 4 ohm: r0 about 25, the level
    // 4 sqrt(r0), about 20 ohm or 26 dBR.
    peak(150, 3277, 300);
    g_typedb.loaded.setup.Q_TYPE[0][0] = 1;
    g_typedb.loaded.setup.Q_RE[0][0] = 4.0;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    const double r0 = std::pow(10.0, 3277 / 81.92 / 20) / 4;
    const double level = 20 * std::log10(4 * std::sqrt(r0)) * 81.92;
    // Points 147..153 lie at or above it.
    const double fh = (2377 - level) / 300, fl = fh;
    const double f2 = f(153) + (f(154) - f(153)) * fh, f1 = f(147) + (f(146) - f(147)) * fl;
    const double qms = f(150) * std::sqrt(r0) / (f2 - f1);
    EXPECT_NEAR(compute_q_from_re(g_typedb.loaded, 0, 4.0, 0, 0), qms, 1e-6);
    EXPECT_NEAR(compute_q_from_re(g_typedb.loaded, 0, 4.0, 1, 0), qms / r0, 1e-6);
    EXPECT_EQ(run_state.q_x100, static_cast<int>(100 * qms));

    // A very sharp peak: Q above 327.67 is held at the top.
    g_typedb.loaded.setup.POINT[0] = 500;
    g_typedb.loaded.setup.END_FREQ[0] = 21;
    peak(250, 3277, 1500, 500);
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    EXPECT_EQ(run_state.q_x100, 32767);
}

TEST_F(Resonance, OhmScaleUsesTheImpedanceItself) {
    g_typedb.loaded.setup.lin_log[0][2] = 1;  // 50 ohm x v / 4096
    peak(100, 1638, 30);                      // 19.995 ohm
    g_typedb.loaded.setup.QR_HIGH[0][0] = 19.9;
    g_typedb.loaded.setup.QR_LOW[0][0] = 5;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    EXPECT_NEAR(impedance_ohm(g_typedb.loaded, run_state.res_level, 0), 1638 * 50.0 / 4096, 1e-12);
    EXPECT_EQ(qr_failed(g_typedb.loaded, 0, 0), 1);
    g_typedb.loaded.setup.QR_HIGH[0][0] = 20.1;
    EXPECT_EQ(qr_failed(g_typedb.loaded, 0, 0), 0);
    g_typedb.loaded.setup.QR_LOW[0][0] = 0;  // a zero limit switches the test off
    g_typedb.loaded.setup.QR_HIGH[0][0] = 1;
    EXPECT_EQ(qr_failed(g_typedb.loaded, 0, 0), 0);

    // The EBP takes Zmax and Re in ohm: f0 (20 / 8 - 1) / Qms.
    g_typedb.loaded.setup.RES_START[0][0] = 10;
    g_typedb.loaded.setup.RES_END[0][0] = 200;
    g_typedb.loaded.setup.EBP_TYPE[0][0] = 0;
    g_typedb.loaded.setup.Q_RE[0][0] = 8.0;
    g_typedb.loaded.setup.EBP_HIGH[0][0] = 100000;
    g_typedb.loaded.setup.EBP_LOW[0][0] = 1;
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    ASSERT_GT(run_state.ebp_qms, 0);
    EXPECT_EQ(ebp_verdict(g_typedb.loaded, 0, 0), '0');
    EXPECT_NEAR(run_state.ebp_value,
                freqs_[0][100] * (1638 * 50.0 / 4096 / 8 - 1) / run_state.ebp_qms, 1e-4);
}

TEST_F(Resonance, EbpLimitsAndCap) {
    g_typedb.loaded.setup.RES_START[0][0] = 10;
    g_typedb.loaded.setup.RES_END[0][0] = 200;
    g_typedb.loaded.setup.EBP_TYPE[0][0] = 0;
    g_typedb.loaded.setup.Q_RE[0][0] = 1.0;
    run_state.res_point = 100;
    run_state.res_level = 1638;  // about 20 dB, 10 ohm: EBP = f0 (z - 1) / Qms
    struct Case {
        double qms, value;
    };
    const double f0 = freqs_[0][100], z1 = std::pow(10.0, 1638 / 81.92 / 20) - 1;
    for (Case c : {Case{f0 * z1 / 999, 999.0}, Case{f0 * z1 / 1000, 999.9}, Case{0, 0}}) {
        run_state.ebp_qms = c.qms;
        compute_ebp_value(g_typedb.loaded, 0, 0);
        EXPECT_NEAR(run_state.ebp_value, c.value, 1e-6) << c.qms;
    }
    run_state.ebp_qms = f0 * z1 / 50;  // EBP 50
    g_typedb.loaded.setup.EBP_HIGH[0][0] = 5000;
    g_typedb.loaded.setup.EBP_LOW[0][0] = 4000;
    EXPECT_EQ(ebp_verdict(g_typedb.loaded, 0, 0), '0');  // equal to a limit passes
    g_typedb.loaded.setup.EBP_HIGH[0][0] = 4999;
    EXPECT_EQ(ebp_verdict(g_typedb.loaded, 0, 0), '1');
    g_typedb.loaded.setup.EBP_LOW[0][0] = 0;
    EXPECT_EQ(ebp_verdict(g_typedb.loaded, 0, 0), '*');
    g_typedb.loaded.setup.EBP_LOW[0][0] = 4000;
    g_typedb.loaded.setup.group_enabled[0][2] = 0;
    EXPECT_EQ(ebp_verdict(g_typedb.loaded, 0, 0), '*');
}

}  // namespace
