/*
 * Runs two dialogs: one shows the change log as a tree with the text of the selected entry, the
 * other asks for a date up to which log data is deleted. TreeList fills its tree through
 * build_tree, which also has the index file written; selecting a leaf then finds the entry through
 * that index, and the scroll bars show the same entry from another offset. A clean-up or a restore
 * may change the log, so both lead to rebuild. The clean-up dialog reports its outcome through
 * nothing_cleaned(), not through its dialog result.
 */
#include "changelog/gui/log_manager_dialog.h"

#include <cctype>
#include <cstdlib>

#include <QWidget>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dialog_resource.h"
#include "changelog/clean_up.h"
#include "changelog/entry.h"
#include "platform/sys/files.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

// The order year, month, date is shared by lengths_, the ranges in the constructor and the parts
// in on_clean; box_index must agree with it.
const int kBoxes[3] = {ids::log_clean_up::kYear, ids::log_clean_up::kMonth,
                       ids::log_clean_up::kDate};

int box_index(int id) {
    return id == ids::log_clean_up::kYear ? 0 : id == ids::log_clean_up::kMonth ? 1 : 2;
}

std::string two_digits(int v) {
    return format("%02d", v);
}

}  // namespace

LogCleanDate::LogCleanDate(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::log_clean_up::kDialog), owner) {
    // Lowest and highest value of each box, in the order of kBoxes. The lists filled in on_init
    // must run over the same ranges, because kill_focus turns a value into a list index by
    // subtracting the lowest one.
    const int ranges[3][2] = {{0, 50}, {1, 12}, {1, 31}};
    for (int i = 0; i < 3; ++i) {
        const int box = kBoxes[i];
        const int low = ranges[i][0], high = ranges[i][1];
        on(box, ui::Notify::SelChange, [this, box] {
            const int sel = cur_sel(box);
            record_length(box, sel < 0 ? 0 : static_cast<int>(item_string(box, sel).size()));
        });
        on(box, ui::Notify::Changed, [this, box] { edit_update(box); });
        on(box, ui::Notify::KillFocus, [this, box, low, high] { kill_focus(box, low, high, low); });
    }
    on(ids::log_clean_up::kClean, ui::Notify::Clicked, [this] { on_clean(); });
    on(ids::log_clean_up::kCancel, ui::Notify::Clicked, [this] {
        nothing_cleaned_ = 1;
        end_dialog(ui::IDCANCEL);
    });
}

bool LogCleanDate::on_init() {
    // The items are padded to two digits, so a selected item has the length 2 that record_length
    // and on_clean wait for.
    for (int y = 0; y <= 50; ++y) add_string(ids::log_clean_up::kYear, two_digits(y));
    for (int m = 1; m <= 12; ++m) add_string(ids::log_clean_up::kMonth, two_digits(m));
    for (int d = 1; d <= 31; ++d) add_string(ids::log_clean_up::kDate, two_digits(d));
    for (int box : kBoxes) limit_text(box, 2);
    nothing_cleaned_ = 1;
    for (int& l : lengths_) l = 0;
    enable_item(ids::log_clean_up::kClean, false);
    return true;
}

// Enables the button once all three boxes have two characters. It does not disable it again, which
// is why on_clean checks the lengths anew.
void LogCleanDate::record_length(int box, int length) {
    lengths_[box_index(box)] = length;
    if (lengths_[0] == 2 && lengths_[1] == 2 && lengths_[2] == 2)
        enable_item(ids::log_clean_up::kClean, true);
}

void LogCleanDate::edit_update(int box) {
    std::string text = item_text(box);
    // Runs at each change of the text, so a letter typed at the end goes at once: "1a" becomes
    // "1". The cast is needed because isdigit is undefined for negative char values.
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
        set_item_text(box, text);
    }
}

// Turns a typed number into a list selection when the box loses the focus. In the month box "7"
// gives 7 - 1 = index 6, the item "07"; a number outside the range empties the box, and an empty
// box is left as it is.
void LogCleanDate::kill_focus(int box, int low, int high, int first_value) {
    const std::string text = item_text(box);
    if (text.empty()) return;
    const int value = std::atoi(text.c_str());
    if (value >= low && value <= high)
        set_cur_sel(box, value - first_value);
    else
        set_item_text(box, "");
    record_length(box, static_cast<int>(text.size()));
}

