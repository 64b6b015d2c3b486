/*
 * Plays a text script of operator actions against the running program. start_script_player reads
 * the file, parse_script turns each line into a ScriptStep, and ScriptPlayer takes at most one
 * step per timer tick. Waiting steps are tested again at each tick until they hold or time out;
 * keys, text, clicks and menu commands are queued to carry_out, so that ticks go on inside a modal
 * window they open. next_ is the step to play, waiting_ the time since the last advance, and
 * pending_ holds the script back while an action is queued or a window is being activated.
 */
#include "platform/ui/testing/script_player.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTest>
#include <QWindow>

#include "platform/sys/timing.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/view.h"
#include "platform/ui/worker.h"

namespace ui::testing {

namespace {

// Also the shortest time between two steps, since a tick advances by one at most.
constexpr int kTickMs = 10;

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Equal without regard to case. The casts are needed because tolower is undefined for negative
// char values.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The line without its comment; a '#' inside quotes stays.
std::string_view strip_comment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over the escaped character, so that in "a\"#b" the inner quote does not end the
        // quoting and the '#' stays.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

// The whole of `s` must be a decimal number within low and high: "12x", " 12" and an empty text
// all fail. `out` changes only on success.
bool parse_number(std::string_view s, int low, int high, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// A whole argument "..." with \" and \\ inside.
bool parse_quoted(std::string_view s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // A bare quote inside means the argument ended earlier and something follows it.
        if (c == '"') return false;
        if (c == '\\') {
            // The escaped character must come before the closing quote. In "a\" the size is 4 and
            // the backslash is at 2, so 2 + 2 >= 4 refuses it: the last quote would be both
            // escaped and closing.
            if (i + 2 >= s.size() || (s[i + 1] != '"' && s[i + 1] != '\\')) return false;
            c = s[++i];
        }
        out += c;
    }
    return true;
}

// Names are matched without regard to case, and two names may stand for one key.
struct KeyName {
    const char* name;
    int vk;
};
constexpr KeyName kKeyNames[] = {
    {"Enter", VK_RETURN},  {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},  {"Esc", VK_ESCAPE},
    {"Tab", VK_TAB},       {"Space", VK_SPACE},   {"Backspace", VK_BACK}, {"Delete", VK_DELETE},
    {"Insert", VK_INSERT}, {"Home", VK_HOME},     {"End", VK_END},        {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT}, {"Left", VK_LEFT},     {"Right", VK_RIGHT},    {"Up", VK_UP},
    {"Down", VK_DOWN},
};

// Reads modifiers up to the last '+', then one key name. "Ctrl+Shift+F5" sets two modifiers and
// gives VK_F1 + 4. Blanks around '+' are not taken, as "Ctrl " matches no modifier.
bool parse_key(std::string_view s, int& vk, int& modifiers) {
    modifiers = 0;
    // A '+' at the very end is not split off, so "Ctrl+" goes whole to the name lookup and fails
    // there.
    for (size_t plus; (plus = s.find('+')) != std::string_view::npos && plus + 1 < s.size();) {
        std::string_view mod = s.substr(0, plus);
        if (same_word(mod, "Alt"))
            modifiers |= kModAlt;
        else if (same_word(mod, "Ctrl"))
            modifiers |= kModControl;
        else if (same_word(mod, "Shift"))
            modifiers |= kModShift;
        else
            return false;
        s.remove_prefix(plus + 1);
    }
    // For letters and digits the key code is the upper-case character itself. A lone "F" is the
    // letter; the function keys below need a digit.
    if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) {
        vk = std::toupper(static_cast<unsigned char>(s[0]));
        return true;
    }
    for (const KeyName& k : kKeyNames) {
        if (same_word(s, k.name)) {
            vk = k.vk;
            return true;
        }
    }
    int f = 0;
    if (s.size() >= 2 && (s[0] == 'F' || s[0] == 'f') && parse_number(s.substr(1), 1, 12, f)) {
        vk = VK_F1 + f - 1;
        return true;
    }
    return false;
}

// In Latin-1, one byte a character, whereas label_texts gives UTF-8.
std::string caption_of(QWidget* w) {
    return w->windowTitle().toLatin1().toStdString();
}

// _Exit runs no destructors or exit handlers and need not flush streams, hence the fflush before
// it.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "z950: UI script %s\n", what.c_str());
    std::fflush(stderr);
    // Straight out, from whatever nested loop the program is in.
    std::_Exit(kScriptFailed);
}

