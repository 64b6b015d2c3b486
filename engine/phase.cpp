/*
 * Measures the phase between the captured channel and the reference ring, point by point, and
 * writes it as codes into the phase group of input_data. begin_phase_analysis must succeed first;
 * the points then follow in rising order, and finish_phase_analysis smooths the curve and frees
 * the buffers. Two banks take turns: while point k fills one, the half-waves of point k - 1 stay
 * in the other, because a half-wave cut by the block border is finished in the next block.
 * Positions, carries and trackers live in engine_state, so one analysis runs at a time.
 */
#include "engine/phase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "curves/curves_state.h"
#include "curves/smoothing.h"
#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/response.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kEntries = 100;

// The trackers hold plain pointers into phase_buffers, so they are cleared together. With ready
// off, analyse_phase_point returns at once and touches none of them.
void free_buffers() {
    for (auto& b : engine_state.phase_buffers) b.reset();
    engine_state.phase_measured.buffers[0] = engine_state.phase_measured.buffers[1] = nullptr;
    engine_state.phase_reference.buffers[0] = engine_state.phase_reference.buffers[1] = nullptr;
    engine_state.phase_context.ready = false;
}

int end_sample(int slot, int k) {
    if (k < 0) return 0;
    const int* e = engine_state.capture_view.point_end_sample[slot];
    return e ? e[k] : 0;
}

// phase_of_polarity moves the carried surplus on, so a point may be stored only once and in order.
// A point whose bank was not measured gets the middle code 2047 and leaves the surplus as it was.
void store_phase_point(LoadedType& loaded, int j, int bank, int t) {
    const int s = engine_state.phase_context.system;
    if (!engine_state.phase_bank_measured[bank]) {
        loaded.curves.input_data[GROUP_PHASE * 501 + j] = 2047;
        return;
    }
    const double p = phase_of_polarity(0, bank);
    const double q = phase_of_polarity(1, bank);
    loaded.curves.input_data[GROUP_PHASE * 501 + j] =
        static_cast<std::int16_t>(phase_code(loaded, p, q, j, s, t));
}

}  // namespace

// Ring position of the first sample of point 0. With a lead of 4800, a delay of 100, an input
// latency of 256, a buffer of 512 and the rest 0 it is 4800 + 100 + 256 - 512 = 4644. A negative
// sum is raised to 0.
long long phase_start_offset(const LoadedType& loaded, int s, int t) {
    const auto& v = engine_state.capture_view;
    long long b = static_cast<long long>(v.sweep_lead) + loaded.setup.PH_P_DELAY[t][s];
    if (pulse_on(loaded, t, s) == 1 && loaded.setup.PULS_POS[t][s] == 0) b += v.pulse_end;
    if (loaded.setup.uses_measured_re[t][s] == 1) b += v.pulse_train_length;
    const long long o = b + v.input_latency - v.buffer_size + v.output_ready +
                        g_settings.latency_correction + engine_state.sync_offset +
                        engine_state.sync_allowance + v.pre_delay_samples;
    return std::max(o, 0LL);
}

long long phase_block_end(const LoadedType& loaded, int k, int s, int t) {
    return phase_start_offset(loaded, s, t) + end_sample(channel_a_ring(loaded, s), k);
}

bool begin_phase_analysis(const LoadedType& loaded, int count, int s) {
    free_buffers();
    const int len = std::max(engine_state.work_buffer_length, 1);
    for (auto& b : engine_state.phase_buffers) {
        b.reset(new (std::nothrow) std::int32_t[len]());
        if (!b) {
            free_buffers();
            return false;
        }
    }
    engine_state.phase_buffer_length = len;
    auto& cx = engine_state.phase_context;
    // Reset as a whole so that no carry of an earlier analysis remains; ready is set last, once
    // the buffers are in place. The measured signal uses buffers 0 and 1 for its banks, the
    // reference 2 and 3, and buffer 4 holds the block before filtering.
    cx = PhaseContext{};
    cx.count = static_cast<short>(count);
    cx.system = static_cast<short>(s);
    cx.ring = channel_a_ring(loaded, s);
    engine_state.phase_measured = HalfWaveTracker{};
    engine_state.phase_reference = HalfWaveTracker{};
    engine_state.phase_measured.buffers[0] = engine_state.phase_buffers[0].get();
    engine_state.phase_measured.buffers[1] = engine_state.phase_buffers[1].get();
    engine_state.phase_reference.buffers[0] = engine_state.phase_buffers[2].get();
    engine_state.phase_reference.buffers[1] = engine_state.phase_buffers[3].get();
    cx.ready = true;
    return true;
}

