#pragma once
// The program's resources: dialog templates (three variants each), menus,
// accelerator tables, toolbars, strings and icons, written as text (see
// resources/README.md for the format) and read at run time.
//
// Resource files are found in the Qt resource folder ":/z950/" (the program
// links them in from resources/); tests may add their own text.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Control classes of a dialog template.
enum class ControlKind {
    PushButton,   // PUSHBUTTON / DEFPUSHBUTTON
    CheckBox,     // CHECKBOX (toggles itself)
    RadioButton,  // RADIOBUTTON (checks itself, unchecks its group)
    Edit,         // EDITTEXT
    Static,       // LTEXT / CTEXT / RTEXT
    GroupBox,     // GROUPBOX
    ListBox,      // LISTBOX
    ComboBox,     // COMBOBOX
    Spin,         // SPIN (up-down arrows)
    Progress,     // PROGRESS
    Icon,         // ICON (text names the icon id)
    Tree,         // TREEVIEW (lines and buttons; items addressed by handle)
    ScrollBar,    // SCROLLBAR (vertical, or HORIZONTAL)
};

// Style flags of controls and dialogs.
enum ControlFlag : unsigned {
    kDefault = 1u << 0,      // DEFPUSHBUTTON
    kHidden = 1u << 1,       // HIDDEN
    kDisabled = 1u << 2,     // DISABLED
    kGroup = 1u << 3,        // GROUP: starts a new radio group
    kReadOnly = 1u << 4,     // READONLY edit
    kPassword = 1u << 5,     // PASSWORD edit
    kMultiLine = 1u << 6,    // MULTILINE edit
    kSort = 1u << 7,         // SORT: add_string keeps lists sorted
    kNotify = 1u << 8,       // NOTIFY: list boxes report selection changes
    kDropDown = 1u << 9,     // DROPDOWN: combo with an edit field (default: drop-down list)
    kCenter = 1u << 10,      // CTEXT
    kRight = 1u << 11,       // RTEXT
    kHorizontal = 1u << 12,  // HORIZONTAL spin
    kVisible = 1u << 13,     // VISIBLE dialog: shown when created modeless
    kNoClose = 1u << 14,     // NOCLOSE dialog: no close box
    kWantTab = 1u << 16,     // WANTTAB multi-line edit: Tab types a tab instead of moving on
    kWantReturn = 1u << 17,  // WANTRETURN multi-line edit: Enter starts a line instead of pressing
                             // the default button
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    unsigned flags = 0;
};

struct DialogTemplate {
    std::array<int, 3> ids{};  // the three variants
    std::array<int, 3> points{8, 10, 12};
    std::string font = "MS Sans Serif";
    std::string caption;
    int cx = 0, cy = 0;  // dialog units
    unsigned flags = 0;
    int icon = 0;  // ICON n on the DIALOG line; 0: the program's icon
    std::vector<ControlTemplate> controls;
    std::string origin;  // the resource file it came from
};

struct MenuItemTemplate {
    enum Kind { Item, Popup, Separator };
    Kind kind = Item;
    int id = 0;
    std::string text;
    unsigned flags = 0;                   // kDisabled, kChecked
    std::vector<MenuItemTemplate> items;  // of a popup
};
constexpr unsigned kChecked = 1u << 15;

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};

struct Accelerator {
    int vk = 0;
    int modifiers = 0;  // KeyModifiers
    int command = 0;
};

struct ToolbarTemplate {
    std::array<int, 3> ids{};
    struct Button {
        int id = 0;  // 0: separator
        std::string label;
    };
    std::vector<Button> buttons;
};

class Resources {
  public:
    // Parses resource text; errors name the origin and line and leave out the
    // faulty definition.
    void add_text(std::string_view text, std::string_view origin);
    const std::vector<std::string>& errors() const { return errors_; }

    // The dialog template holding `id` and which variant (0..2) id is.
    const DialogTemplate* dialog(int id, int* variant = nullptr) const;
    const std::vector<DialogTemplate>& dialogs() const { return dialogs_; }
    const MenuTemplate* menu(int id) const;
    const std::vector<Accelerator>* accelerators(int id) const;
    const ToolbarTemplate* toolbar(int id, int* variant = nullptr) const;
    std::optional<std::string> string(int id) const;
    // Qt resource path of an icon, empty when unknown.
    std::string icon_path(int id) const;
    // The icon marked PROGRAM: every window shows it unless its template
    // names another. 0 when none is marked.
    int program_icon() const { return program_icon_; }

  private:
    std::vector<DialogTemplate> dialogs_;
    std::vector<MenuTemplate> menus_;
    std::vector<std::pair<int, std::vector<Accelerator>>> accels_;
    std::vector<ToolbarTemplate> toolbars_;
    std::vector<std::pair<int, std::string>> strings_;
    std::vector<std::pair<int, std::string>> icons_;
    std::vector<std::string> errors_;
    int program_icon_ = 0;
    std::string base_;  // folder of the file being read, for icon files
    friend class ResourceParser;
    friend Resources& resources();
};

// The program's resources: on first use every "*.rc" file under ":/z950/".
Resources& resources();

}  // namespace ui
