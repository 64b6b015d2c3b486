#pragma once
// What the Run windows draw, taken from the run core's state of the unit on
// the screen and its running statistics.

#include "rundisplay/run_screen.h"
#include "rundisplay/stat_table.h"

struct LoadedType;

// The shown chain step is the run record's stat_step; the rules the verdict
// is made by come from the loaded type.
rundisplay::RunScreenState current_run_screen_state(const LoadedType& loaded);
rundisplay::StepStatistics step_statistics(int system, int step);
