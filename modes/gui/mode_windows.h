#pragma once
// The setup modes' windows and their openers. Each opener hides the window
// it is called from, runs the mode window until it is closed and shows the
// opener again at the placement the mode window left.

namespace ui {
class Window;
}

// The setup editor's "Reference": the instrument prepared, then the
// Reference window over `opener`.
void enter_reference_mode(ui::Window* opener);
// The Reference window; the Edit window (the Reference window's "&Edit").
void start_tst1_window(ui::Window& opener);
void start_tst2_window(ui::Window& opener);