// What a failing script does when its player was given no handler of its own.
void exit_with(int line, const std::string& what) {
    die("line " + std::to_string(line) + ": " + what);
}

}  // namespace

// Stops at the first bad line. The steps before it are still in the result, so a caller must look
// at `error` before playing them.
Script parse_script(std::string_view text) {
    Script script;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; then all that is left is taken and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are dropped, so messages give the line as an
        // editor shows it.
        ++number;
        line = trim(strip_comment(line));
        if (line.empty()) continue;
        // The argument is all that follows the command word, so quoted texts may hold blanks.
        size_t space = line.find_first_of(" \t");
        std::string_view word = line.substr(0, space);
        std::string_view arg = space == std::string_view::npos ? "" : trim(line.substr(space));

        ScriptStep step;
        step.line = number;
        bool ok = false;
        // `number` holds what the kind needs: seconds here, a key code for key, an id for click
        // and the menu steps, x for mouse.
        if (word == "timeout") {
            step.kind = ScriptStep::Timeout;
            ok = parse_number(arg, 1, 3600, step.number);
        } else if (word == "wait" || word == "wait-file" || word == "wait-text" ||
                   word == "touch") {
            step.kind = word == "wait"        ? ScriptStep::Wait
                        : word == "wait-file" ? ScriptStep::WaitFile
                        : word == "wait-text" ? ScriptStep::WaitText
                                              : ScriptStep::Touch;
            // An empty text is refused because it would be found in any label; "type" below does
            // accept one.
            ok = parse_quoted(arg, step.text) && !step.text.empty();
        } else if (word == "key") {
            step.kind = ScriptStep::Key;
            ok = parse_key(arg, step.number, step.modifiers);
        } else if (word == "type") {
            step.kind = ScriptStep::Type;
            ok = parse_quoted(arg, step.text);
        } else if (word == "click" || word == "menu" || word == "wait-menu") {
            step.kind = word == "click"  ? ScriptStep::Click
                        : word == "menu" ? ScriptStep::Menu
                                         : ScriptStep::WaitMenu;
            ok = parse_number(arg, -1, 65535, step.number);
        } else if (word == "mouse") {
            step.kind = ScriptStep::Mouse;
            // "mouse 120 45" gives number 120 and y 45. With no gap the && stops before substr,
            // which would throw for npos.
            const size_t gap = arg.find_first_of(" \t");
            ok = gap != std::string_view::npos &&
                 parse_number(arg.substr(0, gap), 0, 9999, step.number) &&
                 parse_number(trim(arg.substr(gap)), 0, 9999, step.y);
        } else if (word == "idle") {
            step.kind = ScriptStep::Idle;
            ok = arg.empty();
        } else if (word == "close") {
            step.kind = ScriptStep::Close;
            ok = arg.empty();
        } else if (word == "dismiss-boxes") {
            step.kind = ScriptStep::DismissBoxes;
            ok = arg.empty();
        } else {
            script.error = "line " + std::to_string(number) + ": unknown command \"" +
                           std::string(word) + "\"";
            return script;
        }
        if (!ok) {
            script.error = "line " + std::to_string(number) + ": " + std::string(word) +
                           " cannot take \"" + std::string(arg) + "\"";
            return script;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

// Starts playing at once, as soon as an event loop runs the timers. The hook and the timers hold
// `this`, so the player must stay alive while the script plays.
ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, Failure on_failure)
    : steps_(std::move(steps)), on_failure_(std::move(on_failure)) {
    if (!on_failure_) on_failure_ = exit_with;
    // The hook that was in force still gets each window first. Only mode windows are noted here;
    // target() finds dialogs and message boxes through Qt.
    previous_ = set_modal_hook([this](const ModalInfo& info) {
        if (previous_) previous_(info);
        if (info.kind != ModalKind::ModeWindow) return;
        // Forgets mode windows whose widget has gone, so the list does not grow through a long
        // run.
        std::erase_if(modes_, [](const ModeWindow& m) { return !m.widget; });
        modes_.push_back({info.widget, info.frame});
    });
    QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    // Fires when the program has not ended within the wait time after the last step.
    QObject::connect(&after_end_, &QTimer::timeout, [this] {
        after_end_.stop();
        on_failure_(steps_.empty() ? 0 : steps_.back().line,
                    "the script has ended, and the program still runs " + waited_s() + " s later");
    });
    after_end_.setSingleShot(true);
    // Started before the ticker, since the first step's wait is measured from here.
    waiting_.start();
    ticker_.start(kTickMs);
}

// The scaled timeout in whole seconds for messages; the division drops the rest, so 1500 ms reads
// as "1".
std::string ScriptPlayer::waited_s() const {
    return std::to_string(sys::scaled_ms(wait_ms_) / 1000);
}

// Takes out the hook that captures this player. Of several players the last one made must go
// first, or an older hook would be put back over a newer one.
ScriptPlayer::~ScriptPlayer() {
    set_modal_hook(std::move(previous_));
}

// The window a step acts on: the active modal widget, else the newest visible mode window, else
// the main window, else an empty Target. A modal widget comes without a frame, so menu and mouse
// steps fail while one is open.
ScriptPlayer::Target ScriptPlayer::target() const {
    // Modal dialogs and message boxes sit above every frame.
    if (QWidget* m = QApplication::activeModalWidget()) return {m, nullptr, caption_of(m)};
    // From the back, because a mode window opened later lies over the earlier ones. Hidden or
    // vanished ones are passed over.
    for (auto it = modes_.rbegin(); it != modes_.rend(); ++it)
        if (it->widget && it->widget->isVisible())
            return {it->widget, it->frame, caption_of(it->widget)};
    if (Application* app = Application::instance()) {
        Frame* main = app->main_window();
        if (main && !main->is_destroyed() && main->is_visible())
            return {main->widget(), main, caption_of(main->widget())};
    }
    return {};
}

namespace {

// The texts a window shows in its labels.
std::vector<std::string> label_texts(QWidget* w) {
    // Searches all descendants, not only direct children. Hidden and empty labels are left out.
    std::vector<std::string> out;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        std::string text = l->text().toStdString();
        if (!text.empty() && l->isVisible()) out.push_back(std::move(text));
    }
    return out;
}

// What a box says, so that a failed wait shows why the program stopped there.
std::string texts_of(QWidget* w) {
    // Labels "A" and "B" give ` saying "A / B"`; without labels the result is empty and the
    // message goes on without it.
    std::string out;
    for (const std::string& text : label_texts(w))
        out += (out.empty() ? " saying \"" : " / ") + text;
    return out.empty() ? out : out + "\"";
}

// Every box and dialog the program shows, appended to the file Z950_BOX_LOG
// names: what a run of the program said, for a test to judge.
void log_modal(QWidget* w) {
    // An unset or empty variable turns the log off. The file is opened anew for each box and
    // appended to, so what was logged is there even if the program dies later.
    const char* path = std::getenv(kBoxLogVariable);
    if (!path || !*path) return;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "[" << caption_of(w) << "]\n";
    for (const std::string& text : label_texts(w)) out << text << "\n";
    out << "[end]\n";
}

// The text must lie within one label, case included; a sentence spread over two labels is not
// found.
bool shows_text(QWidget* w, const std::string& text) {
    for (const std::string& t : label_texts(w))
        if (t.find(text) != std::string::npos) return true;
    return false;
}

// Keys and clicks as the window system gives them, to the window made
// active first (ScriptPlayer::activate): to the window, which hands them on
// to the widget that takes them. A window without its own handle gets them
// at the widget.
void key_to_window(QWidget* top, int vk, int modifiers) {
    QWindow* win = top->windowHandle();
    if (!win) return send_key(key_target(top), vk, modifiers);
    QTest::keyClick(win, Qt::Key(qt_from_vk(vk)),
                    Qt::KeyboardModifiers(qt_modifiers_from(modifiers)));
}

// A left click at `at` in the coordinates of `w`.
void click_in_window(QWidget* w, QPoint at) {
    QWidget* top = w->window();
    QWindow* win = top->windowHandle();
    if (!win) return QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // The window's handle takes window coordinates, so the point is mapped from the widget first.
    QTest::mouseClick(win, Qt::LeftButton, {}, w->mapTo(top, at));
}

}  // namespace

