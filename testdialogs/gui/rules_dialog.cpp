/*
 * Connects a DialogRules object to a real dialog window. The constructor registers handlers for
 * the ids in bindings(), and these pass each event on with a Controls object, through which the
 * rules read and write the window. Controls also tracks which edits the user has typed in, whether
 * a write comes from the program and which spin is being clicked.
 */
#include "testdialogs/gui/rules_dialog.h"

#include <set>

namespace testdialogs {

class RulesDialog::Controls : public RuleControls {
  public:
    explicit Controls(ui::Dialog& d) : d_(d) {}
    std::string text(int id) const override { return d_.item_text(id); }
    void set_text(int id, std::string_view text) override {
        if (changing) {
            d_.set_item_text(id, text);  // a keystroke check: still the user's text
            return;
        }
        // Changes raised during this write find setting above 0 and do not count as typed. An
        // earlier mark is dropped too, since the text is now the program's.
        ++setting;
        d_.set_item_text(id, text);
        --setting;
        typed.erase(id);
    }
    bool checked(int id) const override { return d_.is_checked(id); }
    void set_check(int id, bool on) override { d_.check(id, on); }
    bool enabled(int id) const override { return d_.is_item_enabled(id); }
    void enable(int id, bool on) override { d_.enable_item(id, on); }
    void show(int id, bool on) override { d_.show_item(id, on); }
    void fill_list(int id, const std::vector<std::string>& entries) override {
        d_.reset_content(id);
        for (const std::string& e : entries) d_.insert_string(id, -1, e);
    }
    int selection(int id) const override { return d_.cur_sel(id); }
    void set_selection(int id, int index) override { d_.set_cur_sel(id, index); }
    void set_spin_range(int id, int low, int high) override { d_.set_spin_range(id, low, high); }
    int spin_pos(int id) const override { return d_.spin_pos(id); }
    void set_spin_pos(int id, int pos) override {
        d_.set_spin_pos(id, pos);
        // In the spin's own handler the position set replaces the click's step.
        if (id == spinning) d_.refuse_spin_step();
    }

    int spinning = 0;
    // Edits whose text the user changed since the program last wrote it: only
    // these are read when they lose the focus, so that passing through a
    // field never reads a rounded value back.
    std::set<int> typed;
    // Counters rather than flags, because a cut made inside a Changed handler can raise Changed
    // again before the first one is done.
    int changing = 0, setting = 0;

  private:
    ui::Dialog& d_;
};

// The handlers keep references to the rules and controls; the dialog owns both, so they last as
// long as it does.
RulesDialog::RulesDialog(int resource_id, std::unique_ptr<DialogRules> rules, ui::Window* owner)
    : ui::Dialog(resource_id, owner),
      rules_(std::move(rules)),
      controls_(std::make_unique<Controls>(*this)) {
    DialogRules& r = *rules_;
    RuleControls& c = *controls_;
    const DialogBindings b = r.bindings();
    for (int id : b.clicks)
        on(id, ui::Notify::Clicked, [this, &r, &c, id] {
            // The rules act first, so a Close button's click is handled before the dialog ends.
            r.clicked(c, id);
            if (id == r.close_id()) end_dialog(ui::IDOK);
        });
    for (int id : b.edits) {
        on(id, ui::Notify::Changed, [this, &r, id] {
            Controls& c = *controls_;
            if (!c.setting) c.typed.insert(id);
            ++c.changing;
            r.changed(c, id);
            --c.changing;
        });
        on(id, ui::Notify::KillFocus, [this, &r, id] {
            Controls& c = *controls_;
            // The mark goes before the rules run, so one typed text is read only once.
            if (c.typed.erase(id) == 0) return;
            r.focus_lost(c, id);
        });
    }
    for (int id : b.lists) on(id, ui::Notify::SelChange, [&r, &c, id] { r.selected(c, id); });
    for (int id : b.spins)
        on_spin(id, [this, &r, id](int pos, int delta) {
            // spinning marks the click in progress, which lets set_spin_pos refuse the spin's own
            // step. At position 10 with delta -1 the rules are asked for 9.
            controls_->spinning = id;
            r.spun(*controls_, id, pos + delta);
            controls_->spinning = 0;
        });
    if (const int d = r.default_id()) on(d, ui::Notify::Clicked, [] {});
    if (const int ok = r.ok_id(); ok != ui::IDOK) on(ok, ui::Notify::Clicked, [this] { on_ok(); });
    if (const int cancel = r.cancel_id(); cancel != ui::IDCANCEL)
        on(cancel, ui::Notify::Clicked, [this] { on_cancel(); });
    r.repaint = [this] {
        if (ui::Window* o = this->owner()) o->invalidate();
    };
    // Unlike on_cancel, this ends the dialog without calling closed().
    r.hide = [this] { end_dialog(ui::IDCANCEL); };
}

// Defined here because unique_ptr needs the complete Controls type to delete it, and the header
// only declares it.
RulesDialog::~RulesDialog() = default;

bool RulesDialog::on_init() {
    if (const int d = rules_->default_id()) {
        show_item(d, false);
        enable_item(d, false);
    }
    rules_->open(*controls_);
    return true;
}

void RulesDialog::on_ok() {
    if (rules_->ok(*controls_)) end_dialog(ui::IDOK);
}

void RulesDialog::on_cancel() {
    rules_->closed();
    end_dialog(ui::IDCANCEL);
}

}  // namespace testdialogs
