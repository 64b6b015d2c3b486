#pragma once
// Virtual-key codes as the program's key handlers and accelerator tables use
// them: letters and digits are their upper-case ASCII codes.

namespace ui {

enum VirtualKey {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
};

// Modifier flags of accelerators and key events.
enum KeyModifiers { kModShift = 0x04, kModControl = 0x08, kModAlt = 0x10 };

// True while the key is held down, as far as the program's windows have seen
// it (Shift, Control and Alt also from the last input event's modifiers).
bool is_key_down(int vk);

// Qt key code and modifiers <-> virtual key; 0 when there is none.
int vk_from_qt(int qt_key, int qt_modifiers);
int qt_from_vk(int vk);
int qt_modifiers_from(int key_modifiers);

}  // namespace ui
