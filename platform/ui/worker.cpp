#include "platform/ui/worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {

namespace {
int g_depth = 0;  // GUI thread only
}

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
    while (!done.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    --g_depth;
    if (error) std::rethrow_exception(error);
}

}  // namespace ui