// One beat of the script: logs a new modal window, then dismisses a box, tests the current wait,
// or queues the current action. Returning without advance() means the same step is looked at again
// next tick.
void ScriptPlayer::tick() {
    // Comes before the pending_ test, so that a box is logged even while an action is held back.
    // logged_ keeps a box that stays open from being written at every tick.
    if (QWidget* m = QApplication::activeModalWidget(); m && m != logged_) {
        logged_ = m;
        log_modal(m);
    }
    if (pending_) return;
    if (finished()) {
        // With a box log the ticker runs on after the last step, to catch boxes that open later.
        if (!std::getenv(kBoxLogVariable)) ticker_.stop();
        return;
    }
    const ScriptStep& step = steps_[next_];
    // Each step gets the full timeout, as the clock restarts here. Past the last step the end
    // timer starts, giving the program that same time to finish.
    auto advance = [this] {
        ++next_;
        waiting_.restart();
        if (finished()) after_end_.start(sys::scaled_timer_ms(wait_ms_));
    };
    // Goes before the step, since an unexpected box would take the input meant for the window
    // below. The step's own clock keeps running meanwhile.
    if (dismiss_boxes_ && dismiss_unawaited_box(step)) return;
    switch (step.kind) {
        case ScriptStep::DismissBoxes:
            // Stays on for the rest of the script.
            dismiss_boxes_ = true;
            advance();
            return;
        case ScriptStep::Timeout:
            // Holds for all later steps up to the next timeout, and for the wait after the end if
            // set last: "timeout 60" gives 60000 ms before scaling.
            wait_ms_ = step.number * 1000;
            advance();
            return;
        case ScriptStep::Wait:
        case ScriptStep::WaitText: {
            Target t = target();
            // "wait" wants the whole caption; "wait-text" is content with a part of one label.
            const bool there =
                t.widget && (step.kind == ScriptStep::Wait ? t.caption == step.text
                                                           : shows_text(t.widget, step.text));
            if (there) {
                advance();
            } else if (waiting_.elapsed() > sys::scaled_ms(wait_ms_)) {
                fail(step, "waited " + waited_s() + " s for \"" + step.text + "\"; " +
                               (t.widget ? "the window taking input is \"" + t.caption + "\"" +
                                               texts_of(t.widget)
                                         : std::string("no window takes input")));
            }
            return;
        }
        case ScriptStep::WaitFile: {
            // Selects the overload of exists that does not throw; a path that cannot be looked up
            // counts as not there yet.
            std::error_code ec;
            if (std::filesystem::exists(step.text, ec))
                advance();
            else if (waiting_.elapsed() > sys::scaled_ms(wait_ms_))
                fail(step, "waited " + waited_s() + " s for the file \"" + step.text + "\"");
            return;
        }
        case ScriptStep::Touch:
            // Empties a file that already exists. The temporary stream is closed by the end of the
            // condition, so the file is there before the next step.
            if (!std::ofstream(step.text, std::ios::binary))
                return fail(step, "cannot create the file \"" + step.text + "\"");
            advance();
            return;
        case ScriptStep::WaitMenu: {
            Target t = target();
            bool enabled = false;
            if (t.frame) {
                // Brings the menu's state up to date first; without it the wait could go on
                // reading an old one.
                t.frame->update_commands();
                enabled = t.frame->menu().is_item_enabled(step.number);
            }
            if (enabled)
                advance();
            else if (waiting_.elapsed() > sys::scaled_ms(wait_ms_))
                fail(step, "waited " + waited_s() + " s for the command " +
                               std::to_string(step.number) + " of \"" + t.caption +
                               "\" to be enabled");
            return;
        }
        case ScriptStep::Idle:
            if (!worker_running())
                advance();
            else if (waiting_.elapsed() > sys::scaled_ms(wait_ms_))
                fail(step, "waited " + waited_s() + " s for the program's work to end");
            return;
        default: {
            // Keys go to the window that has the focus. A window manager gives
            // it to a window shown just now a little later, and the window's
            // shortcuts take keys only from then on. Offscreen there is none
            // to wait for.
            static const bool managed = QGuiApplication::platformName() != "offscreen";
            // An open popup takes the keys itself, so there is no window activation to wait for.
            if (managed && (step.kind == ScriptStep::Key || step.kind == ScriptStep::Type) &&
                !QApplication::activePopupWidget()) {
                Target t = target();
                QWidget* top = t.widget ? t.widget->window() : nullptr;
                if (top && !top->isActiveWindow()) {
                    // Asks once for each window instead of at every tick; the ticks after that
                    // only check whether it has become active.
                    if (activating_ != top) {
                        activating_ = top;
                        top->activateWindow();
                    }
                    if (waiting_.elapsed() > sys::scaled_ms(wait_ms_))
                        fail(step, "waited " + waited_s() + " s for \"" + t.caption +
                                       "\" to take the keyboard");
                    return;
                }
            }
            // Carried out from the event loop, not from this tick: a command
            // that opens a modal window stays in it, and the ticks must go on
            // in that window's loop.
            ScriptStep s = step;
            // next_ moves on before the action runs, since carry_out may not return until a window
            // it opens is closed. The copy `s` keeps this step for the queued call.
            advance();
            pending_ = true;
            // With ticker_ as context the call is dropped if the player is destroyed first.
            QTimer::singleShot(0, &ticker_, [this, s] {
                // Cleared before the action, not after: the ticks in the loop of a modal window it
                // opens would otherwise all turn back at pending_, and the script could never
                // answer that window.
                pending_ = false;
                carry_out(s);
            });
            return;
        }
    }
}

