/*
 * Finds widgets and sends them input for tests and scripts. Keys go through Qt's test functions to
 * the widget that key_target() picks, normally after make_active() has brought its window forward.
 * Controls are found by the id stored in a property of the widget, and press() then focuses and
 * clicks them. Nothing here reports a failure: a missing control comes back as null, and the
 * callers decide what that means.
 */
#include "platform/ui/testing/actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace ui::testing {

namespace {

const char* kind_name(ModalKind k) {
    switch (k) {
        case ModalKind::Dialog:
            return "dialog";
        case ModalKind::MessageBox:
            return "message box";
        case ModalKind::FileDialog:
            return "file dialog";
        case ModalKind::ModeWindow:
            return "mode window";
    }
    return "window";
}

}  // namespace

void make_active(QWidget* w) {
    QWidget* top = w->window();
    if (!top->isActiveWindow()) {
        top->activateWindow();
        // Gives the activation a chance to arrive before the caller sends input.
        QCoreApplication::processEvents();
    }
}

QWidget* key_target(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    // A focused widget in another window must not get the keys meant for this one.
    if (f && f->window() == w->window()) return f;
    return w;
}

void send_key(QWidget* target, int vk, int modifiers, KeyStroke stroke) {
    auto key = Qt::Key(qt_from_vk(vk));
    auto mods = Qt::KeyboardModifiers(qt_modifiers_from(modifiers));
    switch (stroke) {
        case KeyStroke::Click:
            QTest::keyClick(target, key, mods);
            break;
        case KeyStroke::Down:
            QTest::keyPress(target, key, mods);
            break;
        case KeyStroke::Up:
            QTest::keyRelease(target, key, mods);
            break;
    }
}

void send_char(QWidget* target, char c) {
    QTest::keyClick(target, c);
}

void send_text(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80) {
            send_char(target, static_cast<char>(text[i].unicode()));
            continue;
        }
        // A character beyond the 16-bit range takes two units, which have to go out as one key
        // event; i then skips the second unit. A lone surrogate goes out by itself.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

QWidget* find_control(QWidget* top, int id) {
    // Depth first, so a combo box comes before its own edit field.
    for (QWidget* w : top->findChildren<QWidget*>()) {
        QVariant v = w->property("z950_id");
        // An unset property would read as 0 and match a search for id 0, hence the validity test.
        if (v.isValid() && v.toInt() == id) return w;
    }
    return nullptr;
}

bool usable(QWidget* top, QWidget* control) {
    // Asks whether the control would show if `top` did, so a control can be usable while `top` is
    // hidden. A null control is not usable.
    return control && control->isEnabled() && control->isVisibleTo(top);
}

void press(QWidget* control) {
    make_active(control);
    // Controls that take no focus from a click leave it where it was.
    if (control->focusPolicy() & Qt::ClickFocus) control->setFocus(Qt::MouseFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(control)) b->click();
}

std::string describe(const ModalInfo& i) {
    std::string s = std::string(kind_name(i.kind)) + " \"" + i.caption + "\"";
    if (i.dialog) s += " (resource " + std::to_string(i.dialog->resource_id()) + ")";
    if (!i.text.empty()) s += ": " + i.text;
    return s;
}

}  // namespace ui::testing
