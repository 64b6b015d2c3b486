/*
 * Lets a test answer modal windows and work the controls inside them. A Driver hooks into the
 * opening of modal windows and hands each one, wrapped in a Modal, to the next step in its queue;
 * a window without a step, or a step without a window, fails the test. The free functions act on
 * dialogs and windows through the shared actions and record what they cannot find as test
 * failures. Failures do not throw, so the code goes on and closes leftover windows, which would
 * otherwise keep the test waiting.
 */
#include "platform/ui/testing/driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/sys/timing.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/view.h"

namespace ui::testing {

namespace {

// Records the failure and still returns null; the callers pass that to usable(), which turns it
// down, so they stop without a second message.
QWidget* control_or_fail(Dialog& d, int id) {
    QWidget* w = d.control(id);
    if (!w) ADD_FAILURE() << "dialog " << d.resource_id() << " has no control " << id;
    return w;
}

// Callers do nothing on a disabled or hidden control and report no failure, as a user's click
// there has no effect either.
bool usable(Dialog& d, QWidget* w) {
    return testing::usable(d.widget(), w);
}

Qt::MouseButton qt_button(int b) {
    switch (b) {
        case kMouseRight:
            return Qt::RightButton;
        case kMouseMiddle:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

// The buttons held down between calls of mouse(), since each Qt mouse event carries the full set
// and not just the one that changed. wheel() sends it too.
Qt::MouseButtons g_buttons;

}  // namespace

// A dialog takes the id as a control, a frame as a command, and any other window as one of its
// buttons.
void Modal::click(int id) {
    if (info_.dialog) {
        testing::click(*info_.dialog, id);
        return;
    }
    if (info_.frame) {
        info_.frame->command(id);
        return;
    }
    if (!info_.widget) return;
    if (auto* b = qobject_cast<QAbstractButton*>(find_control(info_.widget, id))) {
        b->click();
        return;
    }
    ADD_FAILURE() << describe(info_) << " has no button " << id;
}

void Modal::close() {
    if (info_.frame)
        info_.frame->close();
    else if (info_.widget)
        info_.widget->close();
}

void Modal::choose(const std::string& path) {
    QLineEdit* name =
        info_.file_dialog ? info_.widget->findChild<QLineEdit*>("file_name") : nullptr;
    if (!name) {
        ADD_FAILURE() << describe(info_) << " is no file dialog";
        return;
    }
    make_active(name);
    name->setFocus(Qt::TabFocusReason);
    // The typed path then replaces a name already in the field.
    name->selectAll();
    send_text(name, QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size())));
    QTest::keyClick(name, Qt::Key_Return);
}

void Modal::cancel() {
    auto* button =
        info_.file_dialog ? info_.widget->findChild<QAbstractButton*>("cancel") : nullptr;
    // Windows without such a button, file dialogs or not, are closed instead.
    if (button)
        press(button);
    else
        close();
}

bool Modal::is_open() const {
    QPointer<QWidget> w = info_.widget;
    // A frame is asked directly, so one that is merely hidden still counts as open; other windows
    // count as closed once hidden.
    if (info_.frame) return !info_.frame->is_destroyed();
    return w && w->isVisible();
}

// Ends the window without going through its buttons, so no handler of a button can keep it open.
// Does nothing on a closed window.
void Modal::force_close() {
    if (!is_open()) return;
    if (info_.dialog)
        info_.dialog->end_dialog(-1);
    else if (info_.frame)
        info_.frame->destroy_window();
    else if (auto* d = qobject_cast<QDialog*>(info_.widget))
        d->done(0);
}

Driver::Driver() {
    // No button is held from an earlier test (a double click leaves its own).
    g_buttons = Qt::NoButton;
    // The hook holds this driver's address, so the driver must stay in place until its destructor
    // puts the previous hook back. Nested drivers have to end in the reverse order of their
    // creation.
    previous_ = set_modal_hook([this](const ModalInfo& i) { on_modal(i); });
}

Driver::~Driver() {
    set_modal_hook(previous_);
    if (!steps_.empty()) ADD_FAILURE() << steps_.size() << " driver step(s) found no window";
}

Driver& Driver::next(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

// An empty caption or text is not compared. A mismatch is recorded but the button is clicked all
// the same, so the window does not stay open.
Driver& Driver::answer(int id, std::string caption, std::string text) {
    return next([id, caption, text](Modal& m) {
        if (!caption.empty()) {
            EXPECT_EQ(m.caption(), caption);
        }
        if (!text.empty()) {
            EXPECT_EQ(m.text(), text);
        }
        m.click(id);
    });
}

void Driver::on_modal(const ModalInfo& info) {
    seen_.push_back(info.caption);
    Modal m(info);
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected " << describe(info);
        m.force_close();
        return;
    }
    // Taken off the queue before it runs: the step's click may open another modal window, which
    // enters on_modal() again and must find the following step at the front.
    Step step = std::move(steps_.front());
    steps_.erase(steps_.begin());
    step(m);
    // A window may close a little after its step, so it gets until the timeout. The timer holds
    // copies and not the driver, which may be gone by then.
    if (m.is_open()) {
        QPointer<QWidget> w = info.widget;
        QTimer::singleShot(sys::scaled_timer_ms(timeout_ms_), [info, w] {
            Modal late(info);
            // The widget is tested first, as the window may have been deleted while the timer ran.
            if (!w || !late.is_open()) return;
            ADD_FAILURE() << describe(info) << " still open after its step";
            late.force_close();
        });
    }
}

// Stays in force until another hook is set; a Driver replaces it for its lifetime and then
// restores it.
void install_strict_hook() {
    set_modal_hook([](const ModalInfo& info) {
        ADD_FAILURE() << "modal window without a test driver: " << describe(info);
        Modal(info).force_close();
    });
}

void click(Dialog& d, int id) {
    QWidget* w = control_or_fail(d, id);
    if (usable(d, w)) press(w);
}

void focus(Dialog& d, int id) {
    QWidget* w = control_or_fail(d, id);
    if (!usable(d, w)) return;
    make_active(w);
    w->setFocus(Qt::TabFocusReason);
}

namespace {

// The edit that keys go to, focused, its text selected when `replace`; null
// when it takes no input.
QWidget* edit_taking_input(Dialog& d, int id, bool replace) {
    QWidget* w = control_or_fail(d, id);
    if (!usable(d, w)) return nullptr;
    // An editable combo box passes its keys on to an inner line edit; a drop-down list has none
    // and takes them itself.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit()) w = cb->lineEdit();
    make_active(w);
    w->setFocus(Qt::TabFocusReason);
    if (replace) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->selectAll();
    }
    return w;
}

}  // namespace

