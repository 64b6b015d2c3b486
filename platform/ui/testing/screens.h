#pragma once
// Tests of what a window shows on a screen of a given size. The offscreen
// screen of a test program has its own size; such a test runs again in a
// copy of the test program whose screen has the size asked for.

#include <QSize>

namespace ui::testing {

// True when the screen the test runs on has `size` (logical 96 dpi): the
// test goes on here. Otherwise the current test runs in a copy of this
// program on such a screen, whose failures become this test's, and false
// comes back: what is for that screen is left out here. A test may ask for
// several screens in turn; a copy does only what is for its own.
bool on_screen_of(QSize size);

}  // namespace ui::testing
