/*
 * Builds the small modal dialogs a statistics job asks its questions with, and turns each button
 * into a number the job code reads after the dialog closes. Most set that number through
 * AnswerDialog, which starts out holding the Escape answer, so a dialog closed without a choice
 * still reports one. The number and date ranges share one implementation driven by a constant
 * table, and write straight into the selection in g_utility instead of returning values. The type
 * list and the convert formats keep their choice in members that stay readable after closing. The
 * delete dialog does work itself: it rewrites the statistics file on a worker thread and refuses
 * to close meanwhile.
 */
#include "utility/gui/select_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "platform/ui/worker.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"
#include "utility/delete_type.h"
#include "utility/gui/digit_field.h"
#include "utility/select_rules.h"
#include "utility/utility_state.h"

namespace {

// The length is capped at NAME_SIZE, so a name that fills its array without a terminator is not
// read past the end.
std::string type_label() {
    return shown_type_name(
        {g_typedb.loaded.type_name[0], strnlen(g_typedb.loaded.type_name[0], NAME_SIZE)});
}

// Text longer than the target is cut to size - 1 characters, and the result is terminated either
// way.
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
    // The name is copied on each of these events, so selected_name() does not depend on which of
    // them came last before a button was pressed.
    on(list_, ui::Notify::SelChange, [this] { take_selection(); });
    on(list_, ui::Notify::ItemClick, [this] { take_selection(); });
    on(list_, ui::Notify::KillFocus, [this] { take_selection(); });
    on(list_, ui::Notify::SetFocus, [this] {
        if (!all_button_) enable_item(ids::util_list::kOk, true);
    });
    // The two layouts have different control ids but share the result numbers; 3 exists only in
    // the one with the "all" button.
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
    // Bounded by the scan's count and by the list's real size, so a count larger than the list
    // cannot index past it.
    for (int i = 0; i < count_ && i < static_cast<int>(names.size()); ++i)
        add_string(list_, names[static_cast<std::size_t>(i)]);
    // Ok stays disabled until the list first takes the focus; the SetFocus handler enables it.
    if (!all_button_) enable_item(ids::util_list::kOk, false);
    return true;
}

// With nothing selected the earlier name is kept, so name_ is empty only while no entry has been
// picked.
void W3UtilList::take_selection() {
    const int sel = cur_sel(list_);
    if (sel < 0) return;
    name_ = item_string(list_, sel);
}

// Cancelling does not clear name_: it may still hold a clicked entry, so callers must check the
// answer as well as the name.
void W3UtilList::close_with(int result, int how) {
    if (how == ui::IDOK) take_selection();
    end_with(result, how);
}

// --- the processing menu ----------------------------------------------------------

