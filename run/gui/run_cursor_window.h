#pragma once
// Run - Cursor: the last unit's curves with the limit curves, inspected with
// the graph cursor.

#include "platform/ui/window.h"

// The Run Mode window's "&Cursor": opens Run - Cursor over `caller` and
// returns when it is closed.
void start_run_cursor_window(ui::Window& caller);
