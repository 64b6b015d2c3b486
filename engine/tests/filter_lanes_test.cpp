// The side-by-side filters must give the scalar filters' samples, states and
// codes to the bit, at every lane width this processor runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <random>

#include "analysis_fixture.h"
#include "engine/batched_filters.h"
#include "engine/engine_state.h"
#include "engine/filter_lanes.h"
#include "engine/phase.h"
#include "engine/response.h"
#include "platform/filters/butterworth.h"

namespace {

// Lane limits to try besides the scalar path: the widest, then four lanes.
std::vector<int> fast_limits() {
    std::vector<int> limits;
    set_filter_lane_limit(0);
    if (filter_lane_width() >= 8) limits.push_back(8);
    if (filter_lane_width() >= 4) limits.push_back(4);
    return limits;
}

struct LaneLimit {
    explicit LaneLimit(int lanes) { set_filter_lane_limit(lanes); }
    ~LaneLimit() { set_filter_lane_limit(0); }
};

FilterCoefs designed(const char* name, int coefs, double f0, double f1 = 0) {
    FilterCoefs r;
    r.c[0] = *filters::fid_design_coef(std::span<double>(r.c + 1, coefs), name, 192000, f0, f1);
    return r;
}

class FilterLanesTest : public EngineTest {};

// Each production block filter against the same job run in a lane beside
// others: loud input so the gain stage and the conversion saturate, and one
// record that runs away so NaN and infinities reach the conversion.
TEST_F(FilterLanesTest, LanesMatchTheBlockFilters) {
    engine_state.sample_rate = 192000;
    g_typedb.loaded.setup.T_GAIN[0][0] = 1;
    g_typedb.loaded.setup.F2_GAIN[0][0] = 1;
    g_typedb.loaded.setup.filter_type[0][1] = 1;  // B: a four-section high-pass
    g_typedb.loaded.setup.filter_type[0][3] = 2;  // D: six sections
    auto& b = engine_state.filter_bank;
    b.thd_hp_coefs[0][1] = designed("HpBu12", 12, 700);
    b.thd_lp_coefs[0][1] = designed("LpBu8", 8, 3000);
    b.input_lp22 = designed("LpBu4", 4, 22000);
    b.input_lp52 = designed("LpBu6", 6, 52000);
    b.chan_hp_coefs[0][1][1] = designed("HpBu8", 8, 100);
    b.chan_hp_coefs[0][3][1] = designed("HpBu12", 12, 50);
    b.chan_lp_coefs[0][1][1] = designed("LpBu8", 8, 20);
    b.chan_lp_coefs[0][1][1].c[2] = -3;  // unstable: grows to infinity, then NaN

    constexpr int kLength = 3000;
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::int32_t> loud(-2000000000, 2000000000);
    std::vector<std::int32_t> in(kLength);
    for (auto& x : in) x = loud(gen) / (gen() % 4 == 0 ? 1 : 300);

    struct Case {
        const FilterCoefs* rec;
        FilterState* st;
        int sections;
        bool highpass, gain;
        int (*run)(const std::int32_t*, int, std::int32_t*);
    };
    auto& st = engine_state.filter_states;
    const Case cases[] = {
        {&b.thd_hp_coefs[0][1], &st.thd_hp, 6, true, true,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_thd_hp_block(g_typedb.loaded, 1, 0, i, m, o, 0);
         }},
        {&b.thd_lp_coefs[0][1], &st.thd_lp, 4, false, false,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_thd_lp_block(1, 0, i, m, o);
         }},
        {&b.input_lp22, &st.input_lp22[1], 2, false, false,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_input_lp22_block(1, 1, i, m, o);
         }},
        {&b.input_lp52, &st.input_lp52[2], 3, false, false,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_input_lp52_block(1, 2, i, m, o);
         }},
        {&b.chan_hp_coefs[0][1][1], &st.chan_hp[1], 4, true, true,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_chan_hp_block(g_typedb.loaded, 1, 1, 0, i, m, o, 0);
         }},
        {&b.chan_hp_coefs[0][3][1], &st.chan_hp[3], 6, true, false,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_chan_hp_block(g_typedb.loaded, 1, 3, 0, i, m, o, 0);
         }},
        {&b.chan_lp_coefs[0][1][1], &st.chan_lp[1], 4, false, false,
         [](const std::int32_t* i, int m, std::int32_t* o) {
             return filter_chan_lp_block(1, 1, 0, i, m, o);
         }},
    };
    constexpr int kCases = std::size(cases);
    // A carried state, as a point after the first starts with.
    FilterState start[kCases];
    for (int c = 0; c < kCases; ++c)
        for (int i = 0; i < 12; ++i) start[c].w[i] = 1000.0 * (c + 1) * (i % 3 - 1) + 0.25 * i;

    // Blocks shorter than a cascade, across the kernel's chunks, and long.
    for (int n : {1, 3, 64, 65, 200, kLength}) {
        SCOPED_TRACE(n);
        std::vector<std::int32_t> want[kCases];
        FilterState want_state[kCases];
        {
            LaneLimit scalar(1);
            for (int c = 0; c < kCases; ++c) {
                *cases[c].st = start[c];
                want[c].resize(n);
                cases[c].run(in.data(), n, want[c].data());
                want_state[c] = *cases[c].st;
            }
        }
        if (n == kLength) {
            bool saturated = false, nan_met = false;
            for (const auto& w : want) {
                for (auto x : w) saturated |= x == std::numeric_limits<std::int32_t>::max();
                nan_met |= w.back() == 0;
            }
            EXPECT_TRUE(saturated);
            EXPECT_TRUE(nan_met);
        }

        // One lane: the kernel built for any processor.
        auto limits = fast_limits();
        limits.push_back(1);
        for (int lanes : limits) {
            SCOPED_TRACE(lanes);
            LaneLimit limit(lanes);
            // Every group of up to `lanes` neighbouring cases together.
            for (int first = 0; first < kCases; ++first) {
                const int count = std::min(lanes, kCases - first);
                LaneJob jobs[8];
                std::vector<std::int32_t> got[8];
                FilterState state[8];
                for (int j = 0; j < count; ++j) {
                    const Case& c = cases[first + j];
                    state[j] = start[first + j];
                    got[j].assign(n, 0);
                    jobs[j] = LaneJob{c.rec->c, state[j].w, c.sections,   c.highpass,
                                      c.gain,   in.data(),  got[j].data()};
                }
                run_filter_lanes(jobs, count, n);
                for (int j = 0; j < count; ++j) {
                    SCOPED_TRACE(first + j);
                    EXPECT_EQ(got[j], want[first + j]);
                    EXPECT_EQ(std::memcmp(&state[j], &want_state[first + j], sizeof(FilterState)),
                              0);
                }
            }
        }
    }
}

