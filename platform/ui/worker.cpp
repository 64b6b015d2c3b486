#include "platform/ui/worker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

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

// Keys and clicks given while the work runs are dropped: held back, they
// would all act once it ends (a second Run key would test the unit twice).
// A box that the work opens still takes its answer.
class DropUserInput : public QObject {
  public:
    DropUserInput() : modal_before_(QApplication::activeModalWidget()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DropUserInput() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (!is_user_input(e->type())) return false;
        QWidget* modal = QApplication::activeModalWidget();
        auto* w = qobject_cast<QWidget*>(receiver);
        const bool to_new_box =
            modal && modal != modal_before_ && w && (w == modal || modal->isAncestorOf(w));
        return !to_new_box;
    }

  private:
    QPointer<QWidget> modal_before_;
};
}  // namespace

void post_to_gui(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        call();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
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
