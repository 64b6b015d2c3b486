#pragma once
// Every scroll bar of the program shows its thumb darker than its track, as
// the desktop the station's operators know draws it: the base style's light
// thumb in a darker groove reads the other way round (the thumb of a page
// shown from its top looked to stand at the bottom).

namespace ui::detail {

// Puts the look over the application's style, once a QApplication exists.
void install_scroll_bar_look();

}  // namespace ui::detail
