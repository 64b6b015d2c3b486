#pragma once
// The test driver: tests open windows offscreen and use them as an operator
// would. Modal windows that the code under test opens (dialogs, message
// boxes, file dialogs, mode windows) are handed, in the order they open, to
// the steps queued on the Driver. A modal window for which no step is left
// fails the test and is closed; a step that leaves its window open fails the
// test after the timeout and the window is closed, so no test can hang.
//
//     ui::testing::Driver drv;
//     drv.next([](ui::testing::Modal& m) {
//         ui::testing::type(*m.dialog(), 1072, "TYPE-1");
//         ui::testing::click(*m.dialog(), IDOK);
//     });
//     EXPECT_EQ(dlg.run_modal(), IDOK);

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/ui/modal.h"
#include "platform/ui/window.h"

namespace ui {
class Dialog;
class Frame;
class FileDialog;
}  // namespace ui

namespace ui::testing {

// One modal window that opened.
class Modal {
  public:
    explicit Modal(const ModalInfo& info) : info_(info) {}
    ModalKind kind() const { return info_.kind; }
    const std::string& caption() const { return info_.caption; }
    // Message boxes: the message.
    const std::string& text() const { return info_.text; }
    Dialog* dialog() const { return info_.dialog; }
    Frame* frame() const { return info_.frame; }
    FileDialog* file_dialog() const { return info_.file_dialog; }
    QWidget* widget() const { return info_.widget; }

    // Presses a button: a dialog's control id, or a message box's answer
    // (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY).
    void click(int id);
    // The close box.
    void close();
    // File dialogs and the folder browser, as an operator uses them: types
    // the path into the name box and presses Enter (a path the dialog
    // refuses opens its box); presses Cancel.
    void choose(const std::string& path);
    void cancel();
    // Closes whatever it is without a choice (the driver's own way out).
    void force_close();
    bool is_open() const;

  private:
    ModalInfo info_;
};

class Driver {
  public:
    Driver();
    ~Driver();  // fails the test for steps that were never used
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    using Step = std::function<void(Modal&)>;
    // What to do with the next modal window that opens.
    Driver& next(Step step);
    // The next modal window must be a message box or dialog with this caption
    // (and text, for message boxes, when given); press `id` in it.
    Driver& answer(int id, std::string caption = {}, std::string text = {});

    // Captions of the modal windows seen so far.
    const std::vector<std::string>& seen() const { return seen_; }
    size_t pending() const { return steps_.size(); }
    // How long a step's window may stay open (default 10 s, scaled as
    // sys::scaled_ms scales it).
    void set_timeout_ms(int ms) { timeout_ms_ = ms; }

  private:
    void on_modal(const ModalInfo& info);
    std::vector<Step> steps_;
    std::vector<std::string> seen_;
    ModalHook previous_;
    int timeout_ms_ = 10000;
};

// The hook in force when no Driver exists: every modal window fails the
// test and is closed. The test main installs it.
void install_strict_hook();

// Operator actions on dialogs. The focus moves as a click or typing moves it,
// so the controls' focus notifications come as they would.
void click(Dialog& d, int id);
void focus(Dialog& d, int id);
// Types into an edit (replacing its text when `replace`), one key a character.
void type(Dialog& d, int id, std::string_view text, bool replace = true);
// Pastes into an edit as an operator does, through the clipboard and
// Ctrl+V (replacing its text when `replace`): one change for the whole text.
void paste(Dialog& d, int id, std::string_view text, bool replace = true);
// Picks a list or combo entry as the user does (SelChange).
void select(Dialog& d, int id, int index);
// The mouse on a list box line: a click, a double click.
void click_item(Dialog& d, int id, int index);
void double_click_item(Dialog& d, int id, int index);
// One click on a spin control's arrow: +1 up, -1 down.
void spin(Dialog& d, int id, int delta);

// Keys and mouse on a window (keys go to its focused widget).
void key(Window& w, int vk, int modifiers = 0);
void key_down(Window& w, int vk, int modifiers = 0);
void key_up(Window& w, int vk, int modifiers = 0);
void mouse(Window& w, MouseEvent::Kind kind, int button, int x, int y, int modifiers = 0);
void click_at(Window& w, int x, int y, int button = kMouseLeft, int modifiers = 0);
void wheel(Window& w, int delta, int x, int y, int modifiers = 0);

// What the window shows (a view: its backing image after pending drawing).
QImage render(Window& w);
// Runs one tick of a running timer of the window now; false when none runs.
bool fire_timer(Window& w, int id);
// Lets queued events run.
void process_events();
// Runs the event loop until the window system shows top-level `w`, then lets
// what the showing set off run; false when it does not show.
bool wait_shown(QWidget* w);
// Runs the event loop until the program has waited for input once (what
// the program does whenever it is idle).
void wait_for_input();

}  // namespace ui::testing
