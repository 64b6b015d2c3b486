#pragma once
// File-open and file-save dialogs and the folder browser. They show and
// return the program's own paths ("C:\V7\DATA\V7DAT.txt"): the drives and
// their folders, never the host folders behind them. A typed name is taken
// relative to the folder shown, or as a full path with its drive; the filter
// is "description|pattern|...||". The current directory is left as it was.

#include <optional>
#include <string>

class QWidget;

namespace ui {

class Window;

class FileDialog {
  public:
    enum Mode { Open, Save, Folder };
    FileDialog(Mode mode, std::string title, std::string initial_name, std::string filter,
               Window* parent = nullptr);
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
    // The folder the dialog shows ("C:\V7\DATA", a drive as "C:\").
    std::string folder() const;
    QWidget* widget() const;

    // Ends a running dialog as if the user had chosen `path` (any form), or
    // cancelled (nullopt). Tests drive the dialog through it.
    void finish(const std::optional<std::string>& path);

  private:
    Mode mode_;
    std::string title_;
    std::string path_;
    bool overwrite_prompt_ = true;
    std::optional<std::string> finished_;
    bool forced_ = false;
    struct Impl;
    Impl* impl_;
};

// The folder browser titled `title`; the chosen folder, or nullopt.
std::optional<std::string> browse_folder(Window* owner, const std::string& title);

}  // namespace ui
