#pragma once
// The impedance curve of a unit (channel C): its minimum, the resonance peak
// in the resonance window, the extreme in the R2 window, Q by the type's
// method, the EBP and the QR test. Results of the last analysis, whichever
// system and chain step it was.

#include <cstdint>

struct LoadedType;

// The resonance test is on: RES_START >= 0 and RES_END > 0.
bool resonance_test_on(const LoadedType& loaded, int system, int step);
// An impedance code of system s as its scale reads at display range 0 and
// window 0: dB on the dBR scale, ohm (50 x v / 4096) on the ohm scale.
double impedance_value(const LoadedType& loaded, int raw, int system);
// The same in ohm on either scale.
double impedance_ohm(const LoadedType& loaded, int raw, int system);

// Full analysis; 1 when the resonance point lies on or outside its window.
std::int16_t measure_resonance_verdict(LoadedType& loaded, int system, int step);
// R2 search; 1 when the R2 window is on and its extreme lies outside it.
std::int16_t find_resonance(const LoadedType& loaded, int system, int step);
double compute_bandwidth_q(const LoadedType& loaded, int system);
// kind 0 Qms, kind 1 Qts.
double compute_q_from_re(LoadedType& loaded, int system, double re, int kind, int step);
void compute_ebp_value(const LoadedType& loaded, int system, int step);
char ebp_verdict(const LoadedType& loaded, int system, int step);
std::int16_t qr_failed(const LoadedType& loaded, int system, int step);
