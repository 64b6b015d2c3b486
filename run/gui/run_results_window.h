#pragma once
// Run Statistics Results: how many units each test rejected, per chain step,
// with printing.

#include "platform/ui/window.h"

// The Run Mode window's "Stat. &B": opens Run Statistics Results over
// `caller` and returns when it is closed.
void start_run_results_window(ui::Window& caller);
