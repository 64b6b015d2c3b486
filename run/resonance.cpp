/*
 * Analyses a unit's impedance curve: it finds the minimum and the resonance peak, derives Q and
 * EBP from them and judges them against the type's limits. measure_resonance_verdict has to run
 * first, because it leaves points, levels, Q and ebp_qms in run_state, where compute_ebp_value,
 * ebp_verdict and qr_failed read them. Both Q functions likewise work from the res_point and
 * res_level stored there. find_resonance is independent of that and sets r2_point and r2_level.
 * Levels are raw codes, which lin_log makes read as dB or ohm.
 */
#include "run/resonance.h"

#include <algorithm>
#include <cmath>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "run/links.h"
#include "run/run_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

const std::int16_t* impedance_curve(const LoadedType& loaded) {
    return loaded.curves.input_data + GROUP_C * INPUT_BLOCK;
}

bool ohm_scale(const LoadedType& loaded, int s) {
    return loaded.setup.lin_log[s][2] != 0;
}

// Zmax for Q and EBP: a level of 0 dB or less is not turned into ohm.
double zmax_ohm(const LoadedType& loaded, int s) {
    const double z = impedance_value(loaded, run_state.res_level, s);
    if (ohm_scale(loaded, s)) return z;
    // 40 dB gives 10 to the power 2, so 100 ohm, while -10 dB returns -0.5; compute_q_from_re
    // tells the two cases apart by z > 0.
    return z / 20 > 0 ? std::pow(10.0, z / 20) : z / 20;
}

int point_count(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 1, MAX_POINTS);
}

std::int16_t hundredths(double q) {
    // Cut toward zero, then clamped to 16 bits: 0.789 gives 78, and 400 gives 32767 instead of
    // wrapping round.
    return static_cast<std::int16_t>(std::clamp(std::trunc(100 * q), -32768.0, 32767.0));
}

// Point frequency by the sweep's formula, in double.
double sweep_frequency(const LoadedType& loaded, int s, int i) {
    const double start = loaded.setup.START_FREQ[s], end = loaded.setup.END_FREQ[s];
    // Even steps on a logarithmic axis: index 0 gives START_FREQ and the last index END_FREQ. From
    // 20 to 20000 Hz over 301 points, index 100 lies at 200 Hz.
    return start * std::pow(10.0, i * std::log10(end / start) / (point_count(loaded, s) - 1));
}

// One scan of the extreme search and its plateau bookkeeping.
struct Scan {
    // candidate is the last point taken as best, plateau the steps counted to its flat top, and
    // dev the deviating points since the last tie, which count only once another tie follows.
    int candidate = 0;
    int plateau = 0;
    int dev = 0;
};

// Walks from start in direction dir and takes the points that equal or beat the best so far. It
// stops at the first point worse than the best by more than h, so a higher peak behind such a dip
// is not seen from this side; extreme() therefore scans from both ends.
Scan scan(const std::int16_t* c, int n, int start, int dir, bool max, int h) {
    Scan r;
    r.candidate = start;
    int best = max ? 0 : CURVE_MAX;
    int ref = c[start];
    for (int i = start; i >= 0 && i < n; i += dir) {
        const int v = c[i];
        if (max ? v >= best : v <= best) {
            if (v == best) {
                // With dev at 0 and a best of 100, the values 98, 98, 100 add 3 to plateau: the
                // two deviating points lie between equal tops and belong to the flat part.
                r.plateau += r.dev + 1;
                r.dev = 0;
            } else if (max ? v > ref + h : v < ref - h) {
                r.plateau = 0;
            } else if (r.dev < 4) {
                ++r.dev;
            } else {
                r.dev = 0;
                r.plateau = 0;
                // best still holds the level before this point, since it is updated further down;
                // the order of these assignments matters.
                ref = best;
            }
            r.candidate = i;
            best = v;
        } else {
            if (max ? v < best - h : v > best + h) break;
            if (r.dev < 4)
                ++r.dev;
            else
                r.dev = 0;
        }
    }
    return r;
}

