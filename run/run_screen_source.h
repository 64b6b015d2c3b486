#pragma once
// What the Run windows draw, taken from the run core's state of the unit on
// the screen and its running statistics.

#include "rundisplay/run_screen.h"
#include "rundisplay/stat_table.h"

// The shown chain step is the run record's stat_step.
rundisplay::RunScreenState current_run_screen_state();
rundisplay::StepStatistics step_statistics(int system, int step);
