#pragma once
// A test harness, not a feature: the script player lets a test drive the
// real program from outside, where nothing can reach an offscreen window.
// When the environment variable Z950_UI_SCRIPT names a script file, the
// entry point starts a player that replays it on the GUI thread, one line
// at a time, as an operator would. Without the variable nothing of it runs.
//
// One command a line; '#' starts a comment; texts in double quotes (\" and
// \\ inside):
//   timeout SECONDS   bound of each later wait (default 20; times the factor
//                     of Z950_WAIT_SCALE, platform/sys/timing.h)
//   wait "CAPTION"    until the window taking input has this caption
//   wait-file "PATH"  until the file exists (the test's signal to go on)
//   touch "PATH"      creates the file (the script's signal to the test that
//                     everything before it is done)
//   wait-text "TEXT"  until the window taking input shows TEXT (in a
//                     text of its own, such as a box's message)
//   idle              until no work of the program runs (keys given while
//                     it runs are dropped, as an operator's are)
//   key KEY           to that window: A, 7, Enter, Escape, Tab, Space, F1,
//                     Up, ... with Alt+, Ctrl+ or Shift+ before (Alt+M)
//   type "TEXT"       one key a character (UTF-8) to the focused control
//   click ID          the dialog's or message box's button with this id
//   mouse X Y         a left click at (X, Y) in the view of that window
//   menu ID           the frame's menu command with this id
//   wait-menu ID      until that window's menu command with this id is
//                     enabled (work the window shows enables it at its end)
//   close             the close box of the window taking input
//   dismiss-boxes     from here on, a box captioned "Error" or "Warning" that
//                     the current step does not wait for is answered with
//                     Enter (a script that runs an operation on a full disk)
// Keys and clicks reach the window as the window system gives them: to the
// window first, which hands them on; typed text goes to the focused field. Keys and text wait
// until their window has the keyboard, which a window manager gives a little after it shows the
// window (the wait is bounded as the waits are). The window taking input
// is the topmost modal dialog or message box, else the latest open mode window, else the main
// window. A wait that runs out, a command that cannot be carried out, or a script that cannot be
// read ends the program at once with exit code 3 and a line on stderr that names the script line.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "platform/ui/modal.h"

namespace ui {
class Frame;
}  // namespace ui

namespace ui::testing {

inline constexpr const char* kScriptVariable = "Z950_UI_SCRIPT";
inline constexpr int kScriptFailed = 3;
// Names a file every modal window (box or dialog) is appended to as it comes
// up: "[CAPTION]", the texts it shows, one a line, "[end]".
inline constexpr const char* kBoxLogVariable = "Z950_BOX_LOG";

struct ScriptStep {
    enum Kind {
        Timeout,
        Wait,
        WaitFile,
        WaitText,
        Touch,
        Idle,
        Key,
        Type,
        Click,
        Mouse,
        Menu,
        WaitMenu,
        Close,
        DismissBoxes
    };
    Kind kind = Wait;
    int line = 0;
    std::string text;  // Wait, WaitFile, WaitText, Touch, Type
    int number =
        0;  // Timeout (seconds), Click, Menu and WaitMenu (id), Key (virtual key), Mouse (x)
    int modifiers = 0;  // Key
    int y = 0;          // Mouse
};

struct Script {
    std::vector<ScriptStep> steps;
    std::string error;  // "line N: ..." when the text cannot be used
};
Script parse_script(std::string_view text);

class ScriptPlayer {
  public:
    // Called with the script line and what went wrong; the default prints
    // it and ends the process with kScriptFailed.
    using Failure = std::function<void(int line, const std::string& what)>;

    explicit ScriptPlayer(std::vector<ScriptStep> steps, Failure on_failure = {});
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Steps carried out or passed so far.
    size_t done() const { return next_; }
    bool finished() const { return next_ >= steps_.size(); }

  private:
    struct Target {
        QWidget* widget = nullptr;
        Frame* frame = nullptr;  // a frame: the main window or a mode window
        std::string caption;
    };
    Target target() const;
    void tick();
    void carry_out(const ScriptStep& step);
    // With dismiss-boxes: Enter to an "Error" or "Warning" box that `step`
    // does not wait for; true when one went.
    bool dismiss_unawaited_box(const ScriptStep& step);
    // Makes `w`'s window the active one, as a key or click needs, before the
    // next step.
    void activate(QWidget* w);
    void fail(const ScriptStep& step, const std::string& what);
    // The seconds a wait ran, as scaled.
    std::string waited_s() const;

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool pending_ = false;  // a command waits for its turn in the event loop
    int wait_ms_ = 20000;   // as the script says; the test command may scale it
    QElapsedTimer waiting_;
    Failure on_failure_;
    QTimer ticker_;
    QTimer after_end_;
    struct ModeWindow {
        QPointer<QWidget> widget;
        Frame* frame;
    };
    std::vector<ModeWindow> modes_;
    QPointer<QWidget> activating_;  // asked for the focus, for the keys that wait for it
    QPointer<QWidget> logged_;      // the last modal window written to the box log
    bool dismiss_boxes_ = false;
    QPointer<QWidget> dismissed_;  // the box Enter went to last
    ModalHook previous_;
};

// The player for the script the environment names; null without one. A
// script that cannot be read or parsed ends the process (kScriptFailed).
std::unique_ptr<ScriptPlayer> start_script_player();

}  // namespace ui::testing
