#include "platform/ui/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/ui/window.h"

namespace ui {

QRect available_area(const QWidget* w, const QWidget* over) {
    if (over && !over->isVisible()) over = nullptr;
    const QWidget* on = over ? over : w;
    const QScreen* s = on ? on->screen() : nullptr;
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect modal_dialog_place(const QSize& size, const QMargins& frame, const QRect& area,
                         const QRect& screen) {
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return keep_on_screen(r, frame, screen);
}

void place_modal(QWidget* d, const QWidget* owner) {
    if (owner && !owner->isVisible()) owner = nullptr;
    const QRect screen = available_area(d, owner);
    // A maximised owner is centred on as the screen it fills: shown again
    // after a mode window, it has that size only once the window manager has
    // answered.
    const QRect area = owner && !owner->isMaximized() ? owner->geometry() : screen;
    d->setGeometry(modal_dialog_place(d->size(), detail::frame_margins(d, owner), area, screen));
}

FrameFollower::FrameFollower(QWidget* w, std::function<void(const QMargins&)> refit)
    : QObject(w), w_(w), refit_(std::move(refit)) {
    w->installEventFilter(this);
}

bool FrameFollower::eventFilter(QObject* o, QEvent* e) {
    if (o == w_ && e->type() == QEvent::Show) {
        // The native window exists once the widget shows, and a new one after
        // the widget changed parents.
        if (QWindow* win = w_->windowHandle(); win && win != watched_window_) {
            win->installEventFilter(this);
            watched_window_ = win;
        }
    } else if (o == watched_window_ && e->type() == QEvent::Expose) {
        // Exposed once the window system has framed and mapped it.
        check();
    }
    return false;
}

void FrameFollower::check() {
    const QWindow* win = w_->windowHandle();
    if (!win || win->frameMargins().isNull()) return;
    // Its own frame now, kept for the windows that open while none shows.
    const QMargins drawn = detail::frame_margins(w_);
    if (drawn == fitted_) return;
    fitted_ = drawn;
    // Not while the exposure is handled: the refit resizes and moves it.
    QTimer::singleShot(0, w_, [this, drawn] { refit_(drawn); });
}

}  // namespace ui
