/*
 * Keeps the one modal hook and runs a nested event loop for the life of a mode frame. The
 * announcement is queued just before the loop starts, so the hook is called from within the loop
 * it reports and may close the window there.
 */
#include "platform/ui/modal.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/ui/frame.h"

namespace ui {

namespace {
ModalHook& hook() {
    static ModalHook h;
    return h;
}
}  // namespace

ModalHook set_modal_hook(ModalHook h) {
    ModalHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

void detail::announce_modal(const ModalInfo& info) {
    if (!hook()) return;
    QPointer<QWidget> w = info.widget;
    // Runs inside the loop that is about to start.
    QTimer::singleShot(0, [w, info] {
        if (w && w->isVisible() && hook()) hook()(info);
    });
}

void run_mode_window(Window& opener, Frame& mode, const std::function<void()>& on_return) {
    opener.enable(false);
    opener.hide();
    if (!mode.is_destroyed()) {
        if (!mode.is_visible()) mode.show();
        QEventLoop loop;
        // The listener can fire after this function has returned and its stack loop is gone; the
        // guarded pointer is null then.
        QPointer<QEventLoop> lp(&loop);
        mode.add_destroy_listener([lp] {
            if (lp) lp->quit();
        });
        ModalInfo info;
        info.kind = ModalKind::ModeWindow;
        info.widget = mode.widget();
        info.frame = &mode;
        info.caption = mode.text();
        detail::announce_modal(info);
        loop.exec();
    }
    opener.enable(true);
    if (on_return) on_return();
    if (!opener.is_visible()) opener.show();
}

}  // namespace ui
