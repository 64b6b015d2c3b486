#pragma once
// The Edit mode's sub-mode windows by kind: Convert 3, Scale Window 4,
// Tolerance 5, Resonance 6, Gain Adjust 7, Puls 8, F-Average 9.

namespace ui {
class Window;
}

// Opens sub-mode `kind` over the Edit window and returns when its window has
// closed; another kind opens nothing. The graph commands reach it through
// their link table.
void start_edit_submode(int kind, ui::Window* edit_frame);
