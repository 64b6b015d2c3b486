#include "platform/ui/worker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/sanitizer/unchecked.h"

namespace ui {

namespace {
int g_depth = 0;  // GUI thread only

bool is_user_input(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// Keys and clicks given to the windows open when the work began are
// dropped: held back, they would all act once it ends (a second Run key
// would test the unit twice). A box or dialog that the work opens takes its
// answer, whichever of its objects the input reaches first (the window
// system gives it to the box's window, then to its widgets).
class DropUserInput : public QObject {
  public:
    DropUserInput() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) behind_.emplace_back(w);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DropUserInput() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (!is_user_input(e->type())) return false;
        QWidget* top = top_level_of(receiver);
        if (!top) return true;
        for (const QPointer<QWidget>& w : behind_)
            if (w == top) return true;
        return false;
    }

  private:
    // The top-level widget an input goes to: through the widget, its window
    // or the object (a shortcut) that belongs to one; null when none.
    static QWidget* top_level_of(QObject* o) {
        for (; o; o = o->parent()) {
            if (auto* w = qobject_cast<QWidget*>(o)) return w->window();
            if (auto* win = qobject_cast<QWindow*>(o)) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == win) return w;
                return nullptr;
            }
        }
        return nullptr;
    }

    std::vector<QPointer<QWidget>> behind_;
};

// The calls wait here, not in the event Qt queues: Qt's own locks are
// invisible to the thread sanitizer, this one is not, so what a call hands
// over reads as handed over.
struct PostedCalls {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};
PostedCalls g_posted;

// Runs the oldest posted call for each event it gets.
class Courier : public QObject {
  protected:
    void customEvent(QEvent*) override {
        std::function<void()> call;
        {
            const std::lock_guard hold(g_posted.lock);
            call = std::move(g_posted.calls.front());
            g_posted.calls.pop_front();
        }
        call();
    }
};

QObject* courier(QCoreApplication* app) {
    static QObject* const c = [app] {
        auto* made = new Courier;
        made->moveToThread(app->thread());
        return made;
    }();
    return c;
}

const QEvent::Type kPostedCall = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

void post_to_gui(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        call();
        return;
    }
    {
        const std::lock_guard hold(g_posted.lock);
        g_posted.calls.push_back(std::move(call));
    }
    QObject* const to = courier(app);
    // The event and Qt's queue of posted events reach the GUI thread through
    // Qt's locks, which the thread sanitizer cannot see: left unchecked, they
    // read as no race with an event filter or with Qt posting there. The call
    // itself went through g_posted.
    const sanitizer::Unchecked qt_own;
    QCoreApplication::postEvent(to, new QEvent(kPostedCall));
}

bool worker_running() {
    return g_depth > 0;
}

void run_on_worker(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    ++g_depth;
    std::unique_ptr<DropUserInput> drop;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        drop = std::make_unique<DropUserInput>();
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued after every call the work posted, so those have all run
        // when the loop ends.
        post_to_gui([&] {
            done.store(true, std::memory_order_release);
            loop.quit();
        });
    });
    while (!done.load(std::memory_order_acquire)) loop.exec();
    worker.join();
    drop.reset();
    --g_depth;
    if (error) std::rethrow_exception(error);
}

}  // namespace ui
