#include "testdialogs/recompute.h"

#include <algorithm>
#include <vector>

#include "curves/smoothing.h"
#include "engine/analysis_state.h"
#include "engine/bl_offset.h"
#include "engine/distortion.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/filter_lanes.h"
#include "engine/phase.h"
#include "engine/response.h"
#include "testdialogs/links.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_text.h"
#include "typedb/typedb_state.h"

namespace {

int points(const LoadedType& loaded) {
    return std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
}

std::int16_t* block(std::int16_t* data, int group) {
    return data + group * INPUT_BLOCK;
}

// A falling sweep is analysed in playing order: the measurement turns curves
// and frequencies round after it, so a recomputation turns the frequencies
// back for as long as it runs.
class PlayingOrder {
  public:
    explicit PlayingOrder(const LoadedType& loaded)
        : loaded_(loaded), reversed_(loaded.setup.SWEEP_REV[0] == 1) {
        if (reversed_) turn_frequencies();
    }
    ~PlayingOrder() {
        if (reversed_) turn_frequencies();
    }
    PlayingOrder(const PlayingOrder&) = delete;
    PlayingOrder& operator=(const PlayingOrder&) = delete;
    bool reversed() const { return reversed_; }

  private:
    void turn_frequencies() const {
        std::reverse(engine_state.point_frequencies[0],
                     engine_state.point_frequencies[0] + points(loaded_));
    }
    const LoadedType& loaded_;
    bool reversed_;
};

// During a recomputation the engine's point frequencies and work buffers are
// as they were while the sweep was analysed, and every point window is cut
// to the buffers.
class AnalysisScope {
  public:
    explicit AnalysisScope(LoadedType& loaded)
        : loaded_(loaded),
          order_(loaded),
          length_(std::max(engine_state.work_buffer_length, 1)),
          raw_(length_),
          filtered_(length_),
          filtered2_(length_),
          saved_(engine_state.work_buffers) {
        engine_state.work_buffers =
            WorkBuffers{raw_.data(), filtered_.data(), filtered2_.data(), length_};
    }
    ~AnalysisScope() { engine_state.work_buffers = saved_; }
    AnalysisScope(const AnalysisScope&) = delete;
    AnalysisScope& operator=(const AnalysisScope&) = delete;

    int length() const { return length_; }
    std::int32_t* raw() { return raw_.data(); }
    std::int32_t* filtered() { return filtered_.data(); }
    std::int32_t* filtered2() { return filtered2_.data(); }
    // The block of a group back into rising order.
    LoadedType& loaded() const { return loaded_; }
    void finish(int group) const {
        if (order_.reversed())
            std::reverse(block(loaded_.curves.input_data, group),
                         block(loaded_.curves.input_data, group) + points(loaded_));
    }

