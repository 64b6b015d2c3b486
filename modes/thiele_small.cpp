/*
 * Computes a loudspeaker's Thiele & Small parameters from impedance sweeps: in free air, with an
 * added mass, and in a box of known volume. The ts_calc_ functions have ts_measure turn the run
 * state and the channel C curve into a TsMeasurement, which the matching method works into the
 * shared record modes_state.ts_params. The methods depend on each other through that record: the
 * other two read Fs, Re, Qes and Res of free air, and the box method also needs Sd and Sd2, which
 * the mass method computes.
 */
#include "modes/thiele_small.h"

#include <algorithm>
#include <cmath>

#include "curves/frequencies.h"
#include "curves/units.h"
#include "engine/engine_state.h"
#include "modes/modes_state.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// The constants as the method's results are known by, not at full precision.
constexpr double kPi = 3.141592;
// Exactly twice kPi as written above; the two have to change together.
constexpr double kTwoPi = 6.283184;
constexpr double kSoundSpeed = 343.45;
constexpr double kAirDensity = 1.184;
constexpr double kAirLoad = 566;
constexpr double kSplOffset = 112.18;

bool c_linear(const TypeSetup& t) {
    return t.lin_log[0][GROUP_C] != 0;
}

// An impedance from a channel C value in the unit of its scale; empty when
// a dB value of 0 or less leaves the field as it was.
std::optional<double> rule_z(const TypeSetup& t, double v) {
    if (c_linear(t)) return v;
    // 20 dB is 10 ohm and 40 dB is 100 ohm.
    if (v > 0) return std::pow(10.0, v / 20);
    return std::nullopt;
}

// At least 1, so the average in ts_measure never divides by zero, and at most MAX_POINTS, so the
// loops stay within the tables.
int point_count(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 1, MAX_POINTS);
}

const std::int16_t* curve_c(const LoadedType& loaded) {
    return loaded.curves.input_data ? loaded.curves.input_data + GROUP_C * INPUT_BLOCK : nullptr;
}

// Takes the sweep point nearest to F. Without a curve, or with F outside the sweep, the result
// comes back with its defaults and inductance_step leaves the record's field alone.
TsMeasurement::Inductance inductance_at(const LoadedType& loaded, double F) {
    TsMeasurement::Inductance l;
    const int start = engine_state.slot_start_freq[0];
    const int end = engine_state.slot_end_freq[0];
    const std::int16_t* c = curve_c(loaded);
    if (!(start <= F && end >= F) || !c) return l;
    const int n = point_count(loaded.setup);
    const float* f = engine_state.step_frequencies[0];
    int b = 0, a = 0;
    if (loaded.setup.SWEEP_REV[0] != 1) {
        for (int i = 0; i < n && f[i] <= F; ++i) b = i;
        // b is the last point at or below F; the next one wins if it is strictly nearer. For F =
        // 1000 between 990 and 1005 the distances are 10 and 5, so 1005 is taken.
        if (b + 1 < n && F - f[b] > f[b + 1] - F) ++b;
        a = b;
    } else {
        for (int i = n - 1; i >= 0 && f[i] <= F; --i) b = i;
        if (b >= 1 && F - f[b] > f[b - 1] - F) --b;
        // In a reversed sweep the curve runs opposite to the frequency table: with n = 100,
        // frequency 30 belongs to curve value 69.
        a = n - 1 - b;
    }
    const double v = curve_value_to_unit(loaded, 2, c[a], 0, 0);
    l.in_sweep = true;
    l.z = c_linear(loaded.setup) ? v : v > 0 ? std::pow(10.0, v / 20) : v / 20;
    l.f = f[b];
    return l;
}

void inductance_step(double& field, double re, const TsMeasurement::Inductance& l) {
    if (!l.in_sweep) return;
    const double s = std::sqrt(l.z * l.z + re * re);
    if (s > 0) field = 1000 * s / (kTwoPi * l.f);
}

// The air moving with the cone, in grams for an area in square metres: 0.0314 (200 mm across)
// gives about 3.15 g.
double sd_air_load(double sd) {
    return kAirLoad * std::pow(sd, 1.5);
}

// In percent, with vas in litres: the 0.4 is the 4 of the formula times 100 for percent times
// 0.001 for litres to cubic metres.
double efficiency(double fs, double vas, double qes) {
    const double d = kSoundSpeed * kSoundSpeed * kSoundSpeed * qes;
    return d > 0 ? 0.4 * kPi * kPi * fs * fs * fs * vas / d : 0;
}

