#pragma once
// The rules of the test-parameter dialogs, written over the dialog's controls
// by id: what a click, a keystroke, a lost focus or a spin click does to the
// setup or to the dialog's copy of it. The window side only binds the
// notifications of the controls named in bindings() to these handlers.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LoadedType;

// What the rules see of a dialog's controls.
class RuleControls {
  public:
    virtual ~RuleControls() = default;
    virtual std::string text(int id) const = 0;
    virtual void set_text(int id, std::string_view text) = 0;
    virtual bool checked(int id) const = 0;
    virtual void set_check(int id, bool on) = 0;
    virtual bool enabled(int id) const = 0;
    virtual void enable(int id, bool on) = 0;
    virtual void show(int id, bool on) = 0;
    // Empties the list and appends the entries in order (no sorting).
    virtual void fill_list(int id, const std::vector<std::string>& entries) = 0;
    virtual int selection(int id) const = 0;
    // Selects (and scrolls to the top) entry `index`; -1 clears.
    virtual void set_selection(int id, int index) = 0;
    virtual void set_spin_range(int id, int low, int high) = 0;
    virtual int spin_pos(int id) const = 0;
    // In a spin handler: the position the spin shows once the click is done.
    virtual void set_spin_pos(int id, int pos) = 0;
};

struct DialogBindings {
    std::vector<int> clicks;  // buttons and check boxes
    std::vector<int> edits;   // text changes and focus loss
    std::vector<int> lists;   // selection changes
    std::vector<int> spins;   // arrow clicks
};

class DialogRules {
  public:
    virtual ~DialogRules() = default;
    virtual DialogBindings bindings() const = 0;
    virtual void open(RuleControls& c) = 0;
    virtual void clicked(RuleControls& c, int id) {}
    // A keystroke in an edit: by default the check of typed_text.
    virtual void changed(RuleControls& c, int id);
    virtual void focus_lost(RuleControls& c, int id) {}
    virtual void selected(RuleControls& c, int id) {}
    // `pos` is the position the click asks for (old position plus step).
    virtual void spun(RuleControls& c, int id, int pos) {}
    // OK of a modal dialog: writes its copy back; false keeps the dialog
    // open.
    virtual bool ok(RuleControls& c) { return true; }
    // The title-bar close (or Escape) of a tool window, before it hides.
    virtual void closed() {}
    // The ids of the Close button of a tool window and of the hidden
    // "Default" button; 0 when the dialog has none.
    virtual int close_id() const { return 0; }
    virtual int default_id() const { return 0; }
    // The buttons that write back and close a modal dialog, and that close
    // it writing nothing.
    virtual int ok_id() const { return 1; }
    virtual int cancel_id() const { return 2; }

    // Set by the window: redraws the owner (the graph view beside the tool
    // windows) and hides a tool window.
    std::function<void()> repaint = [] {};
    std::function<void()> hide = [] {};

  protected:
    // The keystroke check of edit `id` (see cut_refused_text); none while
    // `allowed` is null.
    struct TypedText {
        std::size_t chars = 0;
        bool (*allowed)(std::string_view) = nullptr;
    };
    virtual TypedText typed_text(int id) const { return {}; }
};

// The rules of a dialog that works on the loaded type for as long as it
// lives.
class TypeDialogRules : public DialogRules {
  protected:
    explicit TypeDialogRules(LoadedType& loaded) : loaded_(loaded) {}
    LoadedType& loaded_;
};

// --- helpers shared by the dialogs ------------------------------------------

// The decimal number at the start of the first `chars` characters: an
// optional sign, digits, an optional point and digits; 0 when there is none.
double leading_decimal(std::string_view text, std::size_t chars);
// printf of one value.
std::string format_value(const char* format, double v);
std::string format_int(const char* format, int v);

// The keystroke check of an edit: while the whole text (at most `max_chars`
// characters, leading blanks aside) breaks `allowed`, its last character
// goes. True when the text
// was cut (the rules run again on the change that makes).
bool cut_refused_text(RuleControls& c, int id, std::size_t max_chars,
                      const std::function<bool(std::string_view)>& allowed);
// Digits and '.' only; digits and '-' only.
bool unsigned_chars(std::string_view text);
bool signed_chars(std::string_view text);

// The smoothing list "Off ", "1/48" .. "3/3 ".
const std::vector<std::string>& smoothing_texts();

// A tool window's table of the test frequencies of system 0, ascending: the
// stimulus frequencies of generator slot 0, the first POINT of them reversed
// for a falling sweep; entries past them keep what they held.
struct PointFrequencyTable {
    float hz[500] = {};
    void fill(const LoadedType& loaded);
    // The last point at or below `v` among the first `points` (0 below the
    // first point).
    int point_at(double v, int points) const;
    float at(int point) const;
};
// The spin range of point spins: 0..499 above 250 points, else 0..249.
int point_spin_top(int points);