// Takes the date from the list selections, not from the typed text, so a box without a selection
// counts as empty. Whether or not something was cleaned, the dialog closes with IDOK.
void LogCleanDate::on_clean() {
    nothing_cleaned_ = 1;
    std::string parts[3];
    for (int i = 0; i < 3; ++i) {
        const int sel = cur_sel(kBoxes[i]);
        parts[i] = sel < 0 ? std::string() : item_string(kBoxes[i], sel);
        lengths_[i] = static_cast<int>(parts[i].size());
    }
    if (lengths_[0] == 2 && lengths_[1] == 2 && lengths_[2] == 2) {
        // Year, month and date in a row: "07", "03" and "15" are shown as 070315.
        const std::string chosen = parts[0] + parts[1] + parts[2];
        const std::string question =
            "\n\nClean && Delete All Log data less and equel " + chosen + "?";
        // An answer of 0 is the yes. The setup code is asked only after it.
        if (ask_yes_no_parent(question, "Clean Log Data", this) == 0) {
            // Cleared before the prompt so that an access granted earlier does not count, and
            // cleared again below so that this one serves a single clean-up.
            g_settings.setup_access = 0;
            ask_setup_key_code(g_app.home_path);
            if (g_settings.setup_access == 1) {
                clean_log_data(g_app.home_path,
                               chosen_day(std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()),
                                          std::atoi(parts[2].c_str())));
                // Makes TreeList::on_clean_up rebuild its tree.
                nothing_cleaned_ = 0;
            }
            g_settings.setup_access = 0;
        }
    }
    end_dialog(ui::IDOK);
}

TreeList::TreeList(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::log_manager::kDialog), owner) {
    on(ids::log_manager::kTree, ui::Notify::SelChange, [this] { on_sel_changed(); });
    on_scroll(ids::log_manager::kVScroll,
              [this](Scroll a, int thumb) { on_bar_scroll(true, a, thumb); });
    on_scroll(ids::log_manager::kHScroll,
              [this](Scroll a, int thumb) { on_bar_scroll(false, a, thumb); });
    on(ids::log_manager::kCleanUp, ui::Notify::Clicked, [this] { on_clean_up(); });
    on(ids::log_manager::kRestore, ui::Notify::Clicked, [this] { on_restore(); });
    on(ids::log_manager::kExit, ui::Notify::Clicked, [this] { on_exit(); });
}

bool TreeList::on_init() {
    if (!build_tree()) {
        end_dialog(ui::IDCANCEL);
        return true;
    }
    set_item_text(ids::log_manager::kText, "");
    enable_item(ids::log_manager::kRestore, false);
    return true;
}

bool TreeList::build_tree() {
    // While this is 0, on_sel_changed ignores the selection changes that emptying and filling the
    // tree can raise.
    tree_ready_ = 0;
    tree_delete_all(ids::log_manager::kTree);
    LogTree tree;
    std::string caption;
    // Also writes the index that show_entry searches later, so the tree and the index come from
    // the same reading of the log.
    const bool read = build_log_tree(g_app.home_path, tree, caption);
    set_text(caption);
    if (!read) return false;
    // Item 0 stands for a root that is not shown; the entries below it are then not inserted
    // either.
    const int setup_root =
        setup_list == 1 ? tree_insert(ids::log_manager::kTree, 0, kSetupRoot, true) : 0;
    const int global_root =
        global_list == 1 ? tree_insert(ids::log_manager::kTree, 0, kGlobalRoot, true) : 0;
    if (global_root) {
        for (const std::string& label : tree.global_dates)
            tree_insert(ids::log_manager::kTree, global_root, label);
    }
    if (setup_root) {
        for (const LogTree::Type& type : tree.types) {
            const int item = tree_insert(ids::log_manager::kTree, setup_root, type.name);
            for (const std::string& label : type.dates)
                tree_insert(ids::log_manager::kTree, item, label);
        }
    }
    tree_expand(ids::log_manager::kTree, setup_root, false);
    tree_expand(ids::log_manager::kTree, global_root, false);
    tree_ready_ = 1;
    for (int bar : {ids::log_manager::kVScroll, ids::log_manager::kHScroll}) {
        set_scroll_range(bar, 0, 100);
        // A page larger than the range leaves nothing to scroll; changelog::scroll_page returns
        // the same 101 when the whole text fits.
        set_scroll_page(bar, 101);
    }
    if (QWidget* pane = control(ids::log_manager::kText)) {
        // Whole lines and columns the pane can hold: a height of 280 gives 20 lines, a width of
        // 210 gives 30 columns.
        visible_lines_ = pane->height() / 14;
        visible_columns_ = pane->width() / 7;
    }
    line_offset_ = column_offset_ = 0;
    return true;
}