void analyse_phase_point(LoadedType& loaded, int k, int t) {
    auto& cx = engine_state.phase_context;
    if (!cx.ready) return;
    const int s = cx.system;
    if (loaded.setup.group_enabled[s][0] == 1) {
        const auto& v = engine_state.capture_view;
        const int b = cx.bank;
        const float f = v.step_frequencies[0] ? v.step_frequencies[0][k] : 0.0f;
        const double prev_period = k == 0 ? 0 : cx.period;
        cx.period = f > 0 ? v.sample_rate / static_cast<double>(f) : 0;
        engine_state.phase_bank_period[b] = cx.period;
        engine_state.phase_bank_measured[b] = engine_state.filter_bank.phase_band_valid[s][k];
        // The block of point k.
        const int len = std::clamp(end_sample(cx.ring, k) - end_sample(cx.ring, k - 1), 0,
                                   engine_state.phase_buffer_length);
        if (k == 0) {
            cx.ring_position = phase_start_offset(loaded, s, t);
            cx.reference_position = 0;
            cx.offset = loaded.setup.P_FILTER[t][s] == 1 ? -10.0 : -165.0;
        }
        std::int32_t* measured = engine_state.phase_measured.buffers[b];
        std::int32_t* prefilter = engine_state.phase_buffers[4].get();
        copy_from_ring(cx.ring, cx.ring_position, len, prefilter);
        if (engine_state.phase_bank_measured[b])
            filter_phase_block(loaded, k, s, prefilter, len, measured, 1.0, t);
        else
            std::fill(measured, measured + len, 0);
        // The reference is read from 0 and the capture from phase_start_offset; both then advance
        // by the same length, which keeps the blocks in step.
        std::int32_t* reference = engine_state.phase_reference.buffers[b];
        const bool invert = loaded.setup.P_INV[t][s] == 1;
        // In runs up to the ring's end, so no sample pays for a division.
        const long long ring = std::max(v.ring_length, 1);
        for (int i = 0; i < len;) {
            const long long p = (cx.reference_position + i) % ring;
            const int run = static_cast<int>(std::min<long long>(len - i, ring - p));
            for (int j = 0; j < run; ++j, ++i) {
                const std::int32_t x = v.reference ? v.reference[p + j] : 0;
                reference[i] = invert ? -x : x;
            }
        }
        cx.ring_position += len;
        cx.reference_position += len;
        cx.block_length = len;
        cx.bank_lengths[b] = len;
        engine_state.phase_measured.block_length = engine_state.phase_reference.block_length = len;
        const double tp = k == 0 ? cx.period : prev_period;
        track_half_waves(engine_state.phase_measured, k, b, cx.period, tp);
        track_half_waves(engine_state.phase_reference, k, b, cx.period, tp);
        // Tracking block k may have added the border half-wave to the other bank, so point k - 1
        // is complete only now. It goes first, since its surplus feeds point k. The last point has
        // no later block and is stored at once.
        if (k > 0 && k < cx.count) store_phase_point(loaded, k - 1, 1 - b, t);
        if (k + 1 == cx.count) store_phase_point(loaded, k, b, t);
    }
    cx.bank ^= 1;
}