  private:
    LoadedType& loaded_;
    PlayingOrder order_;
    int length_;
    std::vector<std::int32_t> raw_, filtered_, filtered2_;
    WorkBuffers saved_;
};

// Point k's window of ring r copied into `to`, cut to the buffers.
PointWindow copy_point_window(AnalysisScope& a, int r, int k, int& base, std::int32_t* to) {
    PointWindow win = get_point_window_next(a.loaded(), r, 0, k, base, 0);
    win.length = std::clamp(win.length, 0, a.length());
    copy_from_ring(r, win.start, win.length, to);
    return win;
}

bool wide_input_lowpass(int r) {
    return r == 0 && engine_state.capture_view.sample_rate > 96000;
}

// Point k's window of ring r as the analysis's extra tests see it: ring 0
// goes through the wide input low-pass first at the high rates.
PointWindow point_window(AnalysisScope& a, int r, int k, int& base) {
    const PointWindow win = copy_point_window(a, r, k, base, a.raw());
    if (wide_input_lowpass(r)) filter_input_lp_wide_block(k, 0, a.raw(), win.length, a.raw());
    return win;
}

// One block filter of a chain: its record at point 0 (the next point's
// follows a per-point record) and the state it carries from point to point.
struct ChainFilter {
    const FilterCoefs* first;
    bool per_point;
    FilterState* state;
    int sections;
    bool highpass, gain;
};

// The THD chain over a window of ring r, in the order the point by point
// analysis applies its block filters.
int thd_chain(const LoadedType& loaded, int r, ChainFilter chain[3]) {
    auto& bank = engine_state.filter_bank;
    auto& st = engine_state.filter_states;
    const auto& t = loaded.setup;
    int n = 0;
    if (wide_input_lowpass(r))
        chain[n++] = {&bank.input_lp_wide, false, &st.input_lp_wide[0], 2, false, false};
    chain[n++] = {&bank.thd_hp_coefs[0][0], true, &st.thd_hp, 6, true, t.T_GAIN[0][0] > 0};
    if (t.T_HAR[0][0] < 4)
        chain[n++] = {&bank.thd_lp_coefs[0][0], true, &st.thd_lp, 4, false, false};
    else if (t.T_LIMIT[0][0] == 1)
        chain[n++] = {&bank.input_lp22, false, &st.thd_limit, 2, false, false};
    return n;
}

// Lanes of unequal lengths: all together up to the shortest, then the rest.
void run_lanes_to_lengths(const LaneJob* jobs, const int* lengths, int count) {
    int done[3] = {};
    for (;;) {
        LaneJob now[3];
        int lane_of[3], running = 0, step = 0;
        for (int i = 0; i < count; ++i) {
            if (done[i] >= lengths[i]) continue;
            const int left = lengths[i] - done[i];
            step = running == 0 ? left : std::min(step, left);
            now[running] = jobs[i];
            now[running].in += done[i];
            now[running].out += done[i];
            lane_of[running++] = i;
        }
        if (running == 0) return;
        run_filter_lanes(now, running, step);
        for (int j = 0; j < running; ++j) done[lane_of[j]] += step;
    }
}

// The THD curve with the filters of the chain one point apart: filter j
// works on point q - j while filter 0 takes point q, side by side in SIMD
// lanes. Each filter still meets the points in order and keeps its own state
// from one to the next, as the point by point run does, and every lane does
// the scalar cascade's operations, so the codes are the same.
void thd_curve_in_lanes(LoadedType& loaded, AnalysisScope& a, int r, const ChainFilter* chain,
                        int stages) {
    std::int32_t* buffers[3] = {a.raw(), a.filtered(), a.filtered2()};
    PointWindow windows[3];
    const int n = points(loaded);
    for (int j = 0; j < stages; ++j) *chain[j].state = FilterState{};
    int base = 0;
    for (int q = 0; q < n + stages - 1; ++q) {
        if (q < n) windows[q % 3] = copy_point_window(a, r, q, base, buffers[q % 3]);
        LaneJob jobs[3];
        int lengths[3], count = 0;
        for (int j = 0; j < stages; ++j) {
            const int k = q - j;
            if (k < 0 || k >= n) continue;
            const ChainFilter& f = chain[j];
            std::int32_t* b = buffers[k % 3];
            jobs[count] = LaneJob{
                f.first[f.per_point ? k : 0].c, f.state->w, f.sections, f.highpass, f.gain, b, b};
            lengths[count++] = windows[k % 3].length;
        }
        run_lanes_to_lengths(jobs, lengths, count);
        const int k = q - (stages - 1);
        if (k < 0) continue;
        const PointWindow& win = windows[k % 3];
        double exact = 0;
        block(loaded.curves.input_data, GROUP_THD)[k] =
            static_cast<std::int16_t>(level_to_display_a(
                loaded, compute_rms_of_range(win.half, win.length, buffers[k % 3]), 0, &exact, 0));
    }
}

int ring_of(int input) {
    return input == 3 ? 3 : input == 1 ? 1 : 0;
}

void keep_unsmoothed_and_smooth(LoadedType& loaded, int group) {
    if (loaded.setup.smooth_d[0][0][group] <= 0) return;
    std::copy(block(loaded.curves.input_data, group),
              block(loaded.curves.input_data, group) + points(loaded),
              block(loaded.curves.input_data_2, group));
    smooth_curve_octave(loaded, points(loaded), 0, group, 0);
}

}  // namespace

bool capture_available(const LoadedType& loaded, int ring) {
    const auto& v = engine_state.capture_view;
    if (ring < 0 || ring >= kMeasureRings || !v.rings[ring] || !v.write_position) return false;
    return v.point_end_sample[ring] != nullptr && v.write_position(ring) > 0 &&
           loaded.curves.input_data;
}

bool thd_recompute_curve(LoadedType& loaded) {
    const int r = ring_of(loaded.setup.T_IN[0][0]);
    if (!capture_available(loaded, r)) return false;
    AnalysisScope a(loaded);
    ChainFilter chain[3];
    const int stages = thd_chain(loaded, r, chain);
    if (filter_lane_width() >= stages) {
        thd_curve_in_lanes(loaded, a, r, chain, stages);
    } else {
        int base = 0;
        for (int k = 0; k < points(loaded); ++k) {
            const PointWindow win = point_window(a, r, k, base);
            thd_filter_point(loaded, k, 0, a.raw(), win.length, a.filtered(), 0);
            double exact = 0;
            block(loaded.curves.input_data, GROUP_THD)[k] = static_cast<std::int16_t>(
                level_to_display_a(loaded, compute_rms_of_range(win.half, win.length, a.filtered()),
                                   0, &exact, 0));
        }
    }
    a.finish(GROUP_THD);
    return true;
}

