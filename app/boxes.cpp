/*
 * Sends each box the program asks for to the installed backend, and carries a request to end the
 * program from worker threads to the main one. The public functions build a BoxRequest and pass it
 * to one internal show, which diverts error boxes to the innermost hold of the calling thread.
 * Backend, exit function and the requested exit code are atomics shared by all threads, while the
 * hold is separate for each thread.
 */
#include "app/boxes.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Answers at once, without a user. Error, fatal and warning boxes get Cancel rather than Ok, so a
// fatal box does not end the program under this backend.
class StderrBackend : public BoxBackend {
  public:
    BoxAnswer show(const BoxRequest& r) override {
        std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
        switch (r.buttons) {
            case BoxButtons::Ok:
                return r.kind == BoxKind::Message ? BoxAnswer::Ok : BoxAnswer::Cancel;
            case BoxButtons::YesNo:
                return BoxAnswer::No;
            default:
                return BoxAnswer::Cancel;
        }
    }
};

StderrBackend g_stderr_backend;
std::atomic<BoxBackend*> g_backend{&g_stderr_backend};

// Taken while statics are initialised, which makes the thread that runs the initialisers the main
// one.
const std::thread::id g_main_thread = std::this_thread::get_id();

// -1 stands for no request, so exit codes must be 0 or more.
std::atomic<int> g_asked_end{-1};
void keep_end(int code) {
    int none = -1;
    // Stores only over -1, so the first request stays: after 1, a later 2 is ignored.
    g_asked_end.compare_exchange_strong(none, code);
}
std::atomic<FatalExit> g_fatal_exit{&keep_end};

thread_local HeldErrorBoxes* t_held_errors = nullptr;

BoxAnswer show(BoxRequest r) {
    // Only plain errors are held, and the caller goes on as if OK had been pressed. Fatal boxes,
    // warnings and questions still reach the backend.
    if (r.kind == BoxKind::Error && t_held_errors) {
        keep_held_error(*t_held_errors, std::move(r.text));
        return BoxAnswer::Ok;
    }
    return g_backend.load()->show(r);
}

}  // namespace

void keep_held_error(HeldErrorBoxes& hold, std::string text) {
    hold.texts_.push_back(std::move(text));
}

// Holds form a chain through outer_, so they must end on their own thread in reverse order of
// creation.
HeldErrorBoxes::HeldErrorBoxes() : outer_(t_held_errors) {
    t_held_errors = this;
}

HeldErrorBoxes::~HeldErrorBoxes() {
    // Must come before show_error: the joined text then goes to the outer hold or to the screen,
    // not back into the hold being destroyed.
    t_held_errors = outer_;
    if (texts_.empty()) return;
    std::string text;
    for (const std::string& t : texts_) text += (text.empty() ? "" : "\n") + t;
    show_error(text);
}

std::vector<std::string> HeldErrorBoxes::take() {
    std::vector<std::string> out;
    out.swap(texts_);
    return out;
}

std::string stopped_at_failure(const std::vector<std::string>& texts, std::string_view line) {
    constexpr std::string_view goes_on = "\nThe program goes on.";
    std::string out;
    for (std::string_view text : texts) {
        // The closing sentence is cut from each text and added once at the end. "Disk full.\nThe
        // program goes on." with the line "Type 3 not saved." gives "Disk full.\nType 3 not
        // saved.\nThe program goes on."
        if (text.ends_with(goes_on)) text.remove_suffix(goes_on.size());
        if (text.empty()) continue;
        out += (out.empty() ? "" : "\n") + std::string(text);
    }
    if (!line.empty()) out += (out.empty() ? "" : "\n") + std::string(line);
    return out + std::string(goes_on);
}

BoxBackend* set_box_backend(BoxBackend* backend) {
    // The pointer is not owned; a backend must outlive its installation.
    return g_backend.exchange(backend ? backend : &g_stderr_backend);
}

FatalExit set_fatal_exit(FatalExit exit_fn) {
    return g_fatal_exit.exchange(exit_fn ? exit_fn : &keep_end);
}

bool on_main_thread() {
    return std::this_thread::get_id() == g_main_thread;
}

void end_program(int code) {
    if (!on_main_thread()) {
        keep_end(code);
        return;
    }
    g_fatal_exit.load()(code);
}

bool end_program_if_asked() {
    // Taking the code clears it, so one request is carried out once. While keep_end is still the
    // exit, end_program stores it again and the request is not lost.
    const int code = g_asked_end.exchange(-1);
    if (code < 0) return false;
    end_program(code);
    return true;
}

void show_error(std::string_view text) {
    show({BoxKind::Error, "Error", std::string(text), BoxIcon::None, BoxButtons::Ok, nullptr});
}

void show_fatal_error(std::string_view text) {
    if (show({BoxKind::FatalError, "Error", std::string(text), BoxIcon::None, BoxButtons::Ok,
              nullptr}) == BoxAnswer::Ok)
        end_program(1);
}

void show_warning(ui::Window* owner, std::string_view text) {
    show({BoxKind::Warning, "Warning", std::string(text), BoxIcon::None, BoxButtons::Ok, owner});
}

int ask_yes_no(std::string_view text, std::string_view caption) {
    BoxAnswer a = show({BoxKind::YesNo, std::string(caption), std::string(text), BoxIcon::None,
                        BoxButtons::YesNo, nullptr});
    return a == BoxAnswer::Yes ? 0 : 1;
}

int ask_yes_no_parent(std::string_view text, std::string_view caption, ui::Window*) {
    return ask_yes_no(text, caption);
}

BoxAnswer message_box(std::string_view text, std::string_view caption, BoxIcon icon,
                      BoxButtons buttons) {
    return show(
        {BoxKind::Message, std::string(caption), std::string(text), icon, buttons, nullptr});
}