void type(Dialog& d, int id, std::string_view text, bool replace) {
    QWidget* w = edit_taking_input(d, id, replace);
    if (!w) return;
    // With no characters to type over the selected text, Delete has to remove it.
    if (replace && text.empty()) QTest::keyClick(w, Qt::Key_Delete);
    for (char c : text) send_char(w, c);
}

void paste(Dialog& d, int id, std::string_view text, bool replace) {
    QWidget* w = edit_taking_input(d, id, replace);
    if (!w) return;
    // Replaces whatever the clipboard held, and does not put it back.
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

void select(Dialog& d, int id, int index) {
    QWidget* w = control_or_fail(d, id);
    if (!usable(d, w)) return;
    make_active(w);
    w->setFocus(Qt::MouseFocusReason);
    if (auto* l = qobject_cast<QListWidget*>(w))
        l->setCurrentRow(index);
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setCurrentIndex(index);
    else
        ADD_FAILURE() << "control " << id << " is no list";
}

namespace {

// The mouse on line `index` of list box `id`, scrolled into its view as a
// user scrolls to it.
void mouse_on_item(Dialog& d, int id, int index, bool twice) {
    QWidget* w = control_or_fail(d, id);
    if (!usable(d, w)) return;
    auto* l = qobject_cast<QListWidget*>(w);
    if (!l || !l->item(index)) {
        ADD_FAILURE() << "control " << id << " has no line " << index;
        return;
    }
    make_active(w);
    // Scrolled first, because the item's rectangle is measured in the viewport as it stands after
    // scrolling. The clicks go to the viewport for the same reason: the point is in its
    // coordinates.
    l->scrollToItem(l->item(index));
    const QPoint at = l->visualItemRect(l->item(index)).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    if (twice) {
        // The window system makes the second press of a double click one event.
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
    }
}

}  // namespace

void double_click_item(Dialog& d, int id, int index) {
    mouse_on_item(d, id, index, true);
}

void click_item(Dialog& d, int id, int index) {
    mouse_on_item(d, id, index, false);
}

// Only the sign of delta counts: 5 clicks the up arrow once, and 0 or less clicks the down arrow
// once.
void spin(Dialog& d, int id, int delta) {
    QWidget* w = control_or_fail(d, id);
    if (!usable(d, w)) return;
    auto* arrow = w->findChild<QToolButton*>(delta > 0 ? "up" : "down");
    if (!arrow) {
        ADD_FAILURE() << "control " << id << " is no spin control";
        return;
    }
    arrow->click();
}

void key(Window& w, int vk, int modifiers) {
    make_active(w.widget());
    send_key(key_target(w.widget()), vk, modifiers, KeyStroke::Click);
}

void key_down(Window& w, int vk, int modifiers) {
    make_active(w.widget());
    send_key(key_target(w.widget()), vk, modifiers, KeyStroke::Down);
}

void key_up(Window& w, int vk, int modifiers) {
    make_active(w.widget());
    send_key(key_target(w.widget()), vk, modifiers, KeyStroke::Up);
}

// Builds the event by hand and sends it straight to the window's widget. The held buttons are
// updated before the event is built, as Qt expects a press to include its own button and a release
// to leave it out. For a left drag, Down carries left in both places, a move carries no button but
// left as held, and Up carries left with nothing held.
void mouse(Window& w, MouseEvent::Kind kind, int button, int x, int y, int modifiers) {
    QWidget* target = w.widget();
    QPointF pos(x, y);
    QPointF global = target->mapToGlobal(pos);
    Qt::KeyboardModifiers mods(qt_modifiers_from(modifiers));
    Qt::MouseButton b = qt_button(button);
    QEvent::Type type = QEvent::MouseMove;
    switch (kind) {
        case MouseEvent::Down:
            type = QEvent::MouseButtonPress;
            g_buttons |= b;
            break;
        case MouseEvent::Up:
            type = QEvent::MouseButtonRelease;
            g_buttons &= ~b;
            break;
        case MouseEvent::DoubleClick:
            type = QEvent::MouseButtonDblClick;
            g_buttons |= b;
            break;
        default:
            // A move is caused by no button; those held still travel in g_buttons.
            b = Qt::NoButton;
            break;
    }
    QMouseEvent e(type, pos, global, b, g_buttons, mods);
    QApplication::sendEvent(target, &e);
}

void click_at(Window& w, int x, int y, int button, int modifiers) {
    mouse(w, MouseEvent::Down, button, x, y, modifiers);
    mouse(w, MouseEvent::Up, button, x, y, modifiers);
}

void wheel(Window& w, int delta, int x, int y, int modifiers) {
    QWidget* target = w.widget();
    QPointF pos(x, y);
    // The delta goes in as a vertical angle, where 120 is one notch of a usual wheel. The pixel
    // distance stays empty.
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), g_buttons,
                  Qt::KeyboardModifiers(qt_modifiers_from(modifiers)), Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

QImage render(Window& w) {
    if (auto* v = dynamic_cast<View*>(&w)) {
        v->draw_now();
        // A copy, so later drawing in the view does not change the picture the test holds.
        return v->backing_image()->copy();
    }
    return w.widget()->grab().toImage();
}

// Calls the handler at once instead of waiting for the interval; false means that no such timer is
// set.
bool fire_timer(Window& w, int id) {
    if (!w.has_timer(id)) return false;
    w.on_timer(id);
    return true;
}

void process_events() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool wait_shown(QWidget* w) {
    // The limit of 5000 ms is scaled like the other waits. Events that came with the exposure are
    // handled before this returns.
    if (!QTest::qWaitForWindowExposed(w, static_cast<int>(sys::scaled_ms(5000)))) return false;
    process_events();
    return true;
}

void wait_for_input() {
    QEventLoop loop;
    // The dispatcher signals this when it has nothing left to handle and is about to sleep, so the
    // loop ends once the pending events are done.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace ui::testing
