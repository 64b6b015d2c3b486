#pragma once
// Plain message boxes: caption, text, icon and buttons; the answer is the
// id of the button pressed (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY). Escape
// and the close box answer Cancel, or OK for a box with only OK; a Yes/No
// box can only be answered by its buttons (or their letters). A word too
// long for a line (a long path) breaks where the line ends; a text taller
// than the screen holds scrolls in a pane of the box, its buttons in view.

#include <string_view>

namespace ui {

class Window;

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

int message_box(Window* owner, std::string_view text, std::string_view caption,
                MessageIcon icon = MessageIcon::None, MessageButtons buttons = MessageButtons::Ok);
// The same for a text in UTF-8: one that names what the program's 8-bit text
// cannot hold (a name typed with a letter of another alphabet).
int message_box_utf8(Window* owner, std::string_view text, std::string_view caption,
                     MessageIcon icon = MessageIcon::None,
                     MessageButtons buttons = MessageButtons::Ok);

}  // namespace ui
