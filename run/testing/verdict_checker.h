#pragma once
// A second reading of a unit's stored results, written from the rules of the
// evaluation and the result records alone: from a type's setup and limits and
// a unit's stored curves it works out every verdict character, value text and
// the approval the station ought to have stored, and names each place where
// the stored ones differ. It shares no code with the evaluation: only the
// type's members and the stored files come in.
//
// Where the station keeps a rule of its own on purpose (a test of a channel
// that is not measured judges nothing, a failure is never cleared by another,
// every verdict that rejects shows in the records), the place is marked
// "The station:" below.
// What it cannot recompute from the stored files (the polarity, the measured
// Re, the noise check, Hi-2) it takes from the stored unit, or refuses the
// type.
//
// Every scale is read by its own conversion: dBV, dB SPL on the automatic
// range (worked out from the microphone sensitivity the data record keeps),
// volts, and channel C in dBR or ohm. Limits come in as the tables store
// them and are held as a channel shown in dB SPL holds them; adaptive limits
// (Production) follow the running averages of the units approved before,
// held on the stored scale.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "typedb/type_setup.h"

namespace verdict_check {

// One system and chain step of a type as its tables hold it.
struct Type {
    const TypeSetup* t = nullptr;
    // The limit buffers, whole, as the tables store them: a channel shown in
    // dB SPL on its stored scale, not moved to its range.
    const std::int16_t* upper = nullptr;
    const std::int16_t* lower = nullptr;
    bool extra_limits = false;  // the 2nd and 3rd bands of channel A
    int s = 0, k = 0;
};

// What the station left of one unit.
struct StoredUnit {
    std::string result;                      // the data record's result text, 0..178
    std::map<int, std::vector<int>> curves;  // by block id: 1..4 A..D, 5 C2, 6 phase, ...
    std::string verdicts;                    // the result record's 30 verdict characters
    std::vector<std::string> values;         // its 15 value texts
    // As the station showed it; no file holds it, so only a run that saw
    // the unit judged knows it.
    std::optional<bool> approved;
    int fit_shift = 0;  // the shift the level readout shows
    // The Re the station measured, where a run that saw the unit knows it;
    // the record keeps it to two decimals.
    std::optional<double> measured_re;
    // The data record's reference block: the microphone sensitivity channel
    // A was measured with and the SPL switches of channels A..D.
    double mic_sensitivity = 0;
    int spl_flags[4] = {};
};

// The 30 tests of a result record, in field order.
inline constexpr const char* kTests[30] = {
    "ChA",  "ChB",   "ChC",   "ChD", "Pol",  "Sen",   "Res",  "F",     "Loud", "Q",
    "I",    "ChA-2", "ChA-3", "Ave", "Ave1", "Ave2",  "Sen1", "Sen2",  "Sen3", "Sen4",
    "Sen5", "Phase", "Thd",   "EBP", "Bl",   "Slope", "Hi-2", "R-res", "R-23", "QR"};
inline constexpr const char* kValues[15] = {
    "Res Freq", "Res Val",  "Min Freq", "Min Val", "Q Val",     "F Val",      "Loud Val", "Ave Val",
    "Ave1 Val", "Ave2 Val", "EBP Val",  "RE Val",  "Slope Val", "R-res Freq", "R-res Val"};

namespace detail {

// Frequencies of the points as the sweep plays them: a running double
// multiplied by the step ratio, kept as float.
inline std::vector<float> point_frequencies(const TypeSetup& t, int s) {
    const int n = t.POINT[s];
    std::vector<float> f(static_cast<std::size_t>(std::max(n, 1)));
    const double start = t.START_FREQ[s], end = t.END_FREQ[s];
    f[0] = static_cast<float>(start);
    const double q = std::pow(10.0, (std::log10(end) - std::log10(start)) / (n - 1));
    double v = start;
    for (int i = 1; i < n; ++i) f[static_cast<std::size_t>(i)] = static_cast<float>(v *= q);
    return f;
}

// The frequency the Q methods take, in double.
inline double q_frequency(const TypeSetup& t, int s, int i) {
    const double start = t.START_FREQ[s], end = t.END_FREQ[s];
    return start * std::pow(10.0, i * std::log10(end / start) / (t.POINT[s] - 1));
}

inline constexpr double kTopDb[18] = {40, 34,  30,  26,  20,  14,  10,  6,   0,
                                      -6, -10, -14, -20, -26, -30, -34, -40, -50};
inline constexpr double kFullScale[18] = {100, 50,    31.6, 20,  10,   5,      3.16, 2,    1,
                                          0.5, 0.316, 0.2,  0.1, 0.05, 0.0316, 0.02, 0.01, 0.00316};

// Channel A in its unit: dBV, dB SPL on SPL range `spl_range`, or volts.
inline double channel_a_level(const TypeSetup& t, int s, int code, int spl_range = 0) {
    const int gain = std::clamp<int>(t.channel_gain[s][0], 0, 17);
    const double v = code;
    if (t.lin_log[s][0] != 0) return std::clamp(kFullScale[gain] * v / 4096.0, 0.0, 100.0);
    if (t.spl_scale[s][0] == 1) {
        const double top = 210 - 10 * std::clamp(spl_range, 0, 15);
        return std::clamp(top - (80 - v / 51.2), -20.0, 210.0);
    }
    return std::clamp(kTopDb[gain] - (80 - v / 51.2), -120.0, 40.0);
}

// How the curves of channels A..D are held: the automatic SPL range of a
// channel shown in dB SPL, its top the next 10 dB above the level the input's
// full scale reads, and the codes its curves and limits are held below their
// stored scale.
struct Held {
    int range[4] = {};
    int steps[4] = {};
};
inline Held held_scale(const TypeSetup& t, int s, double mic) {
    Held h;
    for (int ch : {0, 1, 3}) {
        if (t.lin_log[s][ch] != 0 || t.spl_scale[s][ch] != 1) continue;
        const double c = 94 + mic + kTopDb[std::clamp<int>(t.channel_gain[s][ch], 0, 17)];
        const int x = std::clamp(static_cast<int>(std::ceil(c / 10)), 6, 21);
        h.range[ch] = 21 - x;
        h.steps[ch] = static_cast<int>(std::trunc((10.0 * x - c) * 4096 / 80));
    }
    return h;
}

// The limit buffers as a unit is judged with them: each channel shown in dB
// SPL moved down to its range, and clamped to the curve scale.
struct Limits {
    std::vector<std::int16_t> upper, lower;
};
inline constexpr std::size_t kLimitPoints = 19500;
inline Limits held_limits(const Type& type, const Held& h) {
    Limits l{std::vector<std::int16_t>(type.upper, type.upper + kLimitPoints),
             std::vector<std::int16_t>(type.lower, type.lower + kLimitPoints)};
    auto move = [&](std::size_t block, int steps) {
        for (std::size_t i = 0; i < 500; ++i)
            for (auto* c : {&l.upper, &l.lower})
                (*c)[block + i] =
                    static_cast<std::int16_t>(std::clamp((*c)[block + i] - steps, 0, 4095));
    };
    const auto s = static_cast<std::size_t>(type.s);
    for (int ch : {0, 1, 3})
        if (h.steps[ch] != 0) move(s * 2000 + static_cast<std::size_t>(ch) * 500, h.steps[ch]);
    if (h.steps[0] != 0 && type.extra_limits) {
        move(6000 + s * 1000, h.steps[0]);
        move(6500 + s * 1000, h.steps[0]);
    }
    return l;
}

// Channel C on the dBR scale: dB above 1 ohm, 81.92 codes a dB.
inline double dbr(int code) {
    return std::clamp(code / 81.92, 0.0, 50.0);
}
inline double ohm(int code) {
    return std::pow(10.0, dbr(code) / 20);
}
// Channel C as its scale reads at display range 0: dBR, or ohm on the ohm
// scale, 50 ohm full scale over 4096 codes; and in ohm on either.
inline bool ohm_scale(const TypeSetup& t, int s) {
    return t.lin_log[s][2] != 0;
}
inline double impedance_value(const TypeSetup& t, int s, int code) {
    return ohm_scale(t, s) ? std::clamp(50.0 * code / 4096, 0.0, 5000.0) : dbr(code);
}
inline double impedance_ohm(const TypeSetup& t, int s, int code) {
    return ohm_scale(t, s) ? impedance_value(t, s, code) : ohm(code);
}

// "12.34": the value's hundredths, truncated.
inline std::string two_decimals(long d) {
    const long f = std::labs(d % 100);
    return std::to_string(d / 100) + "." + (f < 10 ? "0" : "") + std::to_string(f);
}
inline std::string one_decimal(long v) {
    return std::to_string(v / 10) + "." + std::to_string(std::labs(v % 10));
}
inline long trunc(double x) {
    return static_cast<long>(std::trunc(x));
}
inline std::string db_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f dB", v);
    return text;
}
inline std::string field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// The least-squares slope of channel A over the slope test's span, in the
// unit and presentation the type asks for; not a number where the span
// holds fewer than two points or the unit is none of the three.
inline double curve_slope(const TypeSetup& t, int s, int k, const std::vector<float>& f,
                          const std::vector<int>& a, int spl_range = 0) {
    const int n = static_cast<int>(std::min(f.size(), a.size()));
    const double start = t.SLP_START[k][s], end = t.SLP_END[k][s];
    const int unit = t.SLP_HZPTS[k][s];
    auto fr = [&](int i) { return static_cast<double>(f[static_cast<std::size_t>(i)]); };
    int i0 = 0, i1 = 0;
    if (n > 0 && end > start) {
        for (int i = 0; i < n && fr(i) <= start; ++i) i0 = i;
        if (i0 < n - 1 && start >= fr(i0) + (fr(i0 + 1) - fr(i0)) / 2) ++i0;
        for (int i = i0; i < n && fr(i) <= end; ++i) i1 = i;
        if (i1 < n - 1 && end >= fr(i1) + (fr(i1 + 1) - fr(i1)) / 2) ++i1;
    }
    auto octaves = [&](int i) { return (std::log10(fr(i)) - std::log10(fr(i0))) / 0.301; };
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = i0; i < i1 && unit >= 0 && unit <= 2; ++i) {
        const double x = unit == 0 ? fr(i) : unit == 1 ? i - i0 + 1 : octaves(i);
        const double y = channel_a_level(t, s, a[static_cast<std::size_t>(i)], spl_range);
        sx += x, sy += y, sxy += x * y, sxx += x * x;
    }
    const double m = i1 - i0;
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    if (t.SLP_SPAN[k][s] == 1)
        return unit == 0 ? slope * (end - start) : unit == 1 ? slope * m : slope * octaves(i1);
    return unit == 0 ? slope * 1000 : slope;
}

