/*
 * Carries out Window's calls on the Qt widget it owns, translates Qt input into the handlers' own
 * events, and keeps a map of running timers. Most calls test for a null widget, since a derived
 * class may construct the base without one and supply it later through set_widget(). Placement
 * travels as rectangles with exclusive right and bottom edges, and restoring one passes through
 * on_screen() and keep_on_screen(). The deliver functions are the way in for widget events and
 * call the window's virtual handlers directly.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMargins>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/ui/keys.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_init.h"

namespace ui {

Window::Window(QWidget* widget) : widget_(widget) {
    detail::ensure_init();
}

Window::~Window() {
    // Destroying the timers first means none can tick into this window while its widget is being
    // torn down.
    timers_.clear();
    delete widget_;
}

Rect Window::client_rect() const {
    if (!widget_) return {};
    return {0, 0, widget_->width(), widget_->height()};
}

void Window::invalidate() {
    if (widget_) widget_->update();
}

void Window::update_window() {
    if (widget_) widget_->repaint();
}

void Window::show(int show_cmd) {
    if (!widget_) return;
    switch (show_cmd) {
        case kShowHide:
            widget_->hide();
            return;
        case kShowNormal:
            // Only a top-level widget has a normal or maximised state to enter; a child is simply
            // shown, whichever command was given.
            widget_->isWindow() ? widget_->showNormal() : widget_->show();
            break;
        case kShowMaximized:
            widget_->isWindow() ? widget_->showMaximized() : widget_->show();
            break;
        default:
            widget_->show();
            break;
    }
    if (widget_->isWindow()) widget_->activateWindow();
}

bool Window::is_visible() const {
    return widget_ && widget_->isVisible();
}

void Window::enable(bool on) {
    if (widget_) widget_->setEnabled(on);
}

bool Window::is_enabled() const {
    return widget_ && widget_->isEnabled();
}

void Window::set_focus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

// Text crosses this boundary as Latin-1, one byte a character. A title set elsewhere with
// characters outside Latin-1 does not survive text().
void Window::set_text(std::string_view text) {
    if (widget_)
        widget_->setWindowTitle(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

std::string Window::text() const {
    return widget_ ? widget_->windowTitle().toLatin1().toStdString() : std::string();
}

void Window::set_icon(int icon_id) {
    std::string path = resources().icon_path(icon_id);
    if (widget_ && !path.empty()) widget_->setWindowIcon(QIcon(QString::fromStdString(path)));
}

Placement Window::placement() const {
    Placement p;
    if (!widget_) return p;
    // While maximised or minimised, geometry() is not the rectangle to restore to, so the normal
    // one is read instead, with geometry() as the fallback if Qt has no valid one.
    QRect r = widget_->isMaximized() || widget_->isMinimized() ? widget_->normalGeometry()
                                                               : widget_->geometry();
    if (!r.isValid()) r = widget_->geometry();
    // QRect::right() is left + width - 1, while Rect's right edge is exclusive, so it is computed
    // from the width: left 100 and width 800 give 900, not 899.
    p.normal_position = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    p.show_cmd = widget_->isMaximized() ? kShowMaximized : kShowNormal;
    return p;
}

namespace {

QRect to_qrect(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

Rect from_qrect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A normal rectangle stored while the window was elsewhere (another screen,
// a window system that framed it differently) comes back with its frame on
// the screen it is on now.
Rect on_screen(const QWidget& w, const Rect& n) {
    // An empty rectangle is passed through unchanged; set_placement() then leaves the geometry
    // alone and applies just the show state.
    if (!w.isWindow() || n.width() <= 0 || n.height() <= 0) return n;
    const QRect r = to_qrect(n);
    // The screen holding the rectangle's centre wins; if the centre lies on none, the window's
    // current screen is used.
    const QScreen* s = QGuiApplication::screenAt(r.center());
    if (!s) s = w.screen();
    if (!s) return n;
    return from_qrect(keep_on_screen(r, detail::frame_margins(&w), s->availableGeometry()));
}

}  // namespace

void Window::set_placement(const Placement& p) {
    if (!widget_) return;
    const Rect n = on_screen(*widget_, p.normal_position);
    const bool maximise = p.show_cmd == kShowMaximized;
    if (!widget_->isVisible()) {
        // Left alone where it already is: given its normal rectangle again, a
        // window hidden while maximised would show maximised at that size, as
        // Qt resizes it only when the screen reports a new size.
        const Placement now = placement();
        if (now.show_cmd == p.show_cmd && now.normal_position == n) return;
        // Placed without being shown: its normal rectangle first, then the
        // state it is to show in, which keeps that rectangle as its normal one.
        widget_->setWindowState(widget_->windowState() &
                                ~(Qt::WindowMaximized | Qt::WindowMinimized));
        if (n.width() > 0 && n.height() > 0)
            widget_->setGeometry(n.left, n.top, n.width(), n.height());
        if (maximise) widget_->setWindowState(widget_->windowState() | Qt::WindowMaximized);
        return;
    }
    // Leaves the special state first, so that setGeometry() sets the normal rectangle, which
    // maximising afterwards keeps for a later restore.
    if (widget_->isMaximized() || widget_->isMinimized()) widget_->showNormal();
    if (n.width() > 0 && n.height() > 0) widget_->setGeometry(n.left, n.top, n.width(), n.height());
    show(maximise ? kShowMaximized : kShowNormal);
}

Rect screen_area(const Window& w) {
    const QScreen* s = w.widget() ? w.widget()->screen() : nullptr;
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? from_qrect(s->availableGeometry()) : Rect{0, 0, 1024, 768};
}

// The size is never changed, only the position. The min pulls in an overhang at the right or
// bottom, and the max, applied last, lets the top left win. On a 1080 high screen with a 30 pixel
// title bar, a client area 1200 high at top 50 goes to -120 by the min and then to 30 by the max.
QRect keep_on_screen(const QRect& r, const QMargins& frame, const QRect& screen) {
    const QRect room = screen.marginsRemoved(frame);
    QRect out = r;
    out.moveLeft(std::max(room.left(), std::min(out.left(), room.right() + 1 - out.width())));
    out.moveTop(std::max(room.top(), std::min(out.top(), room.bottom() + 1 - out.height())));
    return out;
}

void Window::set_timer(int id, int ms) {
    auto& t = timers_[id];
    if (!t) {
        t = std::make_unique<QTimer>();
        // Connected only when the timer is created; connecting on each restart would call
        // on_timer() several times a tick.
        QObject::connect(t.get(), &QTimer::timeout, [this, id] { on_timer(id); });
    }
    // The timer repeats until killed. A negative period counts as 0, which ticks whenever the
    // event loop has nothing else to do.
    t->start(ms < 0 ? 0 : ms);
}

bool Window::kill_timer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // A handler may kill its own timer from inside its tick, so it is
    // deleted later; stopped and cut off now, so that no tick of it reaches
    // a window that is gone by then.
    QTimer* t = it->second.release();
    t->stop();
    QObject::disconnect(t, nullptr, nullptr, nullptr);
    t->deleteLater();
    // Frees the id at once: a set_timer() for it from within the same tick makes a new QTimer
    // while the old one awaits deletion.
    timers_.erase(it);
    return true;
}

bool Window::has_timer(int id) const {
    // Being in the map means running, because kill_timer() removes the entry and repeating timers
    // do not stop by themselves.
    return timers_.count(id) != 0;
}

int Window::timer_interval(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? -1 : it->second->interval();
}

namespace detail {

QMargins frame_margins(const QWidget* w, const QWidget* fallback) {
    // A window system frames its windows alike; a hidden window loses its
    // frame, so the last one seen stands in while no window shows.
    static QMargins last_seen;
    // Reads a window's margins and remembers them if they are not all zero; all zero is taken as
    // not known yet, which moves the search on to the next candidate.
    auto known = [](const QWidget* x) {
        const QWindow* win = x ? x->windowHandle() : nullptr;
        const QMargins m = win ? win->frameMargins() : QMargins();
        if (!m.isNull()) last_seen = m;
        return m;
    };
    for (const QWidget* x : {w, fallback})
        if (QMargins m = known(x); !m.isNull()) return m;
    for (const QWidget* x : QApplication::topLevelWidgets())
        if (QMargins m = x->isVisible() ? known(x) : QMargins(); !m.isNull()) return m;
    if (!last_seen.isNull()) return last_seen;
    const QWidget* styled = w ? w : fallback;
    const QStyle* style = styled ? styled->style() : QApplication::style();
    return {0, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, styled), 0, 0};
}

namespace {
int mouse_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    int f = 0;
    if (buttons & Qt::LeftButton) f |= kMouseLeft;
    if (buttons & Qt::RightButton) f |= kMouseRight;
    if (buttons & Qt::MiddleButton) f |= kMouseMiddle;
    if (mods & Qt::ShiftModifier) f |= kMouseShift;
    if (mods & Qt::ControlModifier) f |= kMouseControl;
    return f;
}

int key_flags(Qt::KeyboardModifiers mods) {
    int f = 0;
    if (mods & Qt::ShiftModifier) f |= kModShift;
    if (mods & Qt::ControlModifier) f |= kModControl;
    if (mods & Qt::AltModifier) f |= kModAlt;
    return f;
}
}  // namespace

// A press gives on_key_down() first and then possibly on_char(); a key without a virtual-key code
// can still give its character. Auto-repeat comes as further presses, each with a repeat count of
// 1.
void deliver_key(Window& w, QKeyEvent* e, bool down) {
    int vk = vk_from_qt(e->key(), e->modifiers());
    if (down) {
        if (vk) w.on_key_down(vk, 1, key_flags(e->modifiers()));
        QString t = e->text();
        // Only the first UTF-16 unit is looked at, and only printable codes in the one-byte range
        // pass. Control characters fail here, so Return, Backspace, Escape and Tab are sent by
        // their key code below, while the control code from Ctrl with a letter gives no on_char().
        if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() < 0x100 &&
            t[0].unicode() != 0x7F)
            w.on_char(t[0].unicode());
        else if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB)
            w.on_char(vk);
    } else if (vk) {
        w.on_key_up(vk, key_flags(e->modifiers()));
    }
}

void deliver_mouse(Window& w, QMouseEvent* e) {
    MouseEvent m;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            m.kind = MouseEvent::Down;
            break;
        case QEvent::MouseButtonRelease:
            m.kind = MouseEvent::Up;
            break;
        case QEvent::MouseButtonDblClick:
            m.kind = MouseEvent::DoubleClick;
            break;
        default:
            m.kind = MouseEvent::Move;
            break;
    }
    if (m.kind != MouseEvent::Move) {
        m.button = e->button() == Qt::LeftButton     ? kMouseLeft
                   : e->button() == Qt::RightButton  ? kMouseRight
                   : e->button() == Qt::MiddleButton ? kMouseMiddle
                                                     : 0;
    }
    // Qt's buttons() leaves out the button just released, so on Up only m.button names it.
    // Pressing left with Shift held gives flags 0x01 + 0x04 = 0x05; releasing it gives button 0x01
    // and flags 0x04.
    m.flags = mouse_flags(e->buttons(), e->modifiers());
    QPoint p = e->position().toPoint();
    m.pos = {p.x(), p.y()};
    w.on_mouse(m);
}

void deliver_wheel(Window& w, QWheelEvent* e) {
    MouseEvent m;
    m.kind = MouseEvent::Wheel;
    m.flags = mouse_flags(e->buttons(), e->modifiers());
    QPoint p = e->position().toPoint();
    m.pos = {p.x(), p.y()};
    // Only vertical turning is passed on; a purely horizontal scroll still reaches on_mouse(),
    // with a delta of 0.
    m.wheel_delta = e->angleDelta().y();
    w.on_mouse(m);
}

}  // namespace detail

}  // namespace ui
