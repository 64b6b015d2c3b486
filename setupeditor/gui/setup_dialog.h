#pragma once
// The "Setup Of Parameters" dialog and the editor's loop around it.

#include <optional>
#include <string>

#include "platform/ui/dialog.h"
#include "setupeditor/controls.h"
#include "setupeditor/editor.h"

// One display of the dialog over the working copy (setupeditor/state.h):
// its controls by id for the rules, and every notification routed to them.
class EditParZ9 : public ui::Dialog, public DialogControls, public SetupDialogHost {
  public:
    explicit EditParZ9(int resource_id, ui::Window* owner = nullptr);

    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;

    // DialogControls.
    std::string text(int id) const override { return item_text(id); }
    void set_text(int id, std::string_view text) override { set_item_text(id, text); }
    bool checked(int id) const override { return is_checked(id); }
    void set_checked(int id, bool on) override { check(id, on); }
    bool enabled(int id) const override { return is_item_enabled(id); }
    void enable(int id, bool on) override { enable_item(id, on); }
    void clear_rows(int id) override { reset_content(id); }
    void add_row(int id, std::string_view row) override { insert_string(id, -1, row); }
    void delete_row(int id, int row) override { delete_string(id, row); }
    void insert_row(int id, int row, std::string_view text) override {
        insert_string(id, row, text);
    }
    int row_count(int id) const override { return count(id); }
    std::string row_text(int id, int row) const override { return item_string(id, row); }
    int selection(int id) const override { return cur_sel(id); }
    void select(int id, int row) override { set_cur_sel(id, row); }
    void scroll_to_top(int id) override;

    // SetupDialogHost.
    ui::Window* window() override { return this; }
    std::optional<std::string> choose_help_file(const std::string& current) override;
    std::optional<std::string> browse_folder(const std::string& start) override;

  private:
    void route(int id, EditEvent e);
    // The description takes no more than its box shows.
    bool description_fits();
    // Enter and the buttons that write back take the edit being typed in.
    void take_focused_value();
    bool filling_ = false;
    bool edited_ = false;  // the engineer changed something since the dialog showed
};

// The dialog's resource id for g_app.dialog_variant.
int setup_dialog_resource();

// The editor's loop for the type loaded in system 0: the dialog until the
// engineer leaves with "Exit", "Save && exit" or "Delete && exit";
// "Reference" opens the Reference mode and shows the dialog again.
void run_setup_editor(ui::Window* main_frame);