// A slope as the records write it.
inline std::string slope_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, v < 10 ? "%6.4f" : v < 100 ? "%6.3f" : "%6.2f", v);
    return text;
}

// The extreme search over the impedance curve c in a window lo..hi.
struct Scan {
    int at = 0, plateau = 0, dev = 0;
};
inline Scan scan(const std::vector<int>& c, int start, int dir, bool max, int h) {
    const int n = static_cast<int>(c.size());
    Scan r;
    r.at = start;
    int best = max ? 0 : 4095, ref = c[static_cast<std::size_t>(start)];
    for (int i = start; i >= 0 && i < n; i += dir) {
        const int v = c[static_cast<std::size_t>(i)];
        if (max ? v >= best : v <= best) {
            if (v == best) {
                r.plateau += r.dev + 1, r.dev = 0;
            } else if (max ? v > ref + h : v < ref - h) {
                r.plateau = 0;
            } else if (r.dev < 4) {
                ++r.dev;
            } else {
                r.dev = 0, r.plateau = 0, ref = best;
            }
            r.at = i, best = v;
        } else {
            if (max ? v < best - h : v > best + h) break;
            r.dev = r.dev < 4 ? r.dev + 1 : 0;
        }
    }
    return r;
}
inline void extend(const std::vector<int>& c, int edge, int dir, bool max, int h, Scan& r) {
    const int n = static_cast<int>(c.size()), e = c[static_cast<std::size_t>(edge)];
    for (int i = edge + dir; i >= 0 && i < n; i += dir) {
        const int v = c[static_cast<std::size_t>(i)];
        if (v == e) {
            r.plateau += r.dev + 1, r.dev = 0;
        } else if (r.dev < 4 && (max ? v >= e - h : v <= e + h)) {
            ++r.dev;
        } else {
            break;
        }
    }
}
inline int extreme(const std::vector<int>& c, int points_field, bool max, bool on, int lo_edge,
                   int hi_edge, int h, bool min_extra_step) {
    const int n = static_cast<int>(c.size());
    const int cap = std::min(points_field <= 250 ? 249 : 499, n - 1);
    const int lo = on ? std::clamp(lo_edge, 0, n - 1) : 0;
    const int hi = on ? std::clamp(hi_edge, 0, n - 1) : n - 1;
    Scan a = scan(c, lo, +1, max, h);
    if (a.at - (a.plateau + a.dev) <= lo) extend(c, lo, -1, max, h, a);
    Scan b = scan(c, hi, -1, max, h);
    if (b.at + b.plateau + b.dev >= hi) extend(c, hi, +1, max, h, b);
    if (a.plateau > 0) a.at -= a.plateau / 2 + (min_extra_step ? 1 : 0);
    if (b.plateau > 0) b.at += (b.plateau + 1) / 2;
    const int pa = std::clamp(a.at, 0, cap), pb = std::clamp(b.at, 0, cap);
    const int va = c[static_cast<std::size_t>(pa)], vb = c[static_cast<std::size_t>(pb)];
    return max ? (va >= vb ? pa : pb) : (va <= vb ? pa : pb);
}

