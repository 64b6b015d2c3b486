/*
 * Runs the program's life cycle around Qt's event loop and dispatches commands by id. run() enters
 * the loop only with a live main window; that window's destruction listener leaves it again, and
 * exit_instance() gives the result.
 */
#include "platform/ui/application.h"

#include <QApplication>

#include "platform/ui/frame.h"
#include "platform/ui/ui_init.h"

namespace ui {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    g_app = this;
    detail::ensure_init();
    // Mode windows hide their opener; only the main window ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::instance() {
    return g_app;
}

int Application::run() {
    if (init_instance() && main_ && !main_->is_destroyed()) {
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
    if (main_ && !main_->is_destroyed()) main_->destroy_window();
    return exit_instance();
}

void Application::set_main_window(Frame* frame) {
    main_ = frame;
    if (frame)
        frame->add_destroy_listener([this, frame] {
            // A window since replaced as main, or destroyed outside the loop, must not end it.
            if (main_ == frame && running_) QCoreApplication::exit(0);
        });
}

void Application::on_command(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

bool Application::command(int id) {
    auto it = commands_.find(id);
    if (it == commands_.end()) return false;
    // Copied, so that a handler may replace its own entry while it runs.
    auto h = it->second;
    h();
    return true;
}

}  // namespace ui