// The plateau may go on past the window edge `edge`, away from the window.
void extend(const std::int16_t* c, int n, int edge, int dir, bool max, int h, Scan& r) {
    // Goes on with the plateau and dev that scan() left, but compares with the edge point's level.
    // It ends at a fifth deviating point in a row or at one worse than the edge by more than h.
    const int e = c[edge];
    for (int i = edge + dir; i >= 0 && i < n; i += dir) {
        const int v = c[i];
        if (v == e) {
            r.plateau += r.dev + 1;
            r.dev = 0;
        } else if (r.dev < 4 && (max ? v >= e - h : v <= e + h)) {
            ++r.dev;
        } else {
            break;
        }
    }
}

int extreme(const LoadedType& loaded, int s, bool max, bool window_on, int lo_edge, int hi_edge,
            bool min_extra_step) {
    const std::int16_t* c = impedance_curve(loaded);
    const int n = point_count(loaded, s);
    // How far a level may stray, in raw codes, and still count as flat; on the ohm scale 61 codes
    // are about 0.74 ohm (50 x 61 / 4096).
    const int h = ohm_scale(loaded, s) ? 61 : 15;
    const int cap = loaded.setup.POINT[s] <= 250 ? 249 : 499;
    const int lo = window_on ? std::clamp(lo_edge, 0, n - 1) : 0;
    const int hi = window_on ? std::clamp(hi_edge, 0, n - 1) : n - 1;

    Scan a = scan(c, n, lo, +1, max, h);
    // The plateau reaches back to the window's edge, so its part outside is counted as well;
    // without it the middle would be pulled into the window.
    if (a.candidate - (a.plateau + a.dev) <= lo) extend(c, n, lo, -1, max, h, a);
    Scan b = scan(c, n, hi, -1, max, h);
    if (b.candidate + b.plateau + b.dev >= hi) extend(c, n, hi, +1, max, h, b);
    // Moves from the plateau's far end to its middle: candidate 110 with plateau 6 gives 107, or
    // 106 with the extra step. The scan from above moves the other way, rounding up.
    if (a.plateau > 0) a.candidate -= a.plateau / 2 + (min_extra_step ? 1 : 0);
    if (b.plateau > 0) b.candidate += (b.plateau + 1) / 2;
    // Clamped to the curve but not to the window, so a plateau that runs past an edge can put the
    // point outside, which the callers' window tests then report.
    const int pa = std::clamp(a.candidate, 0, std::min(cap, n - 1));
    const int pb = std::clamp(b.candidate, 0, std::min(cap, n - 1));
    if (max) return c[pa] >= c[pb] ? pa : pb;
    return c[pa] <= c[pb] ? pa : pb;
}

// The frequencies at which val() falls through `level` on either side of the
// resonance point; false when a side has no crossing.
template <typename Val>
bool crossings(const LoadedType& loaded, int s, double level, Val val, double* f1, double* f2) {
    const int n = point_count(loaded, s);
    const int p = std::clamp<int>(run_state.res_point, 0, n - 1);
    if (val(p) < level) return false;
    int hi = p;
    for (int i = p; i < n && val(i) >= level; ++i) hi = i;
    // A curve that ends above the level has no crossing; one that ends exactly on it has its
    // crossing at the last point.
    if (hi == n - 1 && val(n - 1) > level) return false;
    int lo = p;
    for (int i = p; i >= 0 && val(i) >= level; --i) lo = i;
    if (lo == 0 && val(0) > level) return false;

    const int jh = hi < n - 1 ? hi + 1 : hi;
    const double vh = hi < n - 1 ? val(hi + 1) : level;
    // The share of the way to the next point at which the level is met: values 54 and 46 around a
    // level of 50 give 0.5.
    const double fh = val(hi) == vh ? 0 : (val(hi) - level) / (val(hi) - vh);
    const int jl = lo >= 2 ? lo - 1 : lo;
    const double vl = lo >= 2 ? val(lo - 1) : level;
    const double fl = val(lo) == vl ? 0 : (val(lo) - level) / (val(lo) - vl);
    *f2 = sweep_frequency(loaded, s, hi) +
          (sweep_frequency(loaded, s, jh) - sweep_frequency(loaded, s, hi)) * fh;
    *f1 = sweep_frequency(loaded, s, lo) +
          (sweep_frequency(loaded, s, jl) - sweep_frequency(loaded, s, lo)) * fl;
    // The callers divide by the difference, so equal or reversed frequencies count as no crossing.
    return *f2 > *f1;
}

}  // namespace