// Where val() falls through `level` on either side of point p: false when a
// side has none. The station: a bandwidth of nothing gives no Q either.
template <typename Val>
bool crossings(const TypeSetup& t, int s, int n, int p, double level, Val val, double& f1,
               double& f2) {
    if (val(p) < level) return false;
    int hi = p, lo = p;
    for (int i = p; i < n && val(i) >= level; ++i) hi = i;
    if (hi == n - 1 && val(n - 1) > level) return false;
    for (int i = p; i >= 0 && val(i) >= level; --i) lo = i;
    if (lo == 0 && val(0) > level) return false;
    const int jh = hi < n - 1 ? hi + 1 : hi, jl = lo >= 2 ? lo - 1 : lo;
    const double vh = hi < n - 1 ? val(hi + 1) : level, vl = lo >= 2 ? val(lo - 1) : level;
    const double fh = val(hi) == vh ? 0 : (val(hi) - level) / (val(hi) - vh);
    const double fl = val(lo) == vl ? 0 : (val(lo) - level) / (val(lo) - vl);
    auto f = [&](int i) { return q_frequency(t, s, i); };
    f2 = f(hi) + (f(jh) - f(hi)) * fh;
    f1 = f(lo) + (f(jl) - f(lo)) * fl;
    return f2 > f1;
}

inline std::int16_t hundredths(double q) {
    return static_cast<std::int16_t>(std::clamp(std::trunc(100 * q), -32768.0, 32767.0));
}

// Everything the impedance curve gives.
struct Impedance {
    int zmin = 0, res = 0, r2 = 0;
    std::int16_t res_verdict = 0;
    std::int16_t q_x100 = 0, q_bw_x100 = 0;
    double ebp = 0;
    int r2_outside = 0;
};

inline Impedance impedance(const TypeSetup& t, int s, int k, const std::vector<int>& c,
                           double measured_re) {
    Impedance z;
    const int n = static_cast<int>(c.size());
    const bool lin = ohm_scale(t, s);
    const int h = lin ? 61 : 15;
    int m = 4095, ties = 0;
    for (int i = 0; i < n; ++i)
        if (c[static_cast<std::size_t>(i)] <= m) {
            ties = c[static_cast<std::size_t>(i)] == m ? ties + 1 : 0;
            m = c[static_cast<std::size_t>(i)], z.zmin = i;
        }
    if (ties > 0) z.zmin = std::max(0, z.zmin - (ties + 1) / 2);

    const bool res_on = t.RES_START[k][s] >= 0 && t.RES_END[k][s] > 0;
    z.res = extreme(c, t.POINT[s], true, res_on, t.RES_START[k][s], t.RES_END[k][s], h, false);
    if (res_on && (z.res >= t.RES_END[k][s] || z.res <= t.RES_START[k][s])) z.res_verdict = 1;
    const int res_level = c[static_cast<std::size_t>(z.res)];
    const double zmin = impedance_ohm(t, s, c[static_cast<std::size_t>(z.zmin)]);
    // Zmax in ohm; on the dBR scale a level of 0 dB or less is not turned
    // into ohm.
    auto zmax_ohm = [&] {
        if (lin) return impedance_value(t, s, res_level);
        const double d = dbr(res_level) / 20;
        return d > 0 ? std::pow(10.0, d) : d;
    };

    auto q_from_re = [&](double re, int kind) {
        const double zmax = zmax_ohm();
        const double r0 = re > 0 && zmax > 0 ? zmax / re : 1;
        double level = re * std::sqrt(r0);
        if (!lin && zmax > 0) level = 20 * std::log10(level);
        double f1 = 0, f2 = 0;
        auto val = [&](int i) {
            return lin ? impedance_value(t, s, c[static_cast<std::size_t>(i)])
                       : std::clamp(c[static_cast<std::size_t>(i)] / 81.92, 0.0, 70.0);
        };
        if (level <= 0 || !crossings(t, s, n, z.res, level, val, f1, f2)) return 0.0;
        const double q = q_frequency(t, s, z.res) * std::sqrt(r0) / (f2 - f1);
        return kind == 1 ? q / r0 : q;
    };
    auto bandwidth_q = [&] {
        const double level = !lin            ? res_level - 246.0
                             : res_level > 2 ? std::trunc(0.707 * res_level)
                                             : -1.0;
        if (level <= 0) return 0.0;
        double f1 = 0, f2 = 0;
        auto val = [&](int i) { return static_cast<double>(c[static_cast<std::size_t>(i)]); };
        if (!crossings(t, s, n, z.res, level, val, f1, f2)) {
            z.q_x100 = 0;
            return 0.0;
        }
        return q_frequency(t, s, z.res) / (f2 - f1);
    };
    const double re_of[3] = {t.Q_RE[k][s], zmin, measured_re};
    switch (t.Q_TYPE[k][s]) {
        case 1:
            z.q_x100 = hundredths(q_from_re(re_of[0], 0));
            break;
        case 2:
            z.q_x100 = hundredths(q_from_re(re_of[1], 0));
            break;
        case 3:
            z.q_x100 = hundredths(q_from_re(re_of[0], 1));
            break;
        case 4:
            z.q_x100 = hundredths(q_from_re(re_of[1], 1));
            break;
        case 5:
            z.q_x100 = hundredths(q_from_re(re_of[2], 0));
            break;
        case 6:
            z.q_x100 = hundredths(q_from_re(re_of[2], 1));
            break;
        default:
            z.q_x100 = hundredths(bandwidth_q());
            break;
    }
    z.q_bw_x100 = hundredths(bandwidth_q());

    const int ebp_type = t.EBP_TYPE[k][s];
    if (ebp_type >= 0 && ebp_type <= 2) {
        const double qms = q_from_re(re_of[ebp_type], 0);
        const double re = ebp_type == 0 ? t.Q_RE[k][s] : re_of[ebp_type];
        const double zmax = zmax_ohm();
        const double f0 = point_frequencies(t, s)[static_cast<std::size_t>(z.res)];
        const double ebp = qms > 0 && re > 0 ? f0 * (zmax / re - 1) / qms : 0;
        z.ebp = ebp > 999 ? 999.9 : ebp;
    }

    const int rs = t.R_START[k][s], re_ = t.R_END[k][s];
    const bool r_on = rs >= 0 && re_ > 0;
    const bool max = t.R_MODE[k][s] == 0;
    z.r2 = extreme(c, t.POINT[s], max, r_on, rs, re_, h, !max);
    if (r_on) z.r2_outside = max ? (z.r2 > re_ || z.r2 < rs) : (z.r2 >= re_ || z.r2 <= rs);
    return z;
}

}  // namespace detail

