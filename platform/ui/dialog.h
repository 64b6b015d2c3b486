#pragma once
// Dialogs built from a dialog template of the resources (platform/ui/
// resources.h). Controls are addressed by their ids; handlers are bound per
// id and notification. The dialog's rules are plain code in the handlers;
// this class only builds the controls and routes their notifications.
//
// Buttons 1 (OK) and 2 (Cancel) without a handler of their own call on_ok()
// and on_cancel(). Keyboard: Tab and Shift+Tab go from tab stop to tab stop
// in template order, a radio group being one stop (its checked button) and
// a list with nothing to choose none; arrows move within a group and check
// the radio button they reach. The control that has the focus shows the
// focus mark (focus_mark.h). A list's choice made by a key is told as one
// made by a click. The default-button look is on the focused push button,
// else on the DEFPUSHBUTTON, and Enter presses the button that has it (OK
// when there is none); Escape and the close box press Cancel.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/window.h"

class QMargins;
class QRect;
class QScrollArea;
class QWidget;

namespace ui {

class FrameFollower;

enum DialogResult {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

enum class Notify {
    Clicked,       // buttons, check boxes, radio buttons (by the user)
    Changed,       // edit text changed (typed or set)
    SetFocus,      // a control took the input focus
    KillFocus,     // a control lost the input focus
    SelChange,     // list or combo selection changed by the user, by a key or a click
    SelEndCancel,  // combo selection ended without confirmation (also on losing the focus)
    DoubleClick,   // list box double click
    ItemClick,     // list box click on a line, also on the line already selected
};

class Dialog : public Window {
  public:
    explicit Dialog(int resource_id, Window* owner = nullptr);
    ~Dialog() override;

    int resource_id() const { return resource_id_; }
    // 0..2: the variant the resource id names.
    int variant() const { return variant_; }
    // False when the resource has no such dialog; run_modal() returns -1 then.
    bool valid() const { return templ_ != nullptr; }
    Window* owner() const { return owner_; }

    // Runs the dialog modally: on_init(), then the loop until end_dialog().
    int run_modal();
    // Creates the dialog modeless: on_init(); shown at once when the template
    // says VISIBLE. Closing it only hides it.
    bool create_modeless();
    // Ends a modal loop with `result`; hides a modeless dialog.
    void end_dialog(int result);
    bool is_running_modal() const { return modal_; }
    int result() const { return result_; }

    using Handler = std::function<void()>;
    void on(int id, Notify n, Handler h);
    // Spin arrows: position before the step and the step (+1 up, -1 down);
    // the position moves afterwards within the range.
    void on_spin(int id, std::function<void(int pos, int delta)> h);
    // In a spin handler: the position stays where the handler put it (the
    // click's step is not added).
    void refuse_spin_step() { spin_step_refused_ = true; }

    // Presses a button by id as its click does (handler, or on_ok/on_cancel).
    void command(int id);

    // Controls.
    bool has_control(int id) const { return controls_.count(id) != 0; }
    QWidget* control(int id) const;
    // The widget of the template's n-th control, id -1 ones included.
    QWidget* control_at(size_t n) const;
    ControlKind control_kind(int id) const;
    void set_item_text(int id, std::string_view text);
    std::string item_text(int id) const;
    void check(int id, bool on = true);
    bool is_checked(int id) const;
    // Checks `id` and unchecks the other radio buttons from first to last.
    void check_radio(int first, int last, int id);
    void enable_item(int id, bool on);
    bool is_item_enabled(int id) const;
    void show_item(int id, bool on);
    bool is_item_visible(int id) const;
    // The pushed (highlighted) look of a button.
    void set_pushed(int id, bool on);
    bool is_pushed(int id) const;
    void set_focus_item(int id);
    int focus_item() const;  // 0 when no control of the dialog has the focus
    void limit_text(int id, int chars);
    // Grows static text `id` and the dialog, within the screen, until the
    // whole text shows, wider where a word is wider than the line; controls
    // below it move down (and stay centred under a centred text). A text
    // taller than the screen holds shows in a pane as high as it can be,
    // which scrolls (and which Tab reaches, for the keys). A text that fits
    // leaves the template's layout, or with `shrink` takes only the lines it
    // needs, the controls below and the dialog's bottom moving up.
    void fit_text(int id, bool shrink = false);
    // Widens edit `id`, its left edge kept, until `sample` shows whole in it;
    // an edit wide enough stays as the template has it.
    void fit_edit(int id, std::string_view sample);
    // Whether `text` shows whole in edit `id`.
    bool edit_shows(int id, std::string_view text) const;
    void set_default_button(int id);
    int default_button() const { return default_id_; }

    // run_modal() and create_modeless() fit every dialog to the screen it
    // opens on: one larger than the screen's available area, its frame
    // included, shows its controls in a scroll area that the screen holds and
    // that follows the focus, so that every control stays within reach (a
    // large font on a small screen): it opens at its top-left, and a control
    // that takes the focus shows with its names (control_names.h) as far as
    // they fit with it; one that fits keeps its designed size.
    // Fitted for the frame other windows showed, it is fitted again when the
    // window system draws another around it.
    // Fits the dialog to the available area `screen` with `frame` around it.
    void fit_screen(const QRect& screen, const QMargins& frame);
    // The scroll area once the controls are in one, else null.
    QScrollArea* scroll_area() const { return scroll_; }

