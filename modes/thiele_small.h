#pragma once
// The Thiele & Small parameters of a driver by three methods: free air,
// added mass and closed box. Each method reads the resonance and the
// impedance curve (channel C) of the last measurement of system 0 and
// writes the program-wide record in a fixed order of steps; a step whose
// guard fails writes 0 unless its rule says it keeps the field.

#include <optional>

struct LoadedType;
struct ThieleSmallParams;

// What one method reads of the last measurement.
struct TsMeasurement {
    // The frequency of the resonance point.
    double fres = 0;
    // Impedances in ohm at the resonance, at the curve's minimum and of the
    // curve's mean code; empty when the field keeps its value (a dB value of
    // 0 or less).
    std::optional<double> z_res, z_min, z_avg;
    // Fs x sqrt(r0) / (f2 - f1) of the impedance curve for the Re in use.
    double q = 0;
    // The impedance near 1 kHz and near 10 kHz and the frequency of that
    // point; in_sweep false when the sweep does not reach the frequency.
    struct Inductance {
        bool in_sweep = false;
        double z = 0;
        double f = 0;
    } l1k, l10k;
};

// Reads the last measurement of system 0 for a method that uses `re`.
TsMeasurement ts_measure(LoadedType& loaded, double re);

// The methods on a record with the measurement given.
void ts_free_air(ThieleSmallParams& p, double re, const TsMeasurement& m);
void ts_mass_method(ThieleSmallParams& p, const TsMeasurement& m);
void ts_volume_method(ThieleSmallParams& p, const TsMeasurement& m);

// The methods on modes_state.ts_params and the last measurement.
void ts_calc_free_air(LoadedType& loaded, double re);
void ts_calc_mass_method(LoadedType& loaded);
void ts_calc_volume_method(LoadedType& loaded);