// The verdicts the rules give a unit, and what its records ought to hold.
struct Expected {
    std::string verdicts;             // the 30 record characters
    std::vector<std::string> values;  // the 15 record texts
    std::string result;               // the data record's result text, 0..178
    bool approved = false;
    std::vector<std::string> refused;  // what the checker cannot judge
};

// `limits` the limit buffers the unit is judged with and `held` the scale its
// channels are held on.
inline Expected expected(const Type& type, const StoredUnit& u, const detail::Limits& limits,
                         const detail::Held& held) {
    using namespace detail;
    const TypeSetup& t = *type.t;
    const int s = type.s, k = type.k, n = t.POINT[s];
    Expected e;
    auto on = [&](int g) { return g >= 0 && g < 4 && t.group_enabled[s][g] == 1; };
    auto curve = [&](int id) -> const std::vector<int>* {
        const auto it = u.curves.find(id);
        if (it == u.curves.end() || static_cast<int>(it->second.size()) != n) {
            e.refused.push_back("curve block " + std::to_string(id) + " not stored whole");
            return nullptr;
        }
        return &it->second;
    };
    if (t.SWEEP_REV[s] != 0) e.refused.push_back("a falling sweep");
    if (t.H_ON[k][s] == 1 && on(0)) e.refused.push_back("Hi-2 (its curve is not stored)");
    // The record keeps the microphone of channel A's input only.
    const auto& mux = t.channel_options.MUX[s];
    for (int ch : {1, 3})
        if (on(ch) && t.spl_scale[s][ch] == 1 && mux[ch] != mux[0])
            e.refused.push_back("a channel in dB SPL on another input than channel A");
    if (!e.refused.empty()) return e;
    const std::vector<float> f = point_frequencies(t, s);
    auto upper = [&](int block, int i) {
        return limits.upper[static_cast<std::size_t>(block + i)];
    };
    auto lower = [&](int block, int i) {
        return limits.lower[static_cast<std::size_t>(block + i)];
    };
    auto outside = [&](const std::vector<int>& c, int block, int i) {
        const int v = c[static_cast<std::size_t>(i)];
        return v > upper(block, i) || v < lower(block, i);
    };
    auto any_outside = [&](const std::vector<int>& c, int block, int first, int last) {
        for (int i = std::max(first, 0); i <= std::min(last, n - 1); ++i)
            if (outside(c, block, i)) return true;
        return false;
    };

    // The stored channel A is the curve after the sensitivity fit's shift.
    std::vector<int> a_stored, a;
    if (on(0)) {
        if (const auto* c = curve(1)) a_stored = *c;
        a = a_stored;
        for (int& v : a) v -= u.fit_shift;
    }
    const double measured_re =
        u.measured_re ? *u.measured_re : std::atof(u.result.substr(140, 7).c_str());

    // The curve tests: bit b of the failure mask.
    std::int32_t mask = 0;
    int band2_accepted = type.extra_limits, band3_accepted = type.extra_limits;
    for (int g = 0; g < 4; ++g) {
        if (!on(g)) continue;
        const std::vector<int>* c = g == 0 ? &a : curve(g + 1);
        if (!c || c->empty()) continue;
        const int block = s * 2000 + g * 500;
        for (int i = 0; i < n; ++i) {
            if (outside(*c, block, i)) mask |= 1 << g;
            if (g != 0 || !type.extra_limits) continue;
            const int b2 = 6000 + s * 1000, b3 = 6500 + s * 1000;
            if (outside(*c, b2, i)) {
                mask |= 0x20;
                if (upper(block, i) < upper(b2, i) || lower(block, i) > lower(b2, i))
                    band2_accepted = 0;
            }
            if (outside(*c, b3, i)) {
                mask |= 0x40;
                if (upper(block, i) < upper(b3, i) || lower(block, i) > lower(b3, i))
                    band3_accepted = 0;
            }
        }
    }
    const bool c2_on = on(2) && t.filter_type[s][2] > 0;
    if (c2_on)
        if (const auto* c = curve(5); c && any_outside(*c, 9000 + s * 500, 0, n - 1)) mask |= 0x80;
    const bool phase_on = on(0) && t.P_ON[k][s] == 1;
    if (phase_on)
        if (const auto* c = curve(6);
            c && any_outside(*c, 10500 + s * 500, t.P_STARTPT[k][s], t.P_ENDPT[k][s]))
            mask |= 0x100;
    // The station: THD is judged on the channel T_IN names, wherever that is
    // measured.
    const bool thd_on = t.T_ON[k][s] == 1 && on(t.T_IN[k][s]);
    if (thd_on)
        if (const auto* c = curve(7))
            for (int i = 0; i < n; ++i)
                if (outside(*c, 12000 + s * 500, i)) mask |= 0x200;
    const bool bl_on = on(2) && t.B_ON[k][s] == 1;
    if (bl_on)
        if (const auto* c = curve(9);
            c && any_outside(*c, 15000 + s * 500, t.B_STARTPT[k][s], t.B_ENDPT[k][s]))
            mask |= 0x400;
    const int r23_in = t.R23_IN[k][s];
    const bool r23_on = t.R23_ON[k][s] == 1 && r23_in >= 0 && r23_in < 4 &&
                        (t.group_enabled[s][r23_in] == 1 || t.group_enabled[s][r23_in] == 3);
    if (r23_on)
        if (const auto* c = curve(11);
            c && any_outside(*c, 18000 + s * 500, t.R23_START[k][s], t.R23_END[k][s]))
            mask |= 0x4000;
    // The slope of channel A over its span. The station: a span without a
    // slope judges nothing.
    const double slope = on(0) ? curve_slope(t, s, k, f, a, held.range[0]) : 0;
    const bool slope_on = on(0) && t.lin_log[s][0] == 0 && t.SLP_UPPER[k][s] > t.SLP_LOWER[k][s] &&
                          std::isfinite(slope);
    if (slope_on && (slope > t.SLP_UPPER[k][s] || slope < t.SLP_LOWER[k][s])) mask |= 0x800;

    // The impedance curve: resonance, minimum, Q, EBP, R point.
    Impedance z;
    std::vector<int> c_curve;
    if (on(2))
        if (const auto* c = curve(3)) c_curve = *c;
    if (!c_curve.empty()) z = impedance(t, s, k, c_curve, measured_re);
    const int res_level = c_curve.empty() ? 0 : c_curve[static_cast<std::size_t>(z.res)];
    // The station: the R window rejects only where its record shows it.
    const bool r_window = on(2) && t.R_START[k][s] >= 0 && t.R_END[k][s] > t.R_START[k][s];
    if (r_window && z.r2_outside) mask |= 0x2000;
    const bool qr_record = on(2) && t.RES_START[k][s] >= 0 && t.RES_END[k][s] > t.RES_START[k][s];
    // The station: QR is the impedance at the resonance in ohm on either
    // scale.
    const bool qr_limits = t.QR_HIGH[k][s] > 0 && t.QR_LOW[k][s] > 0;
    if (qr_record && qr_limits &&
        (impedance_ohm(t, s, res_level) > t.QR_HIGH[k][s] ||
         impedance_ohm(t, s, res_level) < t.QR_LOW[k][s]))
        mask |= 0x8000;
    // The station: the resonance window judges only a measured channel C.
    const std::int16_t res_verdict = on(2) ? z.res_verdict : std::int16_t{0};

    auto judge = [](bool active, bool failed) { return !active ? '*' : failed ? '1' : '0'; };
    const bool res_set = t.RES_START[k][s] >= 0 && t.RES_END[k][s] >= 0 && on(2);
    const char q_char = judge(res_set && t.Q_HIGH[k][s] != 0 && t.Q_LOW[k][s] != 0 && z.q_x100 > 0,
                              z.q_x100 > t.Q_HIGH[k][s] || z.q_x100 < t.Q_LOW[k][s]);
    const bool f_on =
        res_set && t.F_HIGH[k][s] != 0 && t.F_HIGH[k][s] > t.F_LOW[k][s] && z.q_x100 > 0;
    const long f_value = f_on ? trunc(f[static_cast<std::size_t>(z.res)] * 1000.0 / z.q_x100) : 0;
    const char f_char = judge(f_on, f_value > t.F_HIGH[k][s] || f_value < t.F_LOW[k][s]);
    const char qr_char = judge(res_set && t.QR_HIGH[k][s] != 0 && t.QR_LOW[k][s] != 0,
                               impedance_ohm(t, s, res_level) > t.QR_HIGH[k][s] ||
                                   impedance_ohm(t, s, res_level) < t.QR_LOW[k][s]);
    const bool r_limits = t.R_START[k][s] >= 0 && t.R_END[k][s] > 0 && on(2) &&
                          t.R_HIGH[k][s] != 0 && t.R_LOW[k][s] != 0;
    const double r_freq = f[static_cast<std::size_t>(z.r2)];
    const char r_char =
        judge(r_limits, r_freq > 0.1 * t.R_HIGH[k][s] || r_freq < 0.1 * t.R_LOW[k][s]);
    const bool res_on = t.RES_START[k][s] >= 0 && t.RES_END[k][s] > 0 && on(2);
    const char ebp_char =
        judge(res_on && t.EBP_HIGH[k][s] != 0 && t.EBP_LOW[k][s] != 0 && z.ebp > 0,
              z.ebp > t.EBP_HIGH[k][s] * 0.01 || z.ebp < t.EBP_LOW[k][s] * 0.01);

    // The level tests, on channel A before the fit. The station: they judge
    // nothing without channel A, nor an average of no frequency, nor a band
    // that holds no point.
    auto nearest = [&](double freq) {
        int p = 0;
        for (int i = 0; i < n && f[static_cast<std::size_t>(i)] <= freq; ++i) p = i;
        if (p < n - 1 && freq >= (static_cast<double>(f[static_cast<std::size_t>(p)]) +
                                  f[static_cast<std::size_t>(p + 1)]) /
                                     2)
            ++p;
        return p;
    };
    auto level = [&](const std::vector<int>& c, int p) {
        return channel_a_level(t, s, c[static_cast<std::size_t>(p)], held.range[0]);
    };
    char sen_char[5], ave_char[2];
    for (int j = 0; j < 5; ++j) {
        int p = 0;
        for (int i = 0; i < n && f[static_cast<std::size_t>(i)] <= t.sen_freq[k][s][j]; ++i) p = i;
        const bool active = t.sen_ok[k][s][j] == 1 && on(0);
        const double v = active ? level(a, p) : 0;
        sen_char[j] = judge(active, v > t.sen_upper[k][s][j] || v < t.sen_lower[k][s][j]);
    }
    double ave_value[2] = {};
    bool ave_on[2] = {};
    auto averages = [&](const std::vector<int>& c) {
        for (int j = 0; j < 2; ++j) {
            double sum = 0;
            int count = 0;
            for (int i = 0; i < 5; ++i)
                if (t.ave_include[k][s][j * 5 + i] == 1)
                    sum += level(c, nearest(t.sen_freq[k][s][i])), ++count;
            ave_on[j] = on(0) && t.sen_ok[k][s][5 + j] == 1 && count > 0;
            ave_value[j] = count ? sum / count : 0;
        }
    };
    if (on(0)) averages(a);
    for (int j = 0; j < 2; ++j)
        ave_char[j] = judge(ave_on[j], ave_value[j] > t.sen_upper[k][s][5 + j] ||
                                           ave_value[j] < t.sen_lower[k][s][5 + j]);
    const int first = t.FAVE_START[k][s], last = std::min<int>(t.FAVE_END[k][s], n - 1);
    const bool band_on =
        on(0) && (t.AVE_HIGH[k][s] != 0 || t.AVE_LOW[k][s] != 0) && first >= 0 && first <= last;
    auto band_level = [&](const std::vector<int>& c) {
        long sum = 0;
        for (int i = first; i <= last; ++i) sum += c[static_cast<std::size_t>(i)];
        return channel_a_level(t, s, static_cast<int>(sum / (last - first + 1)), held.range[0]);
    };
    const double band = band_on ? band_level(a) : 0;
    const char fave_char = judge(band_on, band > t.AVE_HIGH[k][s] || band < t.AVE_LOW[k][s]);

    // The sensitivity fit moves channel A between its limits where one
    // shift fits it. The station: where none does, the failure stands,
    // whatever else the unit failed.
    if (t.FREQ_MOVE[k][s] != 0 && (mask & 1)) {
        const int block = s * 2000;
        int cmin = 4095, emin = 4095;
        for (int i = 0; i < n; ++i)
            cmin = std::min(cmin, upper(block, i) - a[static_cast<std::size_t>(i)]),
            emin = std::min(emin, a[static_cast<std::size_t>(i)] - lower(block, i));
        const double start = t.START_FREQ[s], end = t.END_FREQ[s];
        const double pp = (std::log10(static_cast<double>(t.SEN_FREQ[k][s])) - std::log10(start)) *
                          (n - 1) / std::log10(end / start);
        const int p = std::clamp(static_cast<int>(pp), 0, n - 1);
        const bool p_out = outside(a, block, p);
        int shift = 0;
        bool fits = false;
        auto try_shift = [&](int by) {
            for (int i = 0; i < n; ++i) {
                const int moved = a[static_cast<std::size_t>(i)] + by;
                if (moved < lower(block, i) || moved > upper(block, i)) return;
            }
            fits = true, shift = by;
        };
        if (cmin < 0 && cmin + emin >= 0)
            try_shift(cmin);
        else if (emin < 0 && cmin + emin >= 0)
            try_shift(-emin);
        if (shift != u.fit_shift)
            e.refused.push_back("the fit shifted channel A by " + std::to_string(u.fit_shift) +
                                " where one of " + std::to_string(shift) + " fits");
        const int result = (fits ? 0 : 2) + (p_out ? 1 : 0);
        if (result == 0) mask &= ~1;
        if (result == 1) mask = (mask & ~1) | 0x10;
        if (result == 3) mask |= 0x10;
    }

    // The stored characters.
    const char pol = u.verdicts.size() == 30 ? u.verdicts[4] : '?';
    auto bit = [&](std::int32_t b, bool active) { return judge(active, (mask & b) != 0); };
    const bool bands_on = type.extra_limits && on(0);
    // The station: the record's R test shows the R frequency limits too.
    const bool r_record = r_window || r_char != '*';
    const char r_test = judge(r_record, (mask & 0x2000) || r_char == '1');
    // The station: loudness is not measured: '*'.
    const char loud = '*';
    const char res_char = judge(res_on, res_verdict != 0);
    e.verdicts = {bit(1, on(0)), bit(2, on(1)), bit(4, on(2)), bit(8, on(3)), pol,
                  bit(0x10, t.FREQ_MOVE[k][s] == 1), res_char, f_char, loud, q_char,
                  bit(0x80, c2_on), bit(0x20, bands_on), bit(0x40, bands_on), fave_char,
                  ave_char[0], ave_char[1], sen_char[0], sen_char[1], sen_char[2], sen_char[3],
                  sen_char[4], bit(0x100, phase_on), bit(0x200, thd_on), ebp_char,
                  bit(0x400, bl_on), bit(0x800, slope_on),
                  // The station: Hi-2 stands with channel A, where it is taken.
                  bit(0x1000, on(0) && t.H_ON[k][s] == 1), r_test, bit(0x4000, r23_on),
                  bit(0x8000, qr_record)};

    // The value texts: from the curves as stored, after the fit.
    const std::string star = "*", stars = "**********";
    auto freq_text = [&](int p) {
        return one_decimal(trunc(10.0 * f[static_cast<std::size_t>(p)])) + " Hz";
    };
    // The station: on the ohm scale the texts show ohm, by the scale's one
    // conversion.
    auto z_text = [&](int code) {
        return two_decimals(trunc(100 * impedance_value(t, s, code))) +
               (ohm_scale(t, s) ? " Ohm" : " dBR");
    };
    std::string v[15];
    if (res_on) {
        v[0] = freq_text(z.res);
        v[1] = z_text(res_level);
        v[2] = freq_text(z.zmin);
        v[3] = z_text(c_curve[static_cast<std::size_t>(z.zmin)]);
        const long q = z.q_x100;
        v[4] = q < 1000 ? two_decimals(q) : one_decimal(q / 10);
        if (z.q_bw_x100 > 0) {
            const long bw = trunc(f[static_cast<std::size_t>(z.res)] * 10000.0 / z.q_bw_x100);
            v[5] = bw < 10000 ? two_decimals(bw) : one_decimal(bw / 10);
        } else {
            v[5] = star;
        }
        const long i = trunc(z.ebp);
        v[10] = z.ebp < 10 ? two_decimals(trunc(100 * z.ebp))
                           : std::to_string(i) + "." +
                                 std::to_string(std::labs(trunc(10 * z.ebp) - 10 * i));
    } else {
        v[0] = v[1] = v[2] = v[3] = v[4] = v[5] = v[10] = star;
    }
    v[6] = star;
    v[7] = band_on ? db_text(band_level(a_stored)) : stars;
    if (on(0)) averages(a_stored);
    for (int j = 0; j < 2; ++j) v[8 + j] = ave_on[j] ? db_text(ave_value[j]) : stars;
    v[11] = u.values.size() == 15 ? u.values[11] : "?";  // the measured Re, as stored
    v[12] = slope_on ? slope_text(slope) : stars;
    const bool r2_valid = t.R_START[k][s] >= 0 && t.R_END[k][s] >= 0 && on(2) &&
                          t.R_START[k][s] < z.r2 && z.r2 < t.R_END[k][s];
    v[13] = r2_valid ? freq_text(z.r2) : star;
    v[14] = r2_valid ? z_text(c_curve[static_cast<std::size_t>(z.r2)]) : star;
    e.values.assign(v, v + 15);

    // The data record's result text.
    std::string r(179, ' ');
    r[0] = static_cast<char>(0xEF);
    r.replace(1, 10, u.result.substr(1, 10));  // the operator
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(11 + i)] = e.verdicts[static_cast<std::size_t>(i)];
    r[15] = pol;
    r[16] = e.verdicts[5];
    r[17] = res_char;
    r[18] = f_char;
    r[19] = loud;
    r[20] = q_char;
    r[21] = e.verdicts[11];
    r[22] = e.verdicts[12];
    auto put = [&r](std::size_t at, std::size_t width, const std::string& text) {
        r.replace(at, width, field(text, width));
    };
    put(24, 11, v[0]);
    put(35, 12, v[1]);
    put(47, 11, v[2]);
    put(58, 12, v[3]);
    put(70, 6, v[4]);
    put(76, 6, v[5]);
    put(82, 10, star);
    r[92] = fave_char;
    r[93] = e.verdicts[10];
    r[94] = ave_char[0], r[95] = ave_char[1];
    for (int j = 0; j < 5; ++j) r[static_cast<std::size_t>(96 + j)] = sen_char[j];
    put(101, 10, v[7]);
    put(111, 10, v[8]);
    put(121, 10, v[9]);
    r[131] = e.verdicts[21];
    r[132] = e.verdicts[22];
    r[133] = ebp_char;
    put(134, 6, v[10]);
    put(140, 7, u.result.substr(140, 7));
    r[147] = e.verdicts[24];
    r[148] = e.verdicts[25];
    put(149, 6, slope_on ? slope_text(slope) : std::string("******"));
    r[155] = e.verdicts[26];
    r[156] = r_test;
    put(157, 10, v[13]);
    put(167, 10, v[14]);
    r[177] = e.verdicts[28];
    r[178] = e.verdicts[29];
    e.result = r;

    // The approval. The station: the R frequency limits reject too.
    bool approved = (mask & 0x1F) == 0;
    approved = approved && !((mask & 0x20) && band2_accepted != 1);
    approved = approved && !((mask & 0x40) && band3_accepted != 1);
    approved = approved && pol != '1' && res_verdict == 0 && fave_char != '1';
    approved = approved && (mask & 0x7F80) == 0;
    for (char c : {ave_char[0], ave_char[1], sen_char[0], sen_char[1], sen_char[2], sen_char[3],
                   sen_char[4], ebp_char, r_char, qr_char, f_char, q_char, loud})
        approved = approved && c != '1';
    e.approved = approved;
    return e;
}

