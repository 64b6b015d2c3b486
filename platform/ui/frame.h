#pragma once
// Single-document frames: the main window and the mode windows. A frame has
// a menu from a MENU resource, accelerators from the ACCELERATORS resource
// of the same id, an optional toolbar and status bar, and one view.
//
// Commands are numbers: menu items, toolbar buttons and accelerators all
// send their command id to command(). Handlers are bound per id; update
// handlers decide each command's enabled and checked state. A command
// without a handler (here or in the Application) is disabled.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace ui {

class View;

// The state an update handler sets for one command.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    void enable(bool on = true) { enabled = on; }
    void check(bool on = true) { checked = on; }
};

class Frame : public Window {
  public:
    // `resource_id` names the MENU and ACCELERATORS resources (0: none).
    explicit Frame(int resource_id = 0);
    ~Frame() override;

    int resource_id() const { return resource_id_; }

    // The frame owns its view.
    void set_view(std::unique_ptr<View> view);
    View* view() const { return view_.get(); }

    // The menu bar; set_menu() replaces it (the frame takes the handle).
    Menu menu() const;
    void set_menu(QWidget* menu_bar);

    // Toolbar from the TOOLBAR resource `id`; false when there is none.
    bool create_toolbar(int id);
    // Status bar with the message pane and the CAP, NUM and SCRL panes.
    bool create_status_bar();
    void set_status_text(std::string_view text);
    std::string status_text() const;

    void on_command(int id, std::function<void()> handler);
    void on_update(int id, std::function<void(CommandState&)> handler);
    // Runs the command when it is enabled; false when it is not (or has no handler).
    bool command(int id);
    CommandState command_state(int id);
    // Brings menu items and toolbar buttons up to date with the update
    // handlers. The buttons are brought up to date by themselves as well,
    // whenever the program waits for input.
    void update_commands();

    // The close box (and a close() call) come here; the default closes the
    // frame. Override to refuse.
    virtual void on_close() { destroy_window(); }
    // As the close box does: on_close() decides.
    void close();
    // Closes the frame for good: hidden, and whoever waits for it (the
    // application's loop for the main window, run_mode_window) goes on.
    void destroy_window();
    bool is_destroyed() const { return destroyed_; }
    // Runs when the frame is destroyed (layer internals).
    void add_destroy_listener(std::function<void()> f);

  private:
    int resource_id_;
    std::unique_ptr<View> view_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(CommandState&)>> updates_;
    std::vector<std::function<void()>> destroy_listeners_;
    QWidget* toolbar_ = nullptr;
    bool destroyed_ = false;
    void connect_menu(QWidget* bar);
    void install_accelerators();
    void update_toolbar();
    void apply_states(QWidget* commands);
};

}  // namespace ui
