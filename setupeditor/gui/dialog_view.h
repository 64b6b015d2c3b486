/*
 * Adapts a ui::Dialog to the DialogControls interface, so that rules written against controls by
 * id can run on a real dialog. Calls are forwarded straight to the dialog and nothing is cached,
 * so a rule reads what the controls hold at that moment. Handlers can therefore make one on the
 * stack for a single event.
 */
#pragma once
// A dialog's controls as the rules of setupeditor/ see them.

#include "platform/ui/dialog.h"
#include "setupeditor/controls.h"

// A dialog's lists and edits as the rules see them.
class DialogView : public DialogControls {
  public:
    // Keeps a reference only: the dialog must outlive the view.
    explicit DialogView(ui::Dialog& d) : d_(d) {}
    std::string text(int id) const override { return d_.item_text(id); }
    void set_text(int id, std::string_view text) override { d_.set_item_text(id, text); }
    bool checked(int id) const override { return d_.is_checked(id); }
    void set_checked(int id, bool on) override { d_.check(id, on); }
    bool enabled(int id) const override { return d_.is_item_enabled(id); }
    void enable(int id, bool on) override { d_.enable_item(id, on); }
    void clear_rows(int id) override { d_.reset_content(id); }
    void add_row(int id, std::string_view row) override { d_.insert_string(id, -1, row); }
    void delete_row(int id, int row) override { d_.delete_string(id, row); }
    void insert_row(int id, int row, std::string_view text) override {
        d_.insert_string(id, row, text);
    }
    int row_count(int id) const override { return d_.count(id); }
    std::string row_text(int id, int row) const override { return d_.item_string(id, row); }
    int selection(int id) const override { return d_.cur_sel(id); }
    void select(int id, int row) override { d_.set_cur_sel(id, row); }
    // Does nothing here, so a rule that scrolls has no effect through this view; EditParZ9
    // implements the interface itself and does scroll.
    void scroll_to_top(int) override {}

  private:
    ui::Dialog& d_;
};