// The differences between what the station stored and what the rules gave.
inline std::vector<std::string> differences(const Type& type, const StoredUnit& u,
                                            const Expected& e) {
    std::vector<std::string> out = e.refused;
    if (!out.empty()) return out;
    if (u.verdicts.size() != 30) return {"no result record"};
    for (int ch = 0; ch < 4; ++ch)
        if (u.spl_flags[ch] != (type.t->spl_scale[type.s][ch] == 1 ? 1 : 0))
            out.push_back("the record's SPL switch of channel " + std::string(1, 'A' + ch) +
                          " is not the type's");
    for (std::size_t i = 0; i < 30; ++i)
        if (u.verdicts[i] != e.verdicts[i])
            out.push_back(std::string(kTests[i]) + " stored '" + u.verdicts[i] + "', rules '" +
                          e.verdicts[i] + "'");
    for (std::size_t i = 0; i < 15 && i < u.values.size(); ++i)
        if (u.values[i] != e.values[i])
            out.push_back(std::string(kValues[i]) + " stored \"" + u.values[i] + "\", rules \"" +
                          e.values[i] + "\"");
    for (std::size_t i = 11; i < 179; ++i)
        if (u.result.size() < 179 || u.result[i] != e.result[i]) {
            out.push_back("result text from " + std::to_string(i) + " stored \"" +
                          u.result.substr(std::min(i, u.result.size()), 12) + "\", rules \"" +
                          e.result.substr(i, 12) + "\"");
            break;
        }
    if (u.approved && *u.approved != e.approved)
        out.push_back(std::string("the station ") + (*u.approved ? "approved" : "rejected") +
                      " the unit, the rules " + (e.approved ? "approve" : "reject") + " it");
    return out;
}

