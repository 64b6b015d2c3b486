#pragma once
// The Reference mode's work on system 0, chain step 0: what entering it
// prepares, one measurement of a reference unit and its evaluation, and the
// limit commands (Include, Reset, the compensations). The window calls
// these and redraws.

struct LoadedType;
namespace ui {
class Window;
}

// Before the window opens: the pulse shown also when passed, the data
// counted as compensated, the sweep planned, every output muted and the
// graph marks cleared. False, after a box and with nothing changed, when
// the type's sweep cannot be planned: the window does not open.
bool prepare_reference_mode(const LoadedType& loaded);
// The frame's own state when it opens: nothing measured, the limit
// commands disabled.
void open_reference_state();

// Measure, on the window's worker: the instrument made ready (reset word
// and data block by hardware p46, system outputs by p17, the channel
// state), then the unit measured and its curves evaluated.
void reference_prepare_instrument(LoadedType& loaded);
void reference_measure_and_evaluate(LoadedType& loaded);
// Back on the window: the measured flags and the commands they enable.
void reference_measured(const LoadedType& loaded);

// Include: the smoothing bookkeeping of every group, then, for a chosen
// family (not Cancel), its limits widened and saved for the adaptive limits.
void include_in_limits(LoadedType& loaded, int choice);
// Reset: the chosen family's limits emptied (All asks first), then the
// smoothing bookkeeping. Cancel changes nothing.
void reset_limits(LoadedType& loaded, int choice, ui::Window* parent);

void compensate_reference_data(LoadedType& loaded);
void make_out_compress_curve(LoadedType& loaded);
void apply_master_compensation(LoadedType& loaded);
void make_master_compensation(LoadedType& loaded, ui::Window* parent);

// The Edit command's steps around the Edit window.
void before_edit_mode(LoadedType& loaded);
void after_edit_mode(const LoadedType& loaded);