    // List boxes and combo boxes. Indexes from 0; -1 for none / error.
    int add_string(int id, std::string_view s);                // sorted when the list has SORT
    int insert_string(int id, int index, std::string_view s);  // -1 appends
    int delete_string(int id, int index);                      // count left, -1 on error
    void reset_content(int id);
    int count(int id) const;
    int cur_sel(int id) const;
    bool set_cur_sel(int id, int index);  // -1 clears; no notification
    std::string item_string(int id, int index) const;
    // First item after `start` (-1: from the top, wrapping) beginning with
    // `prefix`, without regard to case; -1 when none.
    int find_string(int id, int start, std::string_view prefix) const;
    int select_string(int id, int start, std::string_view prefix);

    void set_spin_range(int id, int low, int high);
    void set_spin_pos(int id, int pos);
    int spin_pos(int id) const;

    // Tree views. Items are handles above 0; 0 stands for the root level.
    // Inserting with `sorted` puts a root item in order of its text.
    int tree_insert(int id, int parent, std::string_view text, bool sorted = false);
    void tree_delete_all(int id);
    std::string tree_item_text(int id, int item) const;
    int tree_parent(int id, int item) const;
    std::vector<int> tree_children(int id, int parent) const;
    void tree_expand(int id, int item, bool expand);
    int tree_selection(int id) const;  // 0 when none
    // Selects an item (0 clears) and notifies SelChange as a click does.
    void tree_select(int id, int item);

    // Scroll bars: range, page and position as the program sets them; the
    // handler gets the user's action and, for a released thumb, its position.
    enum class Scroll { LineBack, LineForward, Thumb, Other };
    void set_scroll_range(int id, int low, int high);
    void set_scroll_page(int id, int page);
    void set_scroll_pos(int id, int pos);
    int scroll_pos(int id) const;
    int scroll_page(int id) const;
    void on_scroll(int id, std::function<void(Scroll, int)> h);
    // Layer internals and the test driver: a scroll action on the bar.
    void scroll_action(int id, Scroll action, int thumb);

    void set_progress_range(int id, int low, int high);
    void set_progress_pos(int id, int pos);
    int progress_pos(int id) const;

    // Hooks of derived dialogs.
    virtual bool on_init() { return true; }
    virtual void on_ok() { end_dialog(IDOK); }
    virtual void on_cancel() { end_dialog(IDCANCEL); }

    // Layer internals, used by the dialog's widgets.
    void notify(int id, Notify n);
    void spin_step(int id, int delta);
    void key_enter();
    bool ending() const { return ending_; }
    // Tab (forward) or Shift+Tab; false when no control takes the focus.
    bool tab_move(bool forward);
    // Keys on a control before the control sees them; true when taken.
    bool control_key(QWidget* w, int key, int modifiers);
    void control_focused(QWidget* w);
    // As it shows: a dialog that scrolls starts at its top-left, and from
    // there shows the focus.
    void show_start();

  private:
    struct Control;
    void build();
    // A static text narrower than a word of it widens to the word.
    void widen_for_words();
    void before_show();
    Control* find(int id);
    const Control* find(int id) const;
    Control* control_of(QWidget* w) const;
    // A list box's key before the list sees it; true when taken.
    bool list_key(Control& c, int key);
    bool takes_tab(const Control& c) const;
    void focus_control(Control& c, bool forward);
    void show_default_look(const Control* on);
    // The size the controls take: the dialog's, or the scrolled area's.
    void set_client_size(int width, int height);
    // Fits it to the screen it opens on (over `over` while that shows).
    void fit_to_screen(const QWidget* over);
    // The window system drew `frame` around it, not the one it was fitted to.
    void refit(const QMargins& frame);
    // A static text taller than the room it has scrolls in a pane of it.
    void wrap_text(Control& c, int align);
    void unwrap_text(Control& c);
    // Scrolls until control `w` shows, with its names as far as they fit.
    void show_control(QWidget* w);

    int resource_id_;
    int variant_ = 0;
    const DialogTemplate* templ_;
    Window* owner_;
    std::vector<Control*> order_;       // every control in template order (owned)
    std::map<int, Control*> controls_;  // the first control of each id
    std::map<std::pair<int, Notify>, Handler> handlers_;
    std::map<int, std::function<void(int, int)>> spin_handlers_;
    std::map<int, std::function<void(Scroll, int)>> scroll_handlers_;
    int default_id_ = 0;
    int result_ = 0;
    bool modal_ = false;
    bool ending_ = false;
    bool created_ = false;
    bool spin_step_refused_ = false;
    QScrollArea* scroll_ = nullptr;
    FrameFollower* follower_ = nullptr;
    Rect fit_area_;                         // the available area it was last fitted to
    int quiet_ = 0;                         // >0 while the layer changes controls itself
    int home_width_ = 0, home_height_ = 0;  // the template's size in pixels
};

// Scrolls the scroll area that holds `w`, if any, until `w` shows whole
// (its top left where it is larger than the area).
void scroll_into_view(QWidget* w);

// Dialog units to pixels for a dialog font. The templates were laid out for
// base units of 6x13 px at 8 pt; x comes from the letters' average width as
// the classic rule rounds it, y keeps the templates' 13:6 proportion to it
// and is never less than the font's line.
struct DialogUnits {
    int base_x = 0, base_y = 0;
    int x(int du) const { return (du * base_x + 2) / 4; }
    int y(int du) const { return (du * base_y + 4) / 8; }
};
DialogUnits dialog_units(std::string_view face, int points);

// The font variant (0..2) of windows made without a template (message
// boxes): the program tells the layer where its dialog variant lives.
void set_variant_source(std::function<int()> source);
int current_variant();

}  // namespace ui