// Every difference between what the station stored and what the rules give
// one unit, each named; empty when they agree.
inline std::vector<std::string> check(const Type& type, const StoredUnit& u) {
    const detail::Held held = detail::held_scale(*type.t, type.s, u.mic_sensitivity);
    return differences(type, u, expected(type, u, detail::held_limits(type, held), held));
}

// The adaptive limits of channels A..D as the type's tables held them before
// the units were tested: the type's switch, each kind's switch, count and
// its reference and running averages on the stored scale.
struct AdaptiveStart {
    bool on = false;
    bool kind_on[4] = {};
    long count[4] = {};
    std::vector<int> reference[4], running[4];
};

// A production judged unit by unit in the order the station tested it: with
// adaptive limits on, each unit is judged with the limits as loaded, moved
// point by point by its running average minus its reference, and each unit
// the rules approve is folded into the running averages.
class Production {
  public:
    Production(const Type& type, AdaptiveStart ai) : type_(type), ai_(std::move(ai)) {}

    // The next unit; every difference, named.
    std::vector<std::string> check(const StoredUnit& u) {
        using namespace detail;
        const TypeSetup& t = *type_.t;
        const int s = type_.s;
        const Held held = held_scale(t, s, u.mic_sensitivity);
        Limits limits = held_limits(type_, held);
        const auto us = static_cast<std::size_t>(s);
        auto on = [&](int g) { return t.group_enabled[s][g] == 1; };
        if (ai_.on) {
            // The limits as loaded are the saved ones the drift moves.
            const Limits saved = limits;
            const auto points = static_cast<std::size_t>(std::max<int>(0, t.POINT[s]));
            for (int g = 0; g < 4; ++g) {
                if (!ai_.kind_on[g] || !on(g) || ai_.count[g] == 0) continue;
                if (ai_.running[g].size() < points || ai_.reference[g].size() < points) continue;
                const bool lower = g == 1   ? t.filter_type[s][1] == 0
                                   : g == 3 ? t.filter_type[s][3] == 0
                                            : true;
                std::vector<std::size_t> blocks{us * 2000 + static_cast<std::size_t>(g) * 500};
                if (g == 0 && type_.extra_limits)
                    blocks.insert(blocks.end(), {6000 + us * 1000, 6500 + us * 1000});
                for (std::size_t i = 0; i < points; ++i) {
                    const int d = ai_.running[g][i] - ai_.reference[g][i];
                    for (std::size_t b : blocks) {
                        limits.upper[b + i] = clamped(saved.upper[b + i] + d);
                        if (lower) limits.lower[b + i] = clamped(saved.lower[b + i] + d);
                    }
                }
            }
        }
        const Expected e = expected(type_, u, limits, held);
        if (ai_.on && e.refused.empty() && e.approved) fold(u, held);
        return differences(type_, u, e);
    }
    const std::vector<int>& running(int g) const { return ai_.running[g]; }
    long count(int g) const { return ai_.count[g]; }

