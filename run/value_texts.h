#pragma once
// Short texts of the resonance analysis for the result records and the
// Resonance edit mode: "*" when the value is not measured for the system and
// chain step. Each routine returns its own buffer, overwritten by its next
// call. Values are truncated, never rounded.

#include "typedb/type_setup.h"

struct LoadedType;

// Frequency of the resonance point (flag 0) or of the minimum: "85.3 Hz".
const char* format_res_freq_text(const LoadedType& loaded, int flag, int system, int step);
// Impedance at the R2 point with its unit: "12.34 dBR", "7.05 Ohm".
const char* format_zlevel_text(const LoadedType& loaded, int system, int step);
// Impedance at the resonance point (flag 0) or the minimum.
const char* format_zvalue_text(const LoadedType& loaded, int flag, int system, int step);
// Frequency of the R2 point, " Hz" unless no_unit.
const char* format_freq_at_point_text(const LoadedType& loaded, int system, int no_unit, int step);
const char* format_ebp_text(const LoadedType& loaded, int system, int step);
// Q from run_state.q_x100: "3.45", "12.3".
const char* format_hundredths_text(const LoadedType& loaded, int system, int step);
// The 3 dB bandwidth f0 / Q in Hz.
const char* format_bandwidth_text(const LoadedType& loaded, int system, int step);

// The R2 point lies strictly inside its window of a measured channel C.
bool r2_point_valid(const LoadedType& loaded, int system, int step);
// The resonance test is on for a measured channel C.
bool resonance_shown(const LoadedType& loaded, int system, int step);
