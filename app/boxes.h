#pragma once
// The shared boxes as the program's logic calls them. Headless: the window
// side installs a backend that shows the real dialogs; tests install a
// scripted one (app/testing/box_script.h).

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Window;
}

// Error_Box captioned "Error".
void show_error(std::string_view text);
// Error_Box captioned "Error"; its OK button ends the program with exit code 1
// without the shut-down steps. Escape or the close box return to the caller.
void show_fatal_error(std::string_view text);
// Error_Box captioned "Warning" with an owner window.
void show_warning(ui::Window* owner, std::string_view text);
// YesNo: 0 for YES (the default button), 1 for NO, Escape or the close box.
int ask_yes_no(std::string_view text, std::string_view caption);
int ask_yes_no_parent(std::string_view text, std::string_view caption, ui::Window* window);

// Plain message boxes without owner ("Error Message", "WARNING Message",
// "Restart Program", ...).
enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };
BoxAnswer message_box(std::string_view text, std::string_view caption, BoxIcon icon = BoxIcon::None,
                      BoxButtons buttons = BoxButtons::Ok);

// While one lives on a thread, the error boxes shown there (captioned
// "Error"; not the fatal one) are kept instead of shown: an operation over
// several types that stops at its first failure says that failure once, in
// one box of its own. What is kept and not taken is shown when the hold
// ends, in one box; holds nest, the inner one handing on to the outer.
class HeldErrorBoxes {
  public:
    HeldErrorBoxes();
    ~HeldErrorBoxes();
    HeldErrorBoxes(const HeldErrorBoxes&) = delete;
    HeldErrorBoxes& operator=(const HeldErrorBoxes&) = delete;

    bool any() const { return !texts_.empty(); }
    // The texts kept, in order, taken: none is shown at the end.
    std::vector<std::string> take();

  private:
    friend void keep_held_error(HeldErrorBoxes& hold, std::string text);
    HeldErrorBoxes* outer_ = nullptr;
    std::vector<std::string> texts_;
};

// The one box of an operation that stopped at its first failure: the texts
// of that failure's boxes, then `line` (what else was not done), then once
// that the program goes on, as it does after a box that was held.
std::string stopped_at_failure(const std::vector<std::string>& texts, std::string_view line);

// What a box was and how it was closed.
enum class BoxKind { Error, FatalError, Warning, YesNo, Message };

struct BoxRequest {
    BoxKind kind;
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    ui::Window* owner = nullptr;
};

// Shows one box and returns the answer. Error boxes answer Ok (OK pressed)
// or Cancel (Escape or close box); YesNo answers Yes or No.
class BoxBackend {
  public:
    virtual ~BoxBackend() = default;
    virtual BoxAnswer show(const BoxRequest& request) = 0;
};

// Installs the backend (nullptr: the headless default, which writes the box
// to stderr and answers Cancel, No or the last button). Returns the previous.
BoxBackend* set_box_backend(BoxBackend* backend);

// How a fatal box ends the program: the entry point installs the end of the
// process, tests replace it to observe the end. Until one is installed an end
// is only kept (end_program_if_asked).
using FatalExit = void (*)(int code);
FatalExit set_fatal_exit(FatalExit exit_fn);
// Ends the program with `code` the way a fatal box does (without the
// shut-down steps); returns only when a test has replaced the exit. Asked on
// a worker thread it only keeps the code and returns: the window that
// started the work ends the program on the GUI thread once the work is done,
// with its threads joined.
void end_program(int code);
// The end a worker asked for, carried out on the program's own thread; false
// when none was asked. Returns only when a test has replaced the exit.
bool end_program_if_asked();
// True on the thread that started the program (the GUI thread).
bool on_main_thread();