  private:
    static std::int16_t clamped(int v) { return static_cast<std::int16_t>(std::clamp(v, 0, 4095)); }

    // The running average takes the unit's curve on its stored scale. The
    // station: the mean is rounded to the nearest, and its sum is not bound
    // to 32 bits.
    void fold(const StoredUnit& u, const detail::Held& held) {
        const TypeSetup& t = *type_.t;
        const int s = type_.s;
        for (int g = 0; g < 4; ++g) {
            if (!ai_.kind_on[g] || t.group_enabled[s][g] != 1) continue;
            const auto it = u.curves.find(g + 1);
            if (it == u.curves.end()) continue;
            const long long n = ai_.count[g];
            std::vector<int>& r = ai_.running[g];
            r.resize(it->second.size());
            for (std::size_t i = 0; i < r.size(); ++i) {
                const long long x = clamped(it->second[i] + held.steps[g]);
                const long long sum = r[i] * n + x, d = n + 1;
                r[i] = static_cast<int>(sum >= 0 ? (sum + d / 2) / d : -((-sum + d / 2) / d));
            }
            ++ai_.count[g];
        }
    }

    Type type_;
    AdaptiveStart ai_;
};

// The station's files, read back.
namespace files {

inline int u16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Each record of a V7M_STAT.DAT: its result text and its curves as judged.
inline std::vector<StoredUnit> data_records(const std::string& b) {
    std::vector<StoredUnit> units;
    for (std::size_t at = 0; at + 278 <= b.size();) {
        const std::size_t length = static_cast<std::size_t>(u16(b, at + 2));
        if (length < 278 || at + length > b.size()) break;
        StoredUnit u;
        u.result = b.substr(at + 53, 179);
        for (std::size_t ch = 0; ch < 4; ++ch)
            u.spl_flags[ch] = static_cast<unsigned char>(b[at + 242 + ch]);
        std::memcpy(&u.mic_sensitivity, b.data() + at + 246, sizeof u.mic_sensitivity);
        const int points = u16(b, at + 274), count = u16(b, at + 276);
        std::size_t p = at + 278;
        for (int c = 0; c < count && p + 20 <= at + length; ++c) {
            const int id = u16(b, p), smoothing = u16(b, p + 6);
            std::vector<int>& v = u.curves[id];
            for (int i = 0; i < points; ++i)
                v.push_back(
                    static_cast<std::int16_t>(u16(b, p + 20 + 2 * static_cast<std::size_t>(i))));
            p += 20 + 2 * static_cast<std::size_t>(points) * (smoothing ? 2 : 1);
        }
        units.push_back(std::move(u));
        at += length;
    }
    return units;
}

inline char verdict_of(const std::string& text) {
    return text == "Ok " ? '0' : text == "Rej" ? '1' : text == "N/A" ? '*' : '?';
}

// The verdicts and values of each line of a V7STAT.TXT, oldest first.
inline void text_records(const std::string& txt, std::vector<StoredUnit>& units) {
    std::size_t unit = 0;
    for (std::size_t at = 0, end; (end = txt.find("\r\n\r\n", at)) != std::string::npos;
         at = end + 4, ++unit) {
        if (unit >= units.size()) break;
        const std::string line = txt.substr(at, end - at);
        auto value = [&line](const std::string& key) {
            const std::size_t from = line.find(", " + key + "=");
            if (from == std::string::npos) return std::string("?");
            const std::size_t start = from + key.size() + 3;
            // A value text holds no ", ": the next key starts there.
            return line.substr(start, line.find(", ", start) - start);
        };
        StoredUnit& u = units[unit];
        u.verdicts.clear();
        for (const char* test : kTests) u.verdicts += verdict_of(value(test));
        u.values.clear();
        for (const char* key : kValues) u.values.push_back(value(key));
    }
}

// The verdicts and values of each record of a V7STAT.DBF, oldest first.
inline void table_records(const std::string& dbf, std::vector<StoredUnit>& units) {
    static constexpr const char* kFields[30] = {
        "CH_A",     "CH_B",     "CH_C",     "CH_D",     "POL",      "SEN",
        "RES",      "F",        "LOUD",     "Q_TEST",   "I_TEST",   "2_LIM",
        "3_LIM",    "AVE_TEST", "AVE1_TST", "AVE2_TST", "SEN1_TST", "SEN2_TST",
        "SEN3_TST", "SEN4_TST", "SEN5_TST", "PH_TEST",  "THD_TEST", "EBP_TEST",
        "BL_TEST",  "SLP_TEST", "HI2_TEST", "R_TEST",   "R23_TEST", "QR_TEST"};
    static constexpr const char* kValueFields[15] = {
        "ZF_VAL",   "ZV_VAL",   "ZF_MIN",  "ZV_MIN", "ZQ_VAL",  "F_VAL",  "LOUDNESS", "AVE_VAL",
        "AVE1_VAL", "AVE2_VAL", "EBP_VAL", "RE_VAL", "SLP_VAL", "RF_VAL", "R_VAL"};
    if (dbf.size() < 32) return;
    const std::size_t records = static_cast<unsigned char>(dbf[4]) |
                                static_cast<unsigned char>(dbf[5]) << 8 |
                                static_cast<unsigned char>(dbf[6]) << 16;
    const std::size_t header = static_cast<std::size_t>(u16(dbf, 8));
    const std::size_t size = static_cast<std::size_t>(u16(dbf, 10));
    std::map<std::string, std::pair<std::size_t, std::size_t>> fields;  // first wins
    for (std::size_t at = 32, offset = 1; at + 32 <= header && dbf[at] != 0x0D; at += 32) {
        const std::string name = dbf.substr(at, 11).c_str();
        const std::size_t length = static_cast<unsigned char>(dbf[at + 16]);
        fields.emplace(name, std::make_pair(offset, length));
        offset += length;
    }
    for (std::size_t r = 0; r < records && r < units.size(); ++r) {
        const std::string rec = dbf.substr(header + r * size, size);
        auto get = [&](const char* name) {
            const auto it = fields.find(name);
            if (it == fields.end() || rec.size() < it->second.first + it->second.second)
                return std::string("?");
            std::string v = rec.substr(it->second.first, it->second.second);
            v.erase(v.find_last_not_of(' ') + 1);
            return v;
        };
        StoredUnit& u = units[r];
        u.verdicts.clear();
        for (const char* name : kFields) {
            const std::string v = get(name);
            u.verdicts += v.size() == 1 ? v[0] : '?';
        }
        u.values.clear();
        for (const char* name : kValueFields) u.values.push_back(get(name));
    }
}

}  // namespace files

}  // namespace verdict_check
