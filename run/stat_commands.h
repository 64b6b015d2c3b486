#pragma once
// The Run Mode window's statistics commands and step views: Reset of the
// running statistics, the delete requests that take the last unit out of the
// stored results and the statistics, and the restore of a chain step's
// stored curves.

#include "run/unit_record.h"

// The stored curves and polarity verdict of chain step 0, 1, 2 or 3 back
// into the working buffers; the system argument is not used.
void restore_result_set_1(int system);
void restore_result_set_2(int system);
void restore_result_set_3(int system);
void restore_result_set_last(int system);

// 'R' Reset, 'D' delete the unit's record at `step`, 'W' at every step.
// True when Reset cleared the statistics (the window then writes
// kResetDoneText at column 34, row 11 of the Run view's text grid) or a
// delete took the unit out; false when nothing changed.
bool run_stat_command(UnitRecord& rec, char command, int step);
inline constexpr char kResetDoneText[] = "Reset statistics done";