// Everything one analysis leaves for the evaluation.
struct Results {
    std::vector<std::int16_t> codes, pulse;
    std::vector<double> c_exact, c2_exact;
    bool operator==(const Results&) const = default;
};

Results results() {
    Results r;
    r.codes.assign(g_typedb.loaded.curves.input_data,
                   g_typedb.loaded.curves.input_data + GROUP_COUNT * INPUT_BLOCK);
    if (g_typedb.loaded.curves.puls_data)
        r.pulse.assign(g_typedb.loaded.curves.puls_data, g_typedb.loaded.curves.puls_data + 500);
    r.c_exact.assign(engine_state.c_level_exact, engine_state.c_level_exact + MAX_POINTS);
    r.c2_exact.assign(engine_state.c2_level_exact, engine_state.c2_level_exact + MAX_POINTS);
    return r;
}

class WholeAnalysisTest : public EngineTest, public ::testing::WithParamInterface<int> {
  protected:
    SyntheticSweep sw;
    static constexpr int kLead = 4800, kBuffer = 128;

    void SetUp() override {
        EngineTest::SetUp();
        sw.rate = GetParam();
        // Points of different lengths, so windows differ from point to point.
        sw.plan(120, 20, 20000, sw.rate / 100, 4);
        allocate_work(sw.total() + sw.rate);
        engine_state.capture_view.sweep_lead = kLead;
        engine_state.capture_view.buffer_size = kBuffer;
        use_points(sw);
        for (int r = 0; r < kMeasureRings; ++r) {
            const double a = 2e6 * (r + 1);
            sw.write(r, kLead + kBuffer, [=](int k, double ph, float) {
                return a * (std::sin(ph) + 0.01 * std::sin(2 * ph) + 0.003 * std::sin(3 * ph) +
                            0.001 * std::sin(11 * ph + k));
            });
        }
        sw.reference.resize(sw.rings[0].size());
        for (std::size_t i = 0; i < sw.reference.size(); ++i)
            sw.reference[i] = sw.rings[0][(i + kLead + kBuffer) % sw.rings[0].size()] / 2;
        for (int c = 0; c < 4; ++c) g_typedb.loaded.setup.group_enabled[0][c] = 1;
        auto& m = g_typedb.loaded.setup.channel_options.MUX[0];
        m[0] = 11, m[1] = 12, m[3] = 13;
    }

    Results analyse(int lanes) {
        LaneLimit limit(lanes);
        std::fill(g_typedb.loaded.curves.input_data,
                  g_typedb.loaded.curves.input_data + GROUP_COUNT * INPUT_BLOCK, std::int16_t{-1});
        engine_state.filter_states = FilterStates{};
        sw.attach();
        setup_main_filters(g_typedb.loaded, 0, 0);
        const int n = static_cast<int>(sw.freqs.size());
        begin_phase_analysis(g_typedb.loaded, n, 0);
        analyse_response(g_typedb.loaded, n, 0, 0);
        finish_phase_analysis(g_typedb.loaded, 0, n, 0);
        return results();
    }