// Presses Enter in an Error or Warning box that the script does not wait for. True means the box
// was taken in hand and the current step must wait for a later tick.
bool ScriptPlayer::dismiss_unawaited_box(const ScriptStep& step) {
    QWidget* box = QApplication::activeModalWidget();
    // A box already answered is not pressed again while it is still closing.
    if (!box || box == dismissed_) return false;
    const std::string caption = caption_of(box);
    if (caption != "Error" && caption != "Warning") return false;
    if (step.kind == ScriptStep::Wait && step.text == caption) return false;
    // Any wait for a text leaves the box alone, since the text may be the one in this box.
    if (step.kind == ScriptStep::WaitText) return false;
    dismissed_ = box;
    pending_ = true;
    // The box may close between this tick and the queued call, hence the QPointer and the test for
    // null.
    QTimer::singleShot(0, &ticker_, [this, box = QPointer<QWidget>(box)] {
        pending_ = false;
        if (!box) return;
        activate(box);
        key_to_window(box, VK_RETURN, 0);
    });
    return true;
}

// Runs from the event loop after tick() has moved on. The target is looked up afresh, as the
// window on top may have changed since the step was queued.
void ScriptPlayer::carry_out(const ScriptStep& step) {
    Target t = target();
    if (!t.widget) return fail(step, "no window takes input");
    const std::string name = "\"" + t.caption + "\"";
    switch (step.kind) {
        case ScriptStep::Key: {
            // An open menu or drop list gets the key before the window it belongs to.
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* to = popup ? popup : t.widget->window();
            activate(to);
            key_to_window(to, step.number, step.modifiers);
            return;
        }
        case ScriptStep::Type: {
            // Straight into the focused field: a completion list that opens
            // while typing would take the text, each time a little
            // differently.
            activate(t.widget);
            // Looked up after activate(), since becoming active can change which widget has the
            // focus.
            QWidget* to = key_target(t.widget);
            send_text(
                to, QString::fromUtf8(step.text.data(), static_cast<qsizetype>(step.text.size())));
            return;
        }
        case ScriptStep::Click: {
            QWidget* c = find_control(t.widget, step.number);
            // The cast gives null for a null pointer too, so a missing id and a control that is
            // not a button fail alike.
            if (!qobject_cast<QAbstractButton*>(c))
                return fail(step, name + " has no button " + std::to_string(step.number));
            if (!usable(t.widget, c))
                return fail(step, "button " + std::to_string(step.number) + " of " + name +
                                      " cannot be pressed");
            // As an operator scrolls to it first.
            scroll_into_view(c);
            activate(c);
            // The centre is mapped to the window only now, after the scrolling has moved the
            // button.
            click_in_window(c, c->rect().center());
            return;
        }
        case ScriptStep::Mouse: {
            View* view = t.frame ? t.frame->view() : nullptr;
            if (!view || !view->widget()) return fail(step, name + " has no view to click in");
            activate(view->widget());
            // Counted from the top left of the view's widget, not of the frame.
            click_in_window(view->widget(), QPoint(step.number, step.y));
            return;
        }
        case ScriptStep::Menu: {
            if (!t.frame) return fail(step, name + " has no menu");
            // The state is refreshed as for wait-menu, but a disabled command fails at once here.
            // A script puts wait-menu first where the command may become enabled later.
            t.frame->update_commands();
            if (!t.frame->menu().is_item_enabled(step.number))
                return fail(step, "the menu of " + name + " has no enabled command " +
                                      std::to_string(step.number));
            t.frame->command(step.number);
            return;
        }
        case ScriptStep::Close:
            // A frame closes through its own close(); dialogs and message boxes have none in the
            // Target and close as widgets.
            if (t.frame)
                t.frame->close();
            else
                t.widget->close();
            return;
        default:
            return;
    }
}

// Whoever sends input calls this first. pending_ gets its former value back on return, so the
// ticks resume by themselves.
void ScriptPlayer::activate(QWidget* w) {
    // The events that make it active run here, the ticker's among them: held
    // back, or the next step would go first (a key before the menu that the
    // key before it opens).
    const QScopedValueRollback hold(pending_, true);
    make_active(w);
}

// The timers stop before the handler runs. A handler that returns thus leaves the script halted,
// where otherwise the same step could fail again at the next tick.
void ScriptPlayer::fail(const ScriptStep& step, const std::string& what) {
    ticker_.stop();
    after_end_.stop();
    on_failure_(step.line, what);
}

// Null when the variable is unset or empty, and the program then runs without a script. The caller
// must keep the returned player, since destroying it ends the play.
std::unique_ptr<ScriptPlayer> start_script_player() {
    const char* path = std::getenv(kScriptVariable);
    if (!path || !*path) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) die(std::string(path) + " cannot be read");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    Script script = parse_script(text);
    // The whole script is parsed before anything is played, so a bad line near the end stops the
    // program before its first step.
    if (!script.error.empty()) die(script.error);
    return std::make_unique<ScriptPlayer>(std::move(script.steps));
}

}  // namespace ui::testing