bool resonance_test_on(const LoadedType& loaded, int s, int k) {
    return loaded.setup.RES_START[k][s] >= 0 && loaded.setup.RES_END[k][s] > 0;
}

double impedance_value(const LoadedType& loaded, int raw, int s) {
    return raw_to_impedance(loaded, static_cast<short>(raw), static_cast<short>(s));
}

double impedance_ohm(const LoadedType& loaded, int raw, int s) {
    const double z = impedance_value(loaded, raw, s);
    return ohm_scale(loaded, s) ? z : std::pow(10.0, z / 20);
}

std::int16_t measure_resonance_verdict(LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const std::int16_t* c = impedance_curve(loaded);
    const int n = point_count(loaded, s);

    // Minimum: the last point at the lowest level, moved down by half the
    // count of every later point at that level, in a row or not. Q and EBP
    // start from the level there.
    int m = CURVE_MAX, zmin = 0, ties = 0;
    for (int i = 0; i < n; ++i) {
        if (c[i] > m) continue;
        ties = c[i] == m ? ties + 1 : 0;
        m = c[i], zmin = i;
    }
    // With the lowest level at points 40 to 43, ties is 3 and zmin moves from 43 to 41.
    if (ties > 0) zmin = std::max(0, zmin - (ties + 1) / 2);
    run_state.zmin_point = static_cast<std::int16_t>(zmin);
    run_state.zmin_level = c[zmin];

    const bool on = resonance_test_on(loaded, s, k);
    run_state.res_point = static_cast<std::int16_t>(extreme(
        loaded, s, true, on, loaded.setup.RES_START[k][s], loaded.setup.RES_END[k][s], false));
    // Both Q functions read res_point and res_level, so these are set before Q is worked out.
    run_state.res_level = c[run_state.res_point];
    std::int16_t verdict = 0;
    if (on && (run_state.res_point >= loaded.setup.RES_END[k][s] ||
               run_state.res_point <= loaded.setup.RES_START[k][s]))
        verdict = 1;

    const double zmin_ohm = impedance_ohm(loaded, run_state.zmin_level, s);
    // The resistance Q and EBP start from: the type's Re, the impedance
    // minimum or the Re measured by the pulse.
    const double resistance[3] = {loaded.setup.Q_RE[k][s], zmin_ohm, measured_re()};
    // Q_TYPE 1..6: which resistance, by which method.
    constexpr int kQSource[6] = {0, 1, 0, 1, 2, 2}, kQMethod[6] = {0, 0, 1, 1, 0, 1};
    const int q_type = loaded.setup.Q_TYPE[k][s];
    // Q_TYPE 4 reads entry 3 of both tables: the resistance at the impedance minimum with kind 1.
    // A value outside 1 to 6 takes the bandwidth Q.
    const double q = q_type >= 1 && q_type <= 6
                         ? compute_q_from_re(loaded, s, resistance[kQSource[q_type - 1]],
                                             kQMethod[q_type - 1], k)
                         : compute_bandwidth_q(loaded, s);
    run_state.q_x100 = hundredths(q);
    // Missing crossings also clear run_state.q_x100 here, whatever the method.
    run_state.q_bw_x100 = hundredths(compute_bandwidth_q(loaded, s));

    const int ebp_type = loaded.setup.EBP_TYPE[k][s];
    if (ebp_type >= 0 && ebp_type <= 2) {
        run_state.ebp_qms = compute_q_from_re(loaded, s, resistance[ebp_type], 0, k);
        // Type 0 leaves ebp_re alone, because compute_ebp_value then reads Q_RE directly.
        if (ebp_type != 0) run_state.ebp_re = resistance[ebp_type];
    }
    return verdict;
}