    // `served`: the share of calls that must take their prediction.
    void expect_same_codes(double served) {
        const Results scalar = analyse(1);
        EXPECT_EQ(batch_calls_served(), 0);
        for (int lanes : fast_limits()) {
            SCOPED_TRACE(lanes);
            const Results fast = analyse(lanes);
            EXPECT_GE(static_cast<double>(batch_calls_served()),
                      served * static_cast<double>(batch_calls_made()));
            EXPECT_TRUE(fast == scalar);
            for (int i = 0; i < GROUP_COUNT * INPUT_BLOCK; ++i)
                if (fast.codes[i] != scalar.codes[i]) {
                    ADD_FAILURE() << "group " << i / INPUT_BLOCK << " point " << i % INPUT_BLOCK;
                    break;
                }
        }
    }
};

// Channels A to D with C2, phase and THD: tracking high-pass on B, a band on
// D, a fixed high-pass on C.
TEST_P(WholeAnalysisTest, FullSweepGivesTheScalarCodes) {
    auto& t = g_typedb.loaded.setup;
    t.filter_type[0][1] = 2, t.filter_har[0][1] = 2, t.filter_fbw[0][1] = 25;
    t.filter_type[0][2] = 3, t.filter_fbw[0][2] = 10;
    t.filter_type[0][3] = 1, t.filter_har[0][3] = 1, t.filter_fbw[0][3] = 1;
    t.P_ON[0][0] = 1;
    t.P_FILTER[0][0] = 1;
    t.T_ON[0][0] = 1;
    t.T_HAR[0][0] = 3;
    t.T_GAIN[0][0] = 1;
    t.F2_GAIN[0][0] = 1;
    // All but those of the first point.
    expect_same_codes(0.99);
}

// The other chains: B on ring 0 after A's in-place low-pass, a MOD-HP
// channel whose set changes along the sweep, the chosen input low-passes,
// Hi-2, the harmonic bands, the THD limit and the noise check.
TEST_P(WholeAnalysisTest, EveryChainGivesTheScalarCodes) {
    auto& t = g_typedb.loaded.setup;
    auto& m = t.channel_options.MUX[0];
    m[1] = 11;
    t.filter_type[0][1] = 8, t.filter_fbw[0][1] = 3000;
    t.filter_type[0][2] = 2, t.filter_har[0][2] = 3, t.filter_fbw[0][2] = 4;
    t.filter_type[0][3] = 4, t.filter_har[0][3] = 1, t.filter_fbw[0][3] = 30;
    t.F_LIMIT[0] = 1 | 4 | 32 | 256;
    t.F4_GAIN[0][0] = 1;
    t.lin_log[0][3] = 1;
    t.T_ON[0][0] = 1, t.T_HAR[0][0] = 4, t.T_LIMIT[0][0] = 1;
    t.H_ON[0][0] = 1;
    t.R23_ON[0][0] = 1, t.R23_IN[0][0] = 3;
    t.N_ON[0][0] = 1, t.N_IN[0][0] = 13;
    // Hi-2's chain starts from a filter the batch does not run.
    expect_same_codes(0.5);
}

// While the capture still runs, a point's later windows are not there yet
// when its first call comes: those calls filter as always.
TEST_P(WholeAnalysisTest, CaptureStillRunningGivesTheScalarCodes) {
    static std::atomic<int> written[kMeasureRings];
    static int total, step;
    total = static_cast<int>(sw.rings[0].size());
    step = sw.rate / 24;
    auto& t = g_typedb.loaded.setup;
    t.filter_type[0][1] = 2, t.filter_har[0][1] = 2, t.filter_fbw[0][1] = 25;
    t.filter_type[0][3] = 1, t.filter_har[0][3] = 1, t.filter_fbw[0][3] = 1;
    t.T_ON[0][0] = 1;
    sw.attach();
    auto analyse_live = [&](int lanes) {
        LaneLimit limit(lanes);
        for (auto& w : written) w = 0;
        engine_state.filter_states = FilterStates{};
        setup_main_filters(g_typedb.loaded, 0, 0);
        // Every look at rings B to D finds a little more of them.
        engine_state.capture_view.write_position = [](int r) {
            const int more = r == 0 ? total : step;
            return std::min(written[r].fetch_add(more) + more, total);
        };
        analyse_response(g_typedb.loaded, static_cast<int>(sw.freqs.size()), 0, 0);
        return results();
    };
    const Results scalar = analyse_live(1);
    for (int lanes : fast_limits()) {
        SCOPED_TRACE(lanes);
        EXPECT_TRUE(analyse_live(lanes) == scalar);
        EXPECT_GT(batch_calls_served(), 0);
        EXPECT_LT(batch_calls_served(), batch_calls_made() - batch_calls_made() / 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, WholeAnalysisTest, ::testing::Values(48000, 96000, 192000));

}  // namespace
