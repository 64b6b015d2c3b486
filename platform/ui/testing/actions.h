#pragma once
// Operator actions shared by the test driver (driver.h) and the script
// player (script_player.h): they find what an operator would aim at and act
// on it as a keyboard or a click does, and report nothing themselves.

#include <string>

class QString;
class QWidget;

namespace ui {
struct ModalInfo;
}  // namespace ui

namespace ui::testing {

// Brings the top-level window of `w` forward, as a click on it would.
void make_active(QWidget* w);
// Where keys for the window of `w` go: its focused widget, else the window.
QWidget* key_target(QWidget* w);

enum class KeyStroke { Click, Down, Up };
// A virtual key with KeyModifiers to `target`; shortcuts and accelerators
// see it first, as they see a real key.
void send_key(QWidget* target, int vk, int modifiers, KeyStroke stroke = KeyStroke::Click);
// One character as typed (its key and its text).
void send_char(QWidget* target, char c);
// Text as typed, a key a character; a letter without a key of its own
// ("Ł") comes as a keyboard of another language sends it, as text only.
void send_text(QWidget* target, const QString& text);

// The control (dialog) or button (message box) inside `top` that carries
// this id; null when there is none.
QWidget* find_control(QWidget* top, int id);
// Enabled and shown.
bool usable(QWidget* top, QWidget* control);
// Focuses the control as a click does and, for a button, clicks it.
void press(QWidget* control);

// "dialog "Caption" (resource 100)" and the like, for reports.
std::string describe(const ModalInfo& info);

}  // namespace ui::testing
