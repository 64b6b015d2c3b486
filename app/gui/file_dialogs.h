#pragma once
// The program's file dialogs and folder browser. A dialog whose caller names
// no folder (or one that is gone) opens where the last choice of this run
// was made.

#include <optional>
#include <string>

#include "app/app_state.h"
#include "platform/ui/file_dialog.h"

// Open dialog: title, initial name (a name, a path or a pattern such as
// "*.dbs"), filter "description|pattern||", parent. run_modal() gives 1 (OK)
// when a file was chosen; path() is its full path.
class W3ReadFile : public ui::FileDialog {
  public:
    W3ReadFile(std::string title, std::string initial_name, std::string filter,
               ui::Window* parent = nullptr)
        : FileDialog(Open, std::move(title), std::move(initial_name), std::move(filter), parent,
                     &g_app.last_file_folder) {}
};

// Save dialog; asks before an existing file is replaced.
class W3SaveFile : public ui::FileDialog {
  public:
    W3SaveFile(std::string title, std::string initial_name, std::string filter,
               ui::Window* parent = nullptr)
        : FileDialog(Save, std::move(title), std::move(initial_name), std::move(filter), parent,
                     &g_app.last_file_folder) {}
};

// The folder browser "Choose a Folder", opening at `start` (the folder of
// the field it fills): the chosen folder's path (drive form when it lies on
// a drive), or nullopt when cancelled. `display_name` (260 characters, may
// be null) receives the folder's own name.
std::optional<std::string> browse_for_folder(ui::Window* owner, char* display_name,
                                             const std::string& start);