bool thd_refresh(LoadedType& loaded) {
    if (loaded.setup.T_ON[0][0] != 1) return false;
    if (!capture_available(loaded, ring_of(loaded.setup.T_IN[0][0]))) return false;
    {
        PlayingOrder order(loaded);  // the filters in playing order, as the sweep ran
        setup_highpass12_filters(loaded, 0, 0);
    }
    thd_recompute_curve(loaded);
    clear_points_above_limit(loaded, 0, 0, 0);
    keep_unsmoothed_and_smooth(loaded, GROUP_THD);
    g_testdialogs_links.make_thd_relative_curve(loaded, 0, 0);
    return true;
}

bool compute_hi2_curve(LoadedType& loaded) {
    const int r = ring_of(loaded.setup.H_IN[0][0]);
    if (!capture_available(loaded, r)) return false;
    AnalysisScope a(loaded);
    int base = 0;
    for (int k = 0; k < points(loaded); ++k) {
        const PointWindow win = point_window(a, r, k, base);
        apply_band_filters(k, 0, a.raw(), win.length, a.filtered());
        block(loaded.curves.input_data, GROUP_HI2)[k] = static_cast<std::int16_t>(
            level_to_display_c(compute_rms_of_range(win.half, win.length, a.filtered()), r));
    }
    a.finish(GROUP_HI2);
    return true;
}

bool refresh_hi2_curve(LoadedType& loaded) {
    if (loaded.setup.H_ON[0][0] != 1) return false;
    if (!capture_available(loaded, ring_of(loaded.setup.H_IN[0][0]))) return false;
    {
        PlayingOrder order(loaded);
        setup_tracking_filters(loaded, 0, 0);
    }
    compute_hi2_curve(loaded);
    keep_unsmoothed_and_smooth(loaded, GROUP_HI2);
    g_testdialogs_links.make_hi2_relative_curve(loaded, 0, 0);
    return true;
}

int phase_scale_factor(int i, int bits, int x2_start, int x4_start) {
    if ((bits & 2) && i >= x4_start) return 4;
    if ((bits & 1) && i >= x2_start) return 2;
    return 1;
}

int expand_phase_code(int v, int factor) {
    return factor * v - (factor - 1) * 2047;
}

int compress_phase_code(int v, int factor) {
    return (v - 2047) / factor + 2047;  // truncated toward zero
}

void reevaluate_phase(LoadedType& loaded) {
    auto& t = loaded.setup;
    auto& st = g_testdialogs;
    if (st.phase_scale_edit != t.P_SCALE[0][0] || st.phase_x2_start_edit != t.P_ST2XPT[0][0] ||
        st.phase_x4_start_edit != t.P_ST4XPT[0][0]) {
        const int base = limit_block_offset(LIMIT_PHASE, 0);
        for (int i = 0;
             i < points(loaded) && loaded.curves.upper_limit_x && loaded.curves.lower_limit_x;
             ++i) {
            const int from =
                phase_scale_factor(i, t.P_SCALE[0][0], t.P_ST2XPT[0][0], t.P_ST4XPT[0][0]);
            const int to = phase_scale_factor(i, st.phase_scale_edit, st.phase_x2_start_edit,
                                              st.phase_x4_start_edit);
            if (from == to) continue;
            for (std::int16_t* limit :
                 {loaded.curves.upper_limit_x + base + i, loaded.curves.lower_limit_x + base + i}) {
                // A limit the new scale puts off the 12-bit scale keeps its
                // value, so that the scale switched back gives it back; only
                // what a stored point's 4 characters cannot hold is cut.
                const int v = compress_phase_code(expand_phase_code(*limit, from), to);
                *limit = static_cast<std::int16_t>(
                    std::clamp(v, CURVE_POINT_LOWEST, CURVE_POINT_HIGHEST));
            }
        }
        t.P_SCALE[0][0] = st.phase_scale_edit;
        t.P_ST2XPT[0][0] = st.phase_x2_start_edit;
        t.P_ST4XPT[0][0] = st.phase_x4_start_edit;
    }
    if (capture_available(loaded, channel_a_ring(loaded, 0)))
        analyse_phase_if_enabled(loaded, points(loaded), 0, 0);
}

bool recompute_bl_curve(LoadedType& loaded) {
    if (loaded.setup.B_ON[0][0] != 1 || !capture_available(loaded, 2)) return false;
    analyse_third_input_points(loaded, 0, 0);
    return true;
}
