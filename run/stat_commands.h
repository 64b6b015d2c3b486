#pragma once
// The Run Mode window's statistics commands and step views: Reset of the
// running statistics, the delete requests that take the last unit out of the
// stored results and the statistics, and the restore of a chain step's
// stored curves.

#include "run/unit_record.h"

struct LoadedType;

// The stored curves and polarity verdict of chain step 0, 1, 2 or 3 back
// into the working buffers; the system argument is not used.
void restore_result_set_1(const LoadedType& loaded, int system);
void restore_result_set_2(const LoadedType& loaded, int system);
void restore_result_set_3(const LoadedType& loaded, int system);
void restore_result_set_last(const LoadedType& loaded, int system);

// Puts chain step k of system s back on show: the type the last unit was
// tested as at that step (the chain's first type at step 0) is read into the
// step, and the step's stored curves are restored. The step's polarity
// switches stay as they were; a type that cannot be read changes nothing.
void load_chain_step(LoadedType& loaded, int system, int step);

// 'R' Reset, 'D' delete the unit's record at `step`, 'W' at every step.
// True when Reset cleared the statistics (the window then writes
// kResetDoneText at column 34, row 11 of the Run view's text grid) or a
// delete took the unit out; false when nothing changed.
bool run_stat_command(LoadedType& loaded, UnitRecord& rec, char command, int step);
inline constexpr char kResetDoneText[] = "Reset statistics done";
