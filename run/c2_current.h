#pragma once
// Absolute C2 values as current through the unit, dB re 1 A: channel C
// measures the voltage over the current-sense resistance.

struct LoadedType;

// A displayed C2 point of the active system; the second argument is unused.
double c2_point_to_current_db(const LoadedType& loaded, short value, int unused);
// Stores the C2 offset of system s in run_state.curve_unit_offset (entry 4, the
// others 0) and sets the C2 gain to 4, before a statistics record is written
// or a type exported.
void set_c2_current_offset(LoadedType& loaded, int system);
void reset_current_correction(int system);