double spl_of(double eta0) {
    // An efficiency of 1 percent gives 112.18 - 20 = 92.18 dB. The test keeps the logarithm away
    // from 0 and below.
    return eta0 * 0.01 > 0 ? kSplOffset + 10 * std::log10(eta0 * 0.01) : 0;
}

}  // namespace

TsMeasurement ts_measure(LoadedType& loaded, double re) {
    const TypeSetup& t = loaded.setup;
    TsMeasurement m;
    const int n = point_count(t);
    m.fres = point_frequencies(0)[std::clamp<int>(run_state.res_point, 0, MAX_POINTS - 1)];
    // As the evaluation reads them, whatever the display shows.
    m.z_res = rule_z(t, raw_to_impedance(loaded, run_state.res_level, 0));
    m.z_min = rule_z(t, raw_to_impedance(loaded, run_state.zmin_level, 0));
    if (const std::int16_t* c = curve_c(loaded)) {
        long long sum = 0;
        for (int i = 0; i < n; ++i) sum += c[i];
        // Averages the raw values before converting, so on a dB scale this is the mean of the
        // decibels, not of the ohms.
        m.z_avg = rule_z(t, raw_to_impedance(loaded, static_cast<short>(sum / n), 0));
        m.q = compute_q_from_re(loaded, 0, re, 0, 0);
    }
    m.l1k = inductance_at(loaded, 1000);
    m.l10k = inductance_at(loaded, 10000);
    return m;
}

void ts_free_air(ThieleSmallParams& p, double re, const TsMeasurement& m) {
    p.Re = re;
    p.Fs = m.fres;
    // An empty impedance leaves the former value in the record, and the formulas below then work
    // with that one.
    if (m.z_res) p.Zmax = *m.z_res;
    if (m.z_min) p.Zmin = *m.z_min;
    if (m.z_avg) p.Zavg = *m.z_avg;
    p.Qms = m.q;
    // With Zmax 40, Re 6 and Qms 3 this is 3 / (40 / 6 - 1) = 0.529, and Qts below becomes 0.45.
    p.Qes = p.Re <= 0 || p.Zmax / p.Re - 1 <= 0 ? 0 : p.Qms / (p.Zmax / p.Re - 1);
    p.Qts = p.Qes > 0 && p.Qms > 0 ? p.Qes * p.Qms / (p.Qes + p.Qms) : 0;
    p.Res = std::max(p.Zmax - p.Re, 0.0);
    const double cmes_div = kTwoPi * p.Fs * p.Res;
    // The factor 1e6 gives microfarads, and the 1e3 for Lces gives millihenries.
    p.Cmes = cmes_div > 0 ? 1e6 * p.Qms / cmes_div : 0;
    const double lces_div = kTwoPi * p.Fs * p.Qms;
    p.Lces = lces_div > 0 ? 1e3 * p.Res / lces_div : 0;
    inductance_step(p.L1k, p.Re, m.l1k);
    inductance_step(p.L10k, p.Re, m.l10k);
}

void ts_mass_method(ThieleSmallParams& p, const TsMeasurement& m) {
    p.Fm = m.fres;
    p.Sd = kPi * (p.diameter * 0.001) * (p.diameter * 0.001) / 4;
    p.Sd2 = p.Sd * p.Sd;
    const double ratio = p.Fm <= 0 ? 0 : p.Fs / p.Fm;
    // The added mass lowers the resonance: from 50 to 40 Hz with 10 g the ratio is 1.25, so the
    // mass is 10 / 0.5625 = 17.78 g. If the resonance did not fall, the result is 0.
    p.Mmd_mass = ratio * ratio - 1 > 0 ? p.delta_mass / (ratio * ratio - 1) : 0;
    p.Mms_mass = p.Mmd_mass + sd_air_load(p.Sd);
    const double cms_div = (kTwoPi * p.Fs) * (kTwoPi * p.Fs) * 0.001 * p.Mms_mass;
    p.Cms_mass = cms_div > 0 ? 1e3 / cms_div : 0;
    if (p.Qes <= 0) {
        p.Bl_mass = p.Bl2_mass = 0;
    } else {
        p.Bl_mass = std::sqrt(kTwoPi * p.Fs * 0.001 * p.Mms_mass * p.Re / p.Qes);
        p.Bl2_mass = p.Bl_mass * p.Bl_mass;
    }
    // Cms is in mm/N, which makes this litres, the unit efficiency expects.
    p.Vas_mass = kAirDensity * kSoundSpeed * kSoundSpeed * p.Sd2 * p.Cms_mass;
    p.eta0_mass = efficiency(p.Fs, p.Vas_mass, p.Qes);
    p.Rms_mass = p.Res > 0 ? p.Bl2_mass / p.Res : 0;
    p.Ras_mass = p.Sd2 > 0 ? p.Rms_mass / p.Sd2 : 0;
    const double rat_div = (p.Re + p.Rg) * p.Sd2;
    p.Rat_mass = rat_div > 0 ? p.Ras_mass + p.Bl2_mass / rat_div : 0;
    p.Cas_mass = p.Sd2 * 0.001 * p.Cms_mass;
    p.Mas_mass = p.Sd2 > 0 ? 0.001 * p.Mms_mass / p.Sd2 : 0;
    p.Rmt_mass = p.Re > 0 && p.Res > 0 ? p.Bl2_mass / p.Re + p.Bl2_mass / p.Res : 0;
    p.dBspl_mass = spl_of(p.eta0_mass);
}

