/*
 * Translates between Qt key codes and virtual keys, and remembers which keys are held.
 * ensure_init() puts a KeyTracker on the application; the tracker converts key events with
 * vk_from_qt() and records them in g_down, which is_key_down() reads. Letters, digits and function
 * keys are converted by arithmetic, most others through kKeys, which is searched in both
 * directions.
 */
#include "platform/ui/keys.h"

#include <bitset>
#include <mutex>

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>

#include "platform/ui/fonts.h"
#include "platform/ui/resources.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/ui_init.h"

namespace ui {

namespace {

// Indexed by virtual key; index 0 stays unset, as 0 means no key.
std::bitset<256> g_down;

class KeyTracker : public QObject {
  public:
    explicit KeyTracker(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Propagated copies of one key event reach the filter once per
            // receiver; the state is the same each time.
            int vk = vk_from_qt(k->key(), k->modifiers());
            if (vk > 0 && vk < 256) g_down[vk] = e->type() == QEvent::KeyPress;
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            // Releases made while another program has the input do not arrive here, so held keys
            // would otherwise seem stuck.
            g_down.reset();
        }
        // The tracker just watches: false lets the event go on to its receiver.
        return false;
    }
};

struct Entry {
    int qt;
    int vk;
};
// The first match wins both ways. VK_RETURN stands twice, so both Qt keys map to it, but
// qt_from_vk() gives Key_Return; keep that entry ahead of Key_Enter.
constexpr Entry kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
};

}  // namespace

namespace detail {
void ensure_init() {
    static std::once_flag once;
    // Returns before the flag is used up, so a call made before the application object exists does
    // not prevent the setup later.
    if (!qApp) return;
    std::call_once(once, [] {
        qApp->installEventFilter(new KeyTracker(qApp));
        install_font_substitutions();
        install_scroll_bar_look();
        // Windows that are not ours (the driver's panel, file dialogs) show it too.
        if (std::string icon = resources().icon_path(resources().program_icon()); !icon.empty())
            QApplication::setWindowIcon(QIcon(QString::fromStdString(icon)));
    });
}
}  // namespace detail

bool is_key_down(int vk) {
    // For the three modifiers Qt's own state is asked first; it can also come from a mouse event,
    // which the tracker ignores. When it says no, the recorded state decides.
    Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    switch (vk) {
        case VK_SHIFT:
            if (mods & Qt::ShiftModifier) return true;
            break;
        case VK_CONTROL:
            if (mods & Qt::ControlModifier) return true;
            break;
        case VK_MENU:
            if (mods & Qt::AltModifier) return true;
            break;
        default:
            break;
    }
    return vk > 0 && vk < 256 && g_down[vk];
}

int vk_from_qt(int key, int modifiers) {
    bool keypad = modifiers & Qt::KeypadModifier;
    // Key_7 gives VK_NUMPAD0 + 7 = 0x67 on the keypad and '7' = 0x37 elsewhere.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
            case Qt::Key_Plus:
                return VK_ADD;
            case Qt::Key_Minus:
                return VK_SUBTRACT;
            case Qt::Key_Asterisk:
                return VK_MULTIPLY;
            case Qt::Key_Slash:
                return VK_DIVIDE;
            case Qt::Key_Period:
                return VK_DECIMAL;
            default:
                break;
        }
    }
    // Keypad keys not handled above end here too, such as Enter, which gives VK_RETURN.
    for (const Entry& e : kKeys)
        if (e.qt == key) return e.vk;
    return 0;
}

// The result does not tell the keypad apart: VK_ADD and VK_OEM_PLUS both give Key_Plus, which
// without the keypad modifier turns back into VK_OEM_PLUS.
int qt_from_vk(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_ADD:
            return Qt::Key_Plus;
        case VK_SUBTRACT:
            return Qt::Key_Minus;
        case VK_MULTIPLY:
            return Qt::Key_Asterisk;
        case VK_DIVIDE:
            return Qt::Key_Slash;
        case VK_DECIMAL:
            return Qt::Key_Period;
        default:
            break;
    }
    for (const Entry& e : kKeys)
        if (e.vk == vk) return e.qt;
    return 0;
}

int qt_modifiers_from(int m) {
    int q = 0;
    if (m & kModShift) q |= Qt::ShiftModifier;
    if (m & kModControl) q |= Qt::ControlModifier;
    if (m & kModAlt) q |= Qt::AltModifier;
    return q;
}

}  // namespace ui