std::int16_t find_resonance(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const int start = loaded.setup.R_START[k][s], end = loaded.setup.R_END[k][s];
    const bool on = start >= 0 && end > 0;
    const bool max = loaded.setup.R_MODE[k][s] == 0;
    run_state.r2_point = static_cast<std::int16_t>(extreme(loaded, s, max, on, start, end, !max));
    run_state.r2_level = impedance_curve(loaded)[run_state.r2_point];
    if (!on) return 0;
    // A maximum exactly on an edge of the window passes, while a minimum on the edge fails.
    if (max) return run_state.r2_point > end || run_state.r2_point < start;
    return run_state.r2_point >= end || run_state.r2_point <= start;
}

double compute_bandwidth_q(const LoadedType& loaded, int system) {
    const int s = system;
    const std::int16_t* c = impedance_curve(loaded);
    double level;
    if (!ohm_scale(loaded, s))
        level = run_state.res_level - 246;
    else
        level = run_state.res_level > 2 ? std::trunc(0.707 * run_state.res_level) : -1;
    if (level <= 0) return 0;
    double f1 = 0, f2 = 0;
    if (!crossings(
            loaded, s, level, [c](int i) { return static_cast<double>(c[i]); }, &f1, &f2)) {
        run_state.q_x100 = 0;
        return 0;
    }
    // A resonance at 50 Hz with crossings at 45 and 55 Hz gives a Q of 5.
    return sweep_frequency(loaded, s, run_state.res_point) / (f2 - f1);
}

double compute_q_from_re(LoadedType& loaded, int system, double re, int kind, int) {
    const int s = system;
    const double z = zmax_ohm(loaded, s);
    const double r0 = re > 0 && z > 0 ? z / re : 1;
    // This is the geometric mean of re and z: 4 and 64 ohm give r0 = 16 and a level of 16 ohm. On
    // the dB scale the level is turned back into dB, as val() reads there.
    double level = re * std::sqrt(r0);
    if (!ohm_scale(loaded, s) && z > 0) level = 20 * std::log10(level);
    double q = 0, f1 = 0, f2 = 0;
    const std::int16_t* c = impedance_curve(loaded);
    // The curve as its scale reads at display range 0 and window 0.
    auto val = [&](int i) { return impedance_value(loaded, c[i], s); };
    if (level > 0 && crossings(loaded, s, level, val, &f1, &f2)) {
        q = sweep_frequency(loaded, s, run_state.res_point) * std::sqrt(r0) / (f2 - f1);
        if (kind == 1) q /= r0;
    }
    return q;
}

void compute_ebp_value(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const double f0 = point_frequencies(s)[std::clamp<int>(run_state.res_point, 0, MAX_POINTS - 1)];
    const double z = zmax_ohm(loaded, s);
    const int type = loaded.setup.EBP_TYPE[k][s];
    const double re = type == 1 || type == 2 ? run_state.ebp_re : loaded.setup.Q_RE[k][s];
    double v = 0;
    // With f0 = 50, z = 64, re = 4 and ebp_qms = 10 this is 50 x 15 / 10 = 75.
    if (run_state.ebp_qms > 0 && re > 0) v = f0 * (z / re - 1) / run_state.ebp_qms;
    run_state.ebp_value = v > 999 ? 999.9 : v;
}

char ebp_verdict(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    compute_ebp_value(loaded, s, k);
    const int high = loaded.setup.EBP_HIGH[k][s], low = loaded.setup.EBP_LOW[k][s];
    if (!resonance_test_on(loaded, s, k) || loaded.setup.group_enabled[s][2] != 1 || high == 0 ||
        low == 0 || run_state.ebp_value <= 0)
        return '*';
    // The limits are kept in hundredths, so an EBP_HIGH of 5000 means 50. '*' above stands for not
    // judged, '1' for failed.
    return run_state.ebp_value > high * 0.01 || run_state.ebp_value < low * 0.01 ? '1' : '0';
}

std::int16_t qr_failed(const LoadedType& loaded, int system, int step) {
    const int s = system, k = step;
    const double high = loaded.setup.QR_HIGH[k][s], low = loaded.setup.QR_LOW[k][s];
    if (high <= 0 || low <= 0) return 0;
    const double qr = impedance_ohm(loaded, run_state.res_level, s);
    return qr > high || qr < low;
}
