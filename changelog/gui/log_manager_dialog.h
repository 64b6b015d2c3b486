#pragma once
// The "Log Manager" dialog (`TreeList`) and its "Log Clean Up" dialog
// (`LogCleanDate`).

#include <string>

#include "changelog/log_manager.h"
#include "platform/ui/dialog.h"
#include "resources/log_manager_ids.h"

namespace changelog {

class LogCleanDate : public ui::Dialog {
  public:
    explicit LogCleanDate(ui::Window* owner = nullptr);
    bool on_init() override;

    // 0 after a clean-up was carried out, else 1.
    int nothing_cleaned() const { return nothing_cleaned_; }

  private:
    void on_clean();
    void record_length(int box, int length);
    void edit_update(int box);
    void kill_focus(int box, int low, int high, int first_value);

    int nothing_cleaned_ = 0;
    int lengths_[3] = {};
};

class TreeList : public ui::Dialog {
  public:
    explicit TreeList(ui::Window* owner = nullptr);
    bool on_init() override;

    // The Utility Select loop sets both to 1 before every showing.
    int setup_list = 1;
    int global_list = 1;

  private:
    bool build_tree();
    void rebuild();
    void on_sel_changed();
    void show_entry();
    void on_bar_scroll(bool vertical, ui::Dialog::Scroll action, int thumb);
    void on_clean_up();
    void on_restore();
    void on_exit();

    int tree_ready_ = 0;
    std::string remembered_backup_;
    std::string remembered_name_;
    std::string selected_label_;
    std::string selected_name_;
    // False while a root without entries is selected: it is no entry.
    bool entry_selected_ = false;
    std::string entry_text_;
    int visible_lines_ = 0, visible_columns_ = 0;
    int line_offset_ = 0, column_offset_ = 0;
    int total_lines_ = 0, widest_line_ = 0;
};

}  // namespace changelog
