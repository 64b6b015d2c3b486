#pragma once
// The shared boxes as the program's logic calls them. Headless: the window
// side installs a backend that shows the real dialogs; tests install a
// scripted one (app/testing/box_script.h).

#include <string>
#include <string_view>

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
