#pragma once
// The "Setup Of Parameters" dialog's rules over its controls: the working
// copy taken when the dialog object is built, the filling when it opens,
// what each control does while the engineer types or clicks, and what
// "Save && exit", "Reference" and "Exit" write back. The window side only
// routes the controls' notifications here.

#include <optional>
#include <string>

#include "setupeditor/controls.h"

struct LoadedType;
namespace ui {
class Window;
}

// What the rules need of the window they run in.
class SetupDialogHost {
  public:
    virtual ~SetupDialogHost() = default;
    // The dialog window, owner of its questions and warnings.
    virtual ui::Window* window() = 0;
    // The open-file dialog "Select Help File", opening at the folder of
    // `current` (the Help File field's path): the chosen full path.
    virtual std::optional<std::string> choose_help_file(const std::string& current) = 0;
    // The folder browser "Choose a Folder", opening at `start`: the chosen
    // folder's path.
    virtual std::optional<std::string> browse_folder(const std::string& start) = 0;
};

enum class EditEvent { Clicked, Changed, FocusLost, Selected };

// Builds the working copy from the setup of system 0, chain step 0.
void build_working_copy(LoadedType& loaded);
// Fills the controls each time the dialog opens.
void init_setup_dialog(LoadedType& loaded, DialogControls& c, SetupDialogHost& host);
// One notification of a control; ids without a rule are ignored.
void handle_setup_event(LoadedType& loaded, DialogControls& c, SetupDialogHost& host, int id,
                        EditEvent e);
// "Save && exit" (reference false) and "Reference" (true): false, nothing
// written and the dialog open, when a name or the sweep is refused or the
// engineer answered the points question with No.
bool write_back_working_copy(LoadedType& loaded, bool reference, ui::Window* owner);
// "Exit": the sweep plan from the unchanged setup, when it plans.
void cancel_setup_dialog(LoadedType& loaded);
// "Delete && exit".
void delete_and_exit();
// After a Reference pass: the working copy again from the setup the mode
// may have changed.
void refresh_after_reference(LoadedType& loaded);

// Label 2169.
void show_points_per_octave(DialogControls& c);
