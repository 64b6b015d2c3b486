#pragma once
// Modal loops of the layer. Every modal loop (a dialog, a message box, a
// file dialog, a mode window) announces itself through one hook once its loop
// runs, so that a test can drive it; the program installs none.

#include <functional>
#include <string>

class QWidget;

namespace ui {

class Window;
class Dialog;
class Frame;
class FileDialog;

enum class ModalKind { Dialog, MessageBox, FileDialog, ModeWindow };

struct ModalInfo {
    ModalKind kind = ModalKind::Dialog;
    QWidget* widget = nullptr;          // the top-level widget of the loop
    Dialog* dialog = nullptr;           // ModalKind::Dialog
    Frame* frame = nullptr;             // ModalKind::ModeWindow
    FileDialog* file_dialog = nullptr;  // ModalKind::FileDialog
    std::string caption;
    std::string text;  // message boxes: the message
};

using ModalHook = std::function<void(const ModalInfo&)>;
// Installs the hook; returns the previous one.
ModalHook set_modal_hook(ModalHook hook);

// Runs a mode window: the opener is disabled and hidden, the mode frame shown,
// and a nested loop runs until the mode frame is closed. Then the opener is
// enabled again, `on_return` runs (it may restore the opener's placement) and
// the opener is shown if it is still hidden.
void run_mode_window(Window& opener, Frame& mode, const std::function<void()>& on_return = {});

namespace detail {
// Schedules the hook for a loop that is about to start.
void announce_modal(const ModalInfo& info);
}  // namespace detail

}  // namespace ui
