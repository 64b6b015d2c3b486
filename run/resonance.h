#pragma once
// The impedance curve of a unit (channel C): its minimum, the resonance peak
// in the resonance window, the extreme in the R2 window, Q by the type's
// method, the EBP and the QR test. Results of the last analysis, whichever
// system and chain step it was.

#include <cstdint>

// The resonance test is on: RES_START >= 0 and RES_END > 0.
bool resonance_test_on(int system, int step);
// An impedance code of system s as its scale shows it: dB on the dBR scale,
// ohm (50 ohm at 4095) on the ohm scale.
double impedance_value(int raw, int system);
// The same in ohm on either scale.
double impedance_ohm(int raw, int system);

// Full analysis; 1 when the resonance point lies on or outside its window.
std::int16_t measure_resonance_verdict(int system, int step);
// R2 search; 1 when the R2 window is on and its extreme lies outside it.
std::int16_t find_resonance(int system, int step);
double compute_bandwidth_q(int system);
// kind 0 Qms, kind 1 Qts.
double compute_q_from_re(int system, double re, int kind, int step);
void compute_ebp_value(int system, int step);
char ebp_verdict(int system, int step);
std::int16_t qr_failed(int system, int step);
