#pragma once
// The openers of the Convert, Scale Window and Tolerance sub-modes of the
// Edit mode (sub-modes 3, 4 and 5).

namespace ui {
class Window;
}

void start_tst3_window(ui::Window* opener);
void start_tst4_window(ui::Window* opener);
void start_tst5_window(ui::Window* opener);
