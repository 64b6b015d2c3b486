#pragma once
// The one look of the keyboard focus in the program's dialogs and boxes: a
// ring inside the edge of the control that has it, drawn over the control.
// A list, an edit, a check box without a caption and a button so all show
// the focus the same plain way, whatever their own look makes of it.

#include <functional>

class QPainter;
class QPalette;
class QRect;
class QWidget;

namespace ui {

// The ring's width in pixels: a pane that shows text keeps its text clear
// of it.
constexpr int kFocusMarkWidth = 2;

// Draws the ring inside `r`.
void draw_focus_mark(QPainter& p, const QRect& r, const QPalette& palette);

// From now on, while the focus is in `window`, marks the widget that
// `marked` names for the focused one (a combo box for its field), none
// where it gives null.
void follow_focus(QWidget* window, std::function<QWidget*(QWidget*)> marked);

}  // namespace ui