W3HowToProcess::W3HowToProcess() : AnswerDialog(dialog_resource(ids::how_to_process::kDialog), 4) {
    // The second number is the job that process_stat_type switches on, hence the 5 before the 3.
    // The Escape answer 4 has no case there and does nothing.
    static const int kButtons[][2] = {{ids::how_to_process::kProcess, 0},
                                      {ids::how_to_process::kProcessExtract, 1},
                                      {ids::how_to_process::kProcessExtractDelete, 2},
                                      {ids::how_to_process::kCopyDelete, 5},
                                      {ids::how_to_process::kDelete, 3}};
    for (const auto& b : kButtons) answer_on(b[0], b[1]);
    on(ids::how_to_process::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

// --- the number and date ranges ------------------------------------------------------

struct RangeDialog::Fields {
    struct Ids {
        int type, start_label, start, end_label, end, max_count, ok, all, cancel;
    } id;
    // The number that means Ok differs between the two ranges, so callers cannot test both dialogs
    // alike.
    int ok_answer;
    // Serves both as the typing limit of the from and to boxes and as the width their text is
    // aligned to when stored.
    int digits;
    const char* full_start;
    const char* full_end;
    void (*set_full_range)();
    // The selection's from and to texts, each `size` long, and its count.
    char* from;
    char* to;
    std::size_t size;
    std::int64_t* count;
    // The delete mode's caption and labels.
    const char* caption;
    const char* start_text;
    const char* end_text;
};

namespace {

namespace an = ids::ask_number;
// The pointers lead into the global selection, so what the dialog stores is in effect at once,
// without a copy step by the caller.
constexpr RangeDialog::Fields kNumberRange{
    .id = {an::kType, an::kStartLabel, an::kStart, an::kEndLabel, an::kEnd, an::kMaxCount, an::kOk,
           an::kAll, an::kCancel},
    .ok_answer = 0,
    .digits = 16,
    .full_start = kFullNumberStart,
    .full_end = kFullNumberEnd,
    .set_full_range = set_full_number_range,
    .from = g_utility.select_number[0],
    .to = g_utility.select_number[1],
    .size = sizeof g_utility.select_number[0],
    .count = &g_utility.select_number_count,
    .caption = "Delete Data - Number Field Select",
    .start_text = "Start Number to Delete",
    .end_text = "End Number to Delete",
};

namespace ld = ids::list_date;
// Here Ok is 1 and Cancel 0, the reverse of the number range.
constexpr RangeDialog::Fields kDateRange{
    .id = {ld::kType, ld::kStartLabel, ld::kStart, ld::kEndLabel, ld::kEnd, ld::kMaxCount, ld::kOk,
           ld::kAll, ld::kCancel},
    .ok_answer = 1,
    .digits = 10,
    .full_start = kFullDateStart,
    .full_end = kFullDateEnd,
    .set_full_range = set_full_date_range,
    .from = g_utility.select_date[0],
    .to = g_utility.select_date[1],
    .size = sizeof g_utility.select_date[0],
    .count = &g_utility.select_date_count,
    .caption = "Delete Data - Date Field",
    .start_text = "Start Date to Delete",
    .end_text = "End Date to Delete",
};

}  // namespace

// Only a reference to the table is kept, so it must outlive the dialog; both tables are constants
// with static lifetime.
RangeDialog::RangeDialog(int resource, const Fields& fields, int escape, int mode)
    : AnswerDialog(resource, escape), fields_(fields), mode_(mode) {
    const Fields& f = fields_;
    for (int id : {f.id.start, f.id.end, f.id.max_count}) {
        keep_digits(*this, id);
        on(id, ui::Notify::KillFocus, [this] { store_fields(); });
    }
    // The boxes are refilled along with the selection because Ok reads them again; old text left
    // there would overwrite the full range.
    on(f.id.all, ui::Notify::Clicked, [this] {
        const Fields& f = fields_;
        f.set_full_range();
        set_item_text(f.id.start, f.full_start);
        set_item_text(f.id.end, f.full_end);
        set_item_text(f.id.max_count, "512000");
    });
    // Stores once more, so the last edit counts even if its box has not reported losing the focus.
    on(f.id.ok, ui::Notify::Clicked, [this] {
        store_fields();
        end_with(fields_.ok_answer);
    });
    on(f.id.cancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

// Each opening starts from the full range and a count of 512000; limits from an earlier dialog are
// not carried over.
bool RangeDialog::on_init() {
    const Fields& f = fields_;
    // Only mode 7 changes the captions; other modes, such as the 5 of the copy and delete job,
    // keep the resource's own texts.
    if (mode_ == kDeleteSelection) {
        set_text(f.caption);
        set_item_text(f.id.start_label, f.start_text);
        set_item_text(f.id.end_label, f.end_text);
    }
    set_item_text(f.id.type, type_label());
    limit_text(f.id.start, f.digits);
    limit_text(f.id.end, f.digits);
    // Six digits are just enough for the preset 512000.
    limit_text(f.id.max_count, 6);
    set_item_text(f.id.start, f.full_start);
    set_item_text(f.id.end, f.full_end);
    set_item_text(f.id.max_count, "512000");
    f.set_full_range();
    return true;
}

// All three values are rewritten together, whichever box triggered the call.
void RangeDialog::store_fields() {
    const Fields& f = fields_;
    store_text(f.from, f.size, right_aligned_digits(item_text(f.id.start), f.digits));
    store_text(f.to, f.size, right_aligned_digits(item_text(f.id.end), f.digits));
    *f.count = select_count_value(item_text(f.id.max_count));
}

// Cancel stores the boxes too, so the selection may have changed; a caller must go by the answer,
// not by the ranges.
void RangeDialog::on_cancel() {
    store_fields();
    AnswerDialog::on_cancel();
}

UtilAskNumber::UtilAskNumber(int mode)
    : RangeDialog(dialog_resource(ids::ask_number::kDialog), kNumberRange, 1, mode) {}

W3ListDate::W3ListDate(int mode)
    : RangeDialog(dialog_resource(ids::list_date::kDialog), kDateRange, 0, mode) {}

// --- number field or all records -----------------------------------------------------

UtilAskNumberField::UtilAskNumberField()
    : AnswerDialog(dialog_resource(ids::ask_number_field::kDialog), 0) {
    answer_on(ids::ask_number_field::kNumberOnly, 1);
    // Shares its answer with Escape, so this question cannot stop a job; the date range that
    // follows can.
    answer_on(ids::ask_number_field::kAllFields, 0);
}

// --- overwrite or append ------------------------------------------------------------

W3UtilOverWrite::W3UtilOverWrite(std::string path)
    : AnswerDialog(dialog_resource(ids::overwrite::kDialog), 2), path_(std::move(path)) {
    // The dialog only reports the choice and leaves the file untouched; the caller acts on the
    // answer.
    answer_on(ids::overwrite::kOverwrite, 0);
    answer_on(ids::overwrite::kAppend, 1);
    on(ids::overwrite::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilOverWrite::on_init() {
    set_item_text(ids::overwrite::kFile, path_);
    // A path is one word: the box widens rather than break it.
    fit_text(ids::overwrite::kFile);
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
    fit_text(ids::del_stat::kFile);
    set_item_text(ids::del_stat::kSize, std::to_string(stat_file_kilobytes(file_.size())));
    set_progress_range(ids::del_stat::kProgress, 0, 100);
    set_progress_pos(ids::del_stat::kProgress, 0);
    return true;
}

// Runs the whole delete before returning: both buttons go off first, and busy_ blocks Escape and
// the close box, which disabled buttons would not. The worker writes to the local result by
// reference, so the wait for it must finish before result is read.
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
                // The percentage arrives on the worker thread, so the control is updated through a
                // post to the interface thread.
                ui::post_to_gui(
                    [this, percent] { set_progress_pos(ids::del_stat::kProgress, percent); });
            });
    });
    busy_ = false;
    deleted_ = result.ok;
    // Ends with IDOK even when the delete failed; deleted() tells the two apart.
    end_dialog(ui::IDOK);
}

// Closing during the delete would destroy members the worker is still using, such as file_ and
// path_.
void W3UtilDelStat::on_cancel() {
    if (busy_) return;
    end_dialog(ui::IDCANCEL);
}

// --- smoothing -------------------------------------------------------------------------

W3UtilSmooth::W3UtilSmooth() : AnswerDialog(dialog_resource(ids::smooth::kDialog), 0) {
    // Takes the Escape route, so the answer is 0 although the dialog ends with IDCANCEL; callers
    // read answer(), not the modal result.
    on(ids::smooth::kWith, ui::Notify::Clicked, [this] { on_cancel(); });
    answer_on(ids::smooth::kWithout, 1);
}

// --- the convert formats ---------------------------------------------------------------

UtilLineRow::UtilLineRow() : AnswerDialog(dialog_resource(ids::line_row::kDialog), 0) {
    answer_on(ids::line_row::kLine, 0);
    answer_on(ids::line_row::kRow, 1);
    // Any answer other than 0 or 1 makes run_convert_utility return before a target file is asked
    // for.
    answer_on(ids::line_row::kExit, 2);
}

UtilLineDelim::UtilLineDelim(bool rows)
    : AnswerDialog(dialog_resource(ids::line_delim::kDialog), 0), rows_(rows) {
    answer_on(ids::line_delim::kAccept, 0);
    answer_on(ids::line_delim::kExit, 1);
    // The radio buttons only record the choice; Accept or Exit closes the dialog.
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
    // With both buttons disabled line_length_ keeps its initial 0, so rows are converted with the
    // standard length.
    if (rows_) {
        enable_item(ids::line_delim::kStandard, false);
        enable_item(ids::line_delim::kLimited, false);
    }
    return true;
}
