#pragma once
// The application object: start-up and shut-down hooks around the main
// event loop, the exit code, the main window, and commands handled by the
// application rather than a frame. One exists at a time; a QApplication
// must exist first.

#include <functional>
#include <map>

namespace ui {

class Frame;

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* instance();

    // Start-up: true runs the event loop, false skips to exit_instance().
    virtual bool init_instance() { return true; }
    // Shut-down after the loop (or an early end); returns the exit code.
    virtual int exit_instance() { return exit_code_; }

    // init_instance, the loop until the main window is destroyed, exit_instance.
    int run();

    void set_main_window(Frame* frame);
    Frame* main_window() const { return main_; }

    void on_command(int id, std::function<void()> handler);
    bool has_command(int id) const { return commands_.count(id) != 0; }
    bool command(int id);

    void set_exit_code(int code) { exit_code_ = code; }
    int exit_code() const { return exit_code_; }

  private:
    Frame* main_ = nullptr;
    std::map<int, std::function<void()>> commands_;
    int exit_code_ = 0;
    bool running_ = false;
};

}  // namespace ui