void finish_phase_analysis(LoadedType& loaded, int s, int count, int t) {
    const int smooth = loaded.setup.smooth_d[t][s][GROUP_PHASE];
    if (smooth > 0 && loaded.setup.group_enabled[s][0] == 1 && loaded.curves.input_data) {
        g_curves.group_smoothing[GROUP_PHASE] = static_cast<std::int16_t>(smooth);
        smooth_curve_octave(loaded, count, s, GROUP_PHASE, t);
        for (int i = 0; i < std::min(count, MAX_POINTS); ++i) {
            int v = loaded.curves.input_data[GROUP_PHASE * 501 + i];
            // phase_code leaves codes unfolded when smoothing is on, so the average does not run
            // across a jump at the edge of the scale. Here they come back by one turn: 4196
            // becomes 101 and -100 becomes 3995. What is still outside is clamped.
            if (v >= 4096) v -= 4095;
            if (v < 0) v += 4095;
            loaded.curves.input_data[GROUP_PHASE * 501 + i] =
                static_cast<std::int16_t>(std::clamp(v, 0, 4095));
        }
    }
    free_buffers();
}

void analyse_phase_if_enabled(LoadedType& loaded, int count, int s, int t) {
    if (loaded.setup.P_ON[t][s] != 1) return;
    if (!begin_phase_analysis(loaded, count, s)) return;
    if (loaded.setup.group_enabled[s][0] == 1)
        for (int k = 0; k < count; ++k) analyse_phase_point(loaded, k, t);
    finish_phase_analysis(loaded, s, count, t);
}