void ts_volume_method(ThieleSmallParams& p, const TsMeasurement& m) {
    // Cleared before Rat_box adds it to Re below.
    p.Rg = 0;
    p.Fc = m.fres;
    if (m.z_res) p.Zc = *m.z_res;
    p.Qmc = m.q;
    p.Qec = p.Re <= 0 ? 0 : p.Qmc / (p.Zc / p.Re - 1);
    const double vas_div = p.Fs * p.Qes - 1;
    p.Vas_box = vas_div > 0 ? p.box_volume * p.Fc * p.Qec / vas_div : 0;
    // The Vas formula of the mass method solved for Cms, so litres give mm/N again. Without an Sd2
    // from that method it yields 0.
    const double cms_div = kAirDensity * kSoundSpeed * kSoundSpeed * p.Sd2;
    p.Cms_box = cms_div > 0 ? p.Vas_box / cms_div : 0;
    const double mms_div = (kTwoPi * p.Fs) * (kTwoPi * p.Fs) * 0.001 * p.Cms_box;
    p.Mms_box = mms_div > 0 ? 1e3 / mms_div : 0;
    p.Mmd_box = std::max(p.Mms_box - sd_air_load(p.Sd), 0.0);
    if (p.Cmes > 0) {
        // Mms in grams over Cmes in microfarads needs the factor 1e3 to give Bl squared in SI
        // units.
        p.Bl_box = std::sqrt(1e3 * p.Mms_box / p.Cmes);
        p.Bl2_box = p.Bl_box * p.Bl_box;
    } else {
        p.Bl_box = p.Bl2_box = 0;
    }
    p.eta0_box = efficiency(p.Fs, p.Vas_box, p.Qes);
    p.Rms_box = p.Res > 0 ? p.Bl2_box / p.Res : 0;
    p.Ras_box = p.Sd2 > 0 ? p.Rms_box / p.Sd2 : 0;
    p.Rat_box = p.Sd2 > 0 ? p.Ras_box + p.Bl2_box / ((p.Re + p.Rg) * p.Sd2) : 0;
    p.Cas_box = p.Sd2 > 0 ? p.Sd2 * 0.001 * p.Cms_box : 0;
    p.Mas_box = p.Sd2 > 0 ? 0.001 * p.Mms_box / p.Sd2 : 0;
    p.Rmt_box = p.Re > 0 && p.Res > 0 ? p.Bl2_box / p.Re + p.Bl2_box / p.Res : 0;
    p.dBspl_box = spl_of(p.eta0_box);
}

void ts_calc_free_air(LoadedType& loaded, double re) {
    ts_free_air(modes_state.ts_params, re, ts_measure(loaded, re));
}

// Takes Re from the record, so a free-air run or a loaded file has to have put it there first; the
// box method below does the same.
void ts_calc_mass_method(LoadedType& loaded) {
    ThieleSmallParams& p = modes_state.ts_params;
    ts_mass_method(p, ts_measure(loaded, p.Re));
}

void ts_calc_volume_method(LoadedType& loaded) {
    ThieleSmallParams& p = modes_state.ts_params;
    ts_volume_method(p, ts_measure(loaded, p.Re));
}
