#pragma once
// Include and Reset of the Reference mode ask for the limit family through
// the setup editor's choosers.

namespace ui {
class Window;
}

// The chooser's code; 6 when it was cancelled.
int ask_include_family(ui::Window* parent);
int ask_reset_family(ui::Window* parent);