// Fills the lists of bank b with a time and a value per half-wave and polarity. The time is the
// midpoint between two zero crossings, except at k = 0, where it is the sample of the extreme. g
// is the latest crossing counted from the start of this block: one 20 samples before the border
// gives -20, and a next one at 28 puts the middle at 4.
void track_half_waves(HalfWaveTracker& tr, int k, int b, double period, double prev_period) {
    const int bp = 1 - b;
    const int len = tr.block_length;
    const int prev_len = tr.previous_block_length;
    const std::int32_t* x = tr.buffers[b];
    const std::int32_t* prev = tr.buffers[bp];
    const double T = period, Tp = prev_period;
    double g = k == 0 ? 0 : -tr.crossing_carry;

    if (k == 0) tr.entry_counts[0][bp] = tr.entry_counts[1][bp] = 0;
    for (int p = 0; p < 2; ++p)
        for (int e = 0; e < kEntries; ++e) {
            tr.peak_values[p][b][e] = 0;
            tr.peak_times[p][b][e] = -1;
        }

    // Per polarity the signal is seen as y = sign * x, so that both look for
    // a maximum.
    const int sign[2] = {1, -1};
    // Samples from the block's start in which the opening half-wave may peak, half a period at
    // most. The tail of the previous block uses up part of it: period 480 and a tail of 100 leave
    // 140.
    double m = std::min(T, static_cast<double>(len)) / 2;
    double wmax[2] = {0, 0};
    int wtime[2] = {-1, -1};
    int pending[2] = {-1, -1};
    if (k > 0) {
        // The half-wave still open at the border goes on: its height so far comes from the last
        // crossing and the samples after it. last_extreme holds the index of the later extreme,
        // and its sign tells the polarity.
        for (int p = 0; p < 2; ++p)
            if (sign[p] * tr.last_crossing_value > 0) wmax[p] = sign[p] * tr.last_crossing_value;
        if (tr.last_extreme > 0) pending[0] = static_cast<int>(tr.last_extreme);
        if (tr.last_extreme < 0) pending[1] = static_cast<int>(-tr.last_extreme);
        for (int i = std::max(tr.last_crossing_index, 0); i < prev_len; ++i) {
            for (int p = 0; p < 2; ++p)
                if (sign[p] * prev[i] > wmax[p]) {
                    wmax[p] = sign[p] * prev[i];
                    pending[p] = i;
                }
            m -= 1;
        }
    }
    // In the first block a polarity is frozen once the other one peaks more than m / 4 samples
    // later, so a higher maximum further on does not replace its first.
    bool frozen[2] = {false, false};
    for (int i = 0; i < len && i < m; ++i) {
        for (int p = 0; p < 2; ++p) {
            if (frozen[p] || sign[p] * x[i] <= wmax[p]) continue;
            wmax[p] = sign[p] * x[i];
            wtime[p] = i;
            const int o = 1 - p;
            if (k == 0 && wtime[o] > 0 && i - wtime[o] > m / 4) frozen[o] = true;
        }
    }
    // The open half-wave belongs to the previous list when its peak there was not topped in this
    // block, or only by one more than a period later.
    bool boundary = false;
    if (k > 0)
        for (int p = 0; p < 2; ++p)
            if (pending[p] > 0 && (wtime[p] < 0 || wtime[p] > T - (prev_len - pending[p])))
                boundary = true;

    double run[2] = {wmax[0], wmax[1]};
    int run_time[2] = {wtime[0], wtime[1]};
    bool armed[2] = {true, true};
    int n[2] = {0, 0};
    int last_ext[2] = {0, 0};
    for (int i = 0; i < len; ++i) {
        for (int p = 0; p < 2; ++p) {
            const double y = sign[p] * static_cast<double>(x[i]);
            if (y < 0 && i > wtime[p]) {
                double c = i;
                if (i > 0) {
                    // Straight line between the two samples: 300 before and -100 now put the
                    // crossing a quarter sample before i.
                    const double a = std::fabs(static_cast<double>(x[i - 1])), z = std::fabs(y);
                    c = i - z / (a + z);
                }
                if (boundary) {
                    int& nb = tr.entry_counts[p][bp];
                    // A full previous list takes no boundary half-wave, but
                    // the flag still ends here, else the block would record
                    // nothing.
                    if (pending[p] >= 0 && armed[p]) {
                        boundary = false;
                        if (nb < kEntries &&
                            (nb == 0 || pending[p] - tr.peak_times[p][bp][nb - 1] >= Tp / 2)) {
                            tr.peak_values[p][bp][nb] = static_cast<int>(sign[p] * run[p]);
                            tr.peak_times[p][bp][nb] = static_cast<float>(prev_len + (g + c) / 2);
                            ++nb;
                        }
                        g = c;
                        run[p] = 0;
                    }
                } else if (armed[p] && run[p] > 0 && n[p] < kEntries) {
                    // A block that begins inside the other half-wave has
                    // no peak of this polarity yet: nothing to record.
                    const double tm = run_time[p];
                    const int nb = tr.entry_counts[p][bp];
                    // A peak closer than half a period to the one before is dropped. The first one
                    // of a block is also checked against the last one in the previous list, whose
                    // times count from a start prev_len samples earlier.
                    const bool spaced = n[p] == 0 || tm - tr.peak_times[p][b][n[p] - 1] >= T / 2;
                    const bool after_prev = k == 0 || n[p] > 0 || nb == 0 ||
                                            tm + prev_len - tr.peak_times[p][bp][nb - 1] >= T / 2;
                    if (spaced && after_prev) {
                        tr.last_crossing_index = i;
                        tr.last_crossing_value = x[i];
                        const double time = std::max(k > 0 ? (g + c) / 2 : tm, 0.0);
                        g = c;
                        tr.peak_values[p][b][n[p]] = static_cast<int>(sign[p] * run[p]);
                        tr.peak_times[p][b][n[p]] = static_cast<float>(time);
                        ++n[p];
                        run[p] = 0;
                    }
                }
                armed[p] = false;
            }
            if (y > run[p] && i > wtime[p]) {
                run[p] = y;
                run_time[p] = i;
                armed[p] = true;
                last_ext[p] = i;
            }
        }
    }
    tr.entry_counts[0][b] = n[0];
    tr.entry_counts[1][b] = n[1];
    tr.last_extreme = last_ext[0] > last_ext[1] ? static_cast<float>(last_ext[0])
                                                : -static_cast<float>(last_ext[1]);
    tr.previous_block_length = len;
    tr.crossing_carry = static_cast<float>(len - g);
}

