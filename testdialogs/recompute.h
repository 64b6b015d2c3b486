#pragma once
// The tool windows' recomputation of a test's curve of the last measured unit
// (system 0, chain step 0) from the capture rings, by the engine's own
// per-point analysis, and the steps that bring the curve into its display
// form. A recomputation without a capture changes nothing.

struct LoadedType;

// True once ring r (0 A, 1 B, 2 C, 3 D) holds a measured sweep.
bool capture_available(const LoadedType& loaded, int ring);

// The THD curve from the ring of T_IN; false without a capture.
bool thd_recompute_curve(LoadedType& loaded);
// Filters set up, curve recomputed, points above the band cleared, smoothed,
// made relative (steps of a THD window change, without the repaint). False
// when nothing was recomputed.
bool thd_refresh(LoadedType& loaded);

// The Hi-2 curve from the ring of H_IN; false without a capture.
bool compute_hi2_curve(LoadedType& loaded);
bool refresh_hi2_curve(LoadedType& loaded);

// The phase scale of point i under scale bits and the two region starts.
int phase_scale_factor(int i, int bits, int x2_start, int x4_start);
int expand_phase_code(int v, int factor);
int compress_phase_code(int v, int factor);
// The pending scale settings applied to the phase limits and the setup, then
// the phase of the unit measured again (when the test is on).
void reevaluate_phase(LoadedType& loaded);

// The Bl curve measured again from channel C (when the test is on).
bool recompute_bl_curve(LoadedType& loaded);