void TreeList::rebuild() {
    if (!build_tree()) {
        end_dialog(ui::IDCANCEL);
        return;
    }
    set_item_text(ids::log_manager::kText, "");
}

void TreeList::on_sel_changed() {
    if (tree_ready_ != 1) return;
    const int item = tree_selection(ids::log_manager::kTree);
    // Only a leaf is shown. That is a date, or a root that has no entries; a type always has at
    // least one date below it.
    if (item == 0 || !tree_children(ids::log_manager::kTree, item).empty()) return;
    selected_label_ = tree_item_text(ids::log_manager::kTree, item);
    const int parent_item = tree_parent(ids::log_manager::kTree, item);
    const std::string parent = tree_item_text(ids::log_manager::kTree, parent_item);
    // The index holds global entries under kGlobalName, while the tree shows them below the
    // caption kGlobalRoot, so the caption is translated here.
    selected_name_ = parent == kGlobalRoot ? std::string(kGlobalName) : parent;
    entry_selected_ = parent_item != 0;
    show_entry();
}

// Runs for a new selection and for each handled scroll step, so the entry is looked up and read
// again every time. The remembered name and backup are what on_restore uses later.
void TreeList::show_entry() {
    LogEntryRef entry;
    if (!entry_selected_) {
        // A root without entries: nothing to show and nothing to restore.
        entry_text_.clear();
        remembered_backup_.clear();
    } else if (read_log_entry(g_app.home_path, selected_name_, selected_label_, entry,
                              entry_text_)) {
        remembered_name_ = entry.name;
        remembered_backup_ = entry.backup;
    } else {
        // The backup of the entry shown before is not this one's.
        entry_text_ = kDamagedEntryText;
        remembered_backup_.clear();
    }
    // An entry without a backup line can be read but not restored.
    enable_item(ids::log_manager::kRestore, !remembered_backup_.empty());
    total_lines_ = count_lines(entry_text_);
    widest_line_ = widest_line(entry_text_);
    set_scroll_page(ids::log_manager::kVScroll,
                    changelog::scroll_page(visible_lines_, total_lines_));
    set_scroll_page(ids::log_manager::kHScroll,
                    changelog::scroll_page(visible_columns_, widest_line_));
    // The pane gets the text already cut at both offsets; the scroll bars move these offsets, not
    // the pane itself.
    set_item_text(ids::log_manager::kText, shown_text(entry_text_, line_offset_, column_offset_));
}

void TreeList::on_bar_scroll(bool vertical, ui::Dialog::Scroll action, int thumb) {
    const int bar = vertical ? ids::log_manager::kVScroll : ids::log_manager::kHScroll;
    const ScrollCode code = action == Scroll::LineBack      ? ScrollCode::line_back
                            : action == Scroll::LineForward ? ScrollCode::line_forward
                            : action == Scroll::Thumb       ? ScrollCode::thumb
                                                            : ScrollCode::other;
    const ScrollResult r =
        vertical ? scroll_step(code, scroll_pos(bar), thumb, visible_lines_, total_lines_)
                 : scroll_step(code, scroll_pos(bar), thumb, visible_columns_, widest_line_);
    // An action that scroll_step does not handle leaves the bar, the offset and the text as they
    // are.
    if (!r.handled) return;
    set_scroll_pos(bar, r.position);
    (vertical ? line_offset_ : column_offset_) = r.offset;
    show_entry();
}

void TreeList::on_clean_up() {
    LogCleanDate dialog(this);
    dialog.run_modal();
    if (dialog.nothing_cleaned() == 0) rebuild();
}

void TreeList::on_restore() {
    // True also comes back when the restore was begun but not kept, and the tree is rebuilt then
    // as well.
    if (restore_from_log_entry(g_typedb.loaded, g_app.home_path, remembered_name_,
                               remembered_backup_))
        rebuild();
}

void TreeList::on_exit() {
    // The index serves this dialog alone; build_log_tree writes a new one at the next opening.
    sys::remove_file(log_file_path(g_app.home_path, "V7_LOG.BIN"));
    end_dialog(ui::IDOK);
}

}  // namespace changelog