// Pairs half-waves of the reference and the measured signal; a time difference d gives 360 * d / T
// degrees. With T = 480, reference 100 and measured 40 that is 45, and the result is -45. When one
// list is longer, X or Y counts its leftover entries and Dm or Dr keeps the distance of the first
// of them to the block's end, for pairing in the next point. Without a pair the result is 0.
double phase_of_polarity(int polarity, int bank) {
    auto& cx = engine_state.phase_context;
    const auto& me = engine_state.phase_measured;
    const auto& re = engine_state.phase_reference;
    const int cm = me.entry_counts[polarity][bank];
    const int cr = re.entry_counts[polarity][bank];
    int& X = cx.surplus_measured[polarity];
    int& Y = cx.surplus_reference[polarity];
    float& Dm = cx.carried_measured[polarity];
    float& Dr = cx.carried_reference[polarity];
    const double T = engine_state.phase_bank_period[bank];
    const float* tm = me.peak_times[polarity][bank];
    const float* tr = re.peak_times[polarity][bank];
    auto at = [](const float* times, int i) { return i >= 0 && i < kEntries ? times[i] : -1.0f; };
    int n = std::min(cm, cr);
    double sum = 0;
    int pairs = 0;
    if (T > 0) {
        // A measured half-wave left from the last point meets the first reference one here: left
        // 30 samples before the border, with the reference at 90, the difference is 120 samples,
        // or 90 degrees at T = 480.
        if (X > 0 && Y == 0) {
            sum = 360 * (at(tr, 0) + Dm) / T;
            pairs = 1;
            if (cr <= n) --n;
        }
        if (Y > 0 && X == 0) {
            sum += 360 * (-at(tm, 0) - Dr) / T;
            ++pairs;
            if (cm <= n) --n;
        }
        for (int i = 0; i < n; ++i)
            if (i + X <= n && i + Y <= n) {
                sum += 360 * (at(tr, i + X) - at(tm, i + Y)) / T;
                ++pairs;
            }
    }
    const int last = cx.bank_lengths[bank] - 1;
    auto carry = [&](const float* times) {
        return n < 0 ? static_cast<float>(last) : last - at(times, n);
    };
    // Totals that agree, leftovers included, clear the carry. Otherwise entry n is the first
    // unpaired one and its distance to the block's last sample is kept.
    if (cm + X == cr + Y) {
        X = Y = 0;
        Dm = Dr = 0;
    } else if (cr < cm) {
        Dm = carry(tm);
        X = cm - cr;
    } else if (cm < cr) {
        Dr = carry(tr);
        Y = cr - cm;
    } else {
        if (X > 0) Dm = carry(tm);
        if (Y > 0) Dr = carry(tr);
    }
    return pairs > 0 ? -sum / pairs : 0;
}

int phase_code(const LoadedType& loaded, double p, double q, int j, int s, int t) {
    const double offset = engine_state.phase_context.offset - loaded.setup.P_OFFSET[t][s];
    p += offset;
    q += offset;
    // Values more than 300 degrees apart lie on both sides of a full turn: 350 and 10 would
    // average to 180, while 350 and 370 give 360.
    if (p - q > 300) q += 360;
    if (q - p > 300) p += 360;
    double a = (p + q) / 2;
    const int count = engine_state.phase_context.count;
    int s2 = loaded.setup.P_ST2XPT[t][s], s4 = loaded.setup.P_ST4XPT[t][s];
    const bool reverse = loaded.setup.SWEEP_REV[s] == 1;
    if (reverse) {
        s2 = count - 1 - s2;
        s4 = count - 1 - s4;
    }
    auto before = [&](int limit) { return reverse ? j > limit : j < limit; };
    double range = 0;
    switch (loaded.setup.P_SCALE[t][s]) {
        case 0:
            range = 360;
            break;
        case 1:
            range = before(s2) ? 360 : 720;
            break;
        case 2:
            range = before(s4) ? 360 : 1440;
            break;
        case 3:
            range = !before(s4) ? 1440 : before(s2) ? 360 : 720;
            break;
        default:
            return 2047;
    }
    const bool smoothing = loaded.setup.smooth_d[t][s][GROUP_PHASE] > 0;
    // Folds once by the width of the scale: 400 degrees at range 360 become -320. With smoothing
    // on, finish_phase_analysis does this on the codes.
    if (!smoothing) {
        if (a > range)
            a -= 2 * range;
        else if (a < -range)
            a += 2 * range;
    }
    // Positive phase lies below the middle: 90 degrees at range 360 give 2047 - 512 = 1535, and
    // -320 give 3867.
    int code = 2047 + static_cast<int>(std::trunc(-2048 * a / range));
    if (!smoothing) code = std::clamp(code, 0, 4095);
    return code;
}
