#include "utility/gui/select_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "platform/ui/worker.h"
#include "typedb/typedb_state.h"
#include "utility/delete_type.h"
#include "utility/select_rules.h"
#include "utility/utility_state.h"

namespace {

std::string type_label() {
    return std::string(g_typedb.loaded.type_name[0],
                       strnlen(g_typedb.loaded.type_name[0], NAME_SIZE));
}

// Only digits can be typed into the selection fields.
void keep_digits(ui::Dialog& d, int id) {
    d.on(id, ui::Notify::Changed, [&d, id] {
        const std::string text = d.item_text(id);
        const std::string digits = digits_only(text);
        if (digits != text) d.set_item_text(id, digits);
    });
}

void store_text(char* target, std::size_t size, const std::string& text) {
    std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

// --- the type list -------------------------------------------------------------

W3UtilList::W3UtilList(bool all_button, int count)
    : AnswerDialog(dialog_resource(all_button ? ids::util_list1::kDialog : ids::util_list::kDialog),
                   0),
      all_button_(all_button),
      count_(count),
      list_(all_button ? ids::util_list1::kList : ids::util_list::kList) {
    on(list_, ui::Notify::SelChange, [this] { take_selection(); });
    on(list_, ui::Notify::ItemClick, [this] { take_selection(); });
    on(list_, ui::Notify::KillFocus, [this] { take_selection(); });
    if (all_button_) {
        on(ids::util_list1::kUseSelected, ui::Notify::Clicked, [this] { close_with(1, ui::IDOK); });
        on(ids::util_list1::kUseAll, ui::Notify::Clicked, [this] { close_with(3, ui::IDOK); });
        on(ids::util_list1::kCancel, ui::Notify::Clicked, [this] { close_with(2, ui::IDCANCEL); });
    } else {
        on(ids::util_list::kOk, ui::Notify::Clicked, [this] { close_with(1, ui::IDOK); });
        on(ids::util_list::kCancel, ui::Notify::Clicked, [this] { close_with(2, ui::IDCANCEL); });
    }
}

bool W3UtilList::on_init() {
    set_text("List Data File");
    name_.clear();
    const auto& names = g_utility.stat_type_list;
    for (int i = 0; i < count_ && i < static_cast<int>(names.size()); ++i)
        add_string(list_, names[static_cast<std::size_t>(i)]);
    if (!all_button_) enable_item(ids::util_list::kOk, false);
    return true;
}

void W3UtilList::take_selection() {
    const int sel = cur_sel(list_);
    if (sel < 0) return;
    name_ = item_string(list_, sel);
    if (!all_button_) enable_item(ids::util_list::kOk, true);
}

void W3UtilList::close_with(int result, int how) {
    if (how == ui::IDOK) take_selection();
    end_with(result, how);
}

// --- the processing menu ----------------------------------------------------------

W3HowToProcess::W3HowToProcess() : AnswerDialog(dialog_resource(ids::how_to_process::kDialog), 4) {
    static const int kButtons[][2] = {{ids::how_to_process::kProcess, 0},
                                      {ids::how_to_process::kProcessExtract, 1},
                                      {ids::how_to_process::kProcessExtractDelete, 2},
                                      {ids::how_to_process::kCopyDelete, 5},
                                      {ids::how_to_process::kDelete, 3}};
    for (const auto& b : kButtons) answer_on(b[0], b[1]);
    on(ids::how_to_process::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

// --- the number range -------------------------------------------------------------

UtilAskNumber::UtilAskNumber(int mode)
    : AnswerDialog(dialog_resource(ids::ask_number::kDialog), 1), mode_(mode) {
    for (int id : {ids::ask_number::kStart, ids::ask_number::kEnd, ids::ask_number::kMaxCount}) {
        keep_digits(*this, id);
        on(id, ui::Notify::KillFocus, [this] { store_fields(); });
    }
    on(ids::ask_number::kAll, ui::Notify::Clicked, [this] {
        set_full_number_range();
        set_item_text(ids::ask_number::kStart, kFullNumberStart);
        set_item_text(ids::ask_number::kEnd, kFullNumberEnd);
        set_item_text(ids::ask_number::kMaxCount, "512000");
    });
    on(ids::ask_number::kOk, ui::Notify::Clicked, [this] {
        store_fields();
        end_with(0);
    });
    on(ids::ask_number::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool UtilAskNumber::on_init() {
    if (mode_ == kDeleteSelection) {
        set_text("Delete Data - Number Field Select");
        set_item_text(ids::ask_number::kStartLabel, "Start Number to Delete");
        set_item_text(ids::ask_number::kEndLabel, "End Number to Delete");
    }
    set_item_text(ids::ask_number::kType, type_label());
    limit_text(ids::ask_number::kStart, 16);
    limit_text(ids::ask_number::kEnd, 16);
    limit_text(ids::ask_number::kMaxCount, 6);
    set_item_text(ids::ask_number::kStart, kFullNumberStart);
    set_item_text(ids::ask_number::kEnd, kFullNumberEnd);
    set_item_text(ids::ask_number::kMaxCount, "512000");
    set_full_number_range();
    return true;
}

void UtilAskNumber::store_fields() {
    store_text(g_utility.select_number[0], sizeof g_utility.select_number[0],
               right_aligned_digits(item_text(ids::ask_number::kStart), 16));
    store_text(g_utility.select_number[1], sizeof g_utility.select_number[1],
               right_aligned_digits(item_text(ids::ask_number::kEnd), 16));
    g_utility.select_number_count = select_count_value(item_text(ids::ask_number::kMaxCount));
}

void UtilAskNumber::on_cancel() {
    store_fields();
    AnswerDialog::on_cancel();
}

// --- number field or all records -----------------------------------------------------

UtilAskNumberField::UtilAskNumberField()
    : AnswerDialog(dialog_resource(ids::ask_number_field::kDialog), 0) {
    answer_on(ids::ask_number_field::kNumberOnly, 1);
    answer_on(ids::ask_number_field::kAllFields, 0);
}

// --- the date range -----------------------------------------------------------------

W3ListDate::W3ListDate(int mode)
    : AnswerDialog(dialog_resource(ids::list_date::kDialog), 0), mode_(mode) {
    for (int id : {ids::list_date::kStart, ids::list_date::kEnd, ids::list_date::kMaxCount}) {
        keep_digits(*this, id);
        on(id, ui::Notify::KillFocus, [this] { store_fields(); });
    }
    on(ids::list_date::kAll, ui::Notify::Clicked, [this] {
        set_full_date_range();
        set_item_text(ids::list_date::kStart, kFullDateStart);
        set_item_text(ids::list_date::kEnd, kFullDateEnd);
        set_item_text(ids::list_date::kMaxCount, "512000");
    });
    on(ids::list_date::kOk, ui::Notify::Clicked, [this] {
        store_fields();
        end_with(1);
    });
    on(ids::list_date::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3ListDate::on_init() {
    if (mode_ == kDeleteSelection) {
        set_text("Delete Data - Date Field");
        set_item_text(ids::list_date::kStartLabel, "Start Date to Delete");
        set_item_text(ids::list_date::kEndLabel, "End Date to Delete");
    }
    set_item_text(ids::list_date::kType, type_label());
    limit_text(ids::list_date::kStart, 10);
    limit_text(ids::list_date::kEnd, 10);
    limit_text(ids::list_date::kMaxCount, 6);
    set_item_text(ids::list_date::kStart, kFullDateStart);
    set_item_text(ids::list_date::kEnd, kFullDateEnd);
    set_item_text(ids::list_date::kMaxCount, "512000");
    set_full_date_range();
    return true;
}

void W3ListDate::store_fields() {
    store_text(g_utility.select_date[0], sizeof g_utility.select_date[0],
               right_aligned_digits(item_text(ids::list_date::kStart), 10));
    store_text(g_utility.select_date[1], sizeof g_utility.select_date[1],
               right_aligned_digits(item_text(ids::list_date::kEnd), 10));
    g_utility.select_date_count = select_count_value(item_text(ids::list_date::kMaxCount));
}

void W3ListDate::on_cancel() {
    store_fields();
    AnswerDialog::on_cancel();
}

// --- overwrite or append ------------------------------------------------------------

W3UtilOverWrite::W3UtilOverWrite(std::string path)
    : AnswerDialog(dialog_resource(ids::overwrite::kDialog), 2), path_(std::move(path)) {
    answer_on(ids::overwrite::kOverwrite, 0);
    answer_on(ids::overwrite::kAppend, 1);
    on(ids::overwrite::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilOverWrite::on_init() {
    set_item_text(ids::overwrite::kFile, path_);
    return true;
}

// --- the delete of a type -------------------------------------------------------------

W3UtilDelStat::W3UtilDelStat(StatInput& file, std::string path, std::string type12)
    : ui::Dialog(dialog_resource(ids::del_stat::kDialog)),
      file_(file),
      path_(std::move(path)),
      type_(type12) {
    on(ids::del_stat::kDelete, ui::Notify::Clicked, [this] { on_delete(); });
    on(ids::del_stat::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilDelStat::on_init() {
    set_item_text(ids::del_stat::kType, type_);
    set_item_text(ids::del_stat::kFile, path_);
    set_item_text(ids::del_stat::kSize, std::to_string(stat_file_kilobytes(file_.size())));
    set_progress_range(ids::del_stat::kProgress, 0, 100);
    set_progress_pos(ids::del_stat::kProgress, 0);
    return true;
}

void W3UtilDelStat::on_delete() {
    enable_item(ids::del_stat::kDelete, false);
    enable_item(ids::del_stat::kCancel, false);
    set_item_text(ids::del_stat::kStatus, "Deleting Data");
    busy_ = true;
    StatDeleteResult result;
    // The dialog keeps painting its progress while the file is rewritten.
    ui::run_on_worker([&] {
        result =
            delete_stat_type(g_typedb.loaded, file_, path_, type_.c_str(), [this](int percent) {
                ui::post_to_gui(
                    [this, percent] { set_progress_pos(ids::del_stat::kProgress, percent); });
            });
    });
    busy_ = false;
    deleted_ = result.ok;
    end_dialog(ui::IDOK);
}

void W3UtilDelStat::on_cancel() {
    if (busy_) return;
    end_dialog(ui::IDCANCEL);
}

// --- smoothing -------------------------------------------------------------------------

W3UtilSmooth::W3UtilSmooth() : AnswerDialog(dialog_resource(ids::smooth::kDialog), 0) {
    on(ids::smooth::kWith, ui::Notify::Clicked, [this] { on_cancel(); });
    answer_on(ids::smooth::kWithout, 1);
}

// --- the convert formats ---------------------------------------------------------------

UtilLineRow::UtilLineRow() : AnswerDialog(dialog_resource(ids::line_row::kDialog), 0) {
    answer_on(ids::line_row::kLine, 0);
    answer_on(ids::line_row::kRow, 1);
    answer_on(ids::line_row::kExit, 2);
}

UtilLineDelim::UtilLineDelim(bool rows)
    : AnswerDialog(dialog_resource(ids::line_delim::kDialog), 0), rows_(rows) {
    answer_on(ids::line_delim::kAccept, 0);
    answer_on(ids::line_delim::kExit, 1);
    on(ids::line_delim::kComma, ui::Notify::Clicked, [this] { delimiter_ = 0; });
    on(ids::line_delim::kSemicolon, ui::Notify::Clicked, [this] { delimiter_ = 1; });
    on(ids::line_delim::kStandard, ui::Notify::Clicked, [this] { line_length_ = 0; });
    on(ids::line_delim::kLimited, ui::Notify::Clicked, [this] { line_length_ = 1; });
}

bool UtilLineDelim::on_init() {
    check_radio(ids::line_delim::kComma, ids::line_delim::kSemicolon,
                delimiter_ == 1 ? ids::line_delim::kSemicolon : ids::line_delim::kComma);
    check_radio(ids::line_delim::kStandard, ids::line_delim::kLimited,
                line_length_ == 1 ? ids::line_delim::kLimited : ids::line_delim::kStandard);
    if (rows_) {
        enable_item(ids::line_delim::kStandard, false);
        enable_item(ids::line_delim::kLimited, false);
    }
    return true;
}
