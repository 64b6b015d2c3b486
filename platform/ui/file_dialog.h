#pragma once
// File-open and file-save dialogs and the folder browser. They show and
// return the program's own paths ("C:\V7\DATA\V7DAT.txt"): the drives and
// their folders, never the host folders behind them. A typed name is taken
// relative to the folder shown, or as a full path with its drive, and is
// completed from the folder it names; a name longer than 255 characters or
// a path longer than 259 is refused. Enter on a folder of the list opens it
// (in the folder browser too, where the button chooses). The save dialog and
// the folder browser make a new folder (button, Ctrl+Shift+N), named in the
// list. The filter is "description|pattern|...||". The current directory is
// left as it was.

#include <optional>
#include <string>

class QWidget;

namespace ui {

class Window;

class FileDialog {
  public:
    enum Mode { Open, Save, Folder };
    // The dialog opens at the folder `initial_name` names (in the folder
    // browser the whole name is the folder), else at `*last_folder`, else at
    // the current directory; a folder that is gone is passed over.
    // `last_folder` is the caller's memory of the folder chosen last in this
    // run ("C:\V7\DATA"); every choice updates it.
    FileDialog(Mode mode, std::string title, std::string initial_name, std::string filter,
               Window* parent = nullptr, std::string* last_folder = nullptr);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // IDOK when a file (or folder) was chosen, IDCANCEL otherwise. Saving
    // over an existing file asks first.
    int run_modal();
    // Saving over an existing file asks first unless the caller asks its own
    // question about it.
    void set_overwrite_prompt(bool on) { overwrite_prompt_ = on; }
    // The chosen path (Windows form when it lies in a drive folder).
    const std::string& path() const { return path_; }
    Mode mode() const { return mode_; }
    const std::string& title() const { return title_; }
    QWidget* widget() const;

  private:
    Mode mode_;
    std::string title_;
    std::string path_;
    std::string* last_folder_;
    bool overwrite_prompt_ = true;
    struct Impl;
    Impl* impl_;
};

// The folder browser titled `title`, opening at `start` (else as a
// FileDialog opens); the chosen folder, or nullopt.
std::optional<std::string> browse_folder(Window* owner, const std::string& title,
                                         const std::string& start = {},
                                         std::string* last_folder = nullptr);

}  // namespace ui
