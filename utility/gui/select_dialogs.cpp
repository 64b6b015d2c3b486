#include "utility/gui/select_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "platform/ui/worker.h"
#include "typedb/globals.h"
#include "utility/delete_type.h"
#include "utility/select_rules.h"
#include "utility/utility_state.h"

namespace {

int resource(const int (&ids)[3]) {
    return dialog_resource(ids[0], ids[1], ids[2]);
}

std::string type_label() {
    return std::string(g_type_name[0], strnlen(g_type_name[0], NAME_SIZE));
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
    : ui::Dialog(resource(all_button ? IDD_UTIL_LIST1 : IDD_UTIL_LIST)),
      all_button_(all_button),
      count_(count),
      list_(all_button ? 1222 : 1219) {
    on(list_, ui::Notify::SelChange, [this] { take_selection(); });
    on(list_, ui::Notify::ItemClick, [this] { take_selection(); });
    on(list_, ui::Notify::KillFocus, [this] { take_selection(); });
    if (all_button_) {
        on(1220, ui::Notify::Clicked, [this] { close_with(1, ui::IDOK); });
        on(1221, ui::Notify::Clicked, [this] { close_with(3, ui::IDOK); });
        on(1223, ui::Notify::Clicked, [this] { close_with(2, ui::IDCANCEL); });
    } else {
        on(1217, ui::Notify::Clicked, [this] { close_with(1, ui::IDOK); });
        on(1218, ui::Notify::Clicked, [this] { close_with(2, ui::IDCANCEL); });
    }
}

bool W3UtilList::on_init() {
    set_text("List Data File");
    result_ = 0;
    name_.clear();
    const auto& names = g_utility.stat_type_list;
    for (int i = 0; i < count_ && i < static_cast<int>(names.size()); ++i)
        add_string(list_, names[static_cast<std::size_t>(i)]);
    if (!all_button_) enable_item(1217, false);
    return true;
}

void W3UtilList::take_selection() {
    const int sel = cur_sel(list_);
    if (sel < 0) return;
    name_ = item_string(list_, sel);
    if (!all_button_) enable_item(1217, true);
}

void W3UtilList::close_with(int result, int how) {
    if (how == ui::IDOK) take_selection();
    result_ = result;
    end_dialog(how);
}

void W3UtilList::on_cancel() {
    result_ = 0;
    end_dialog(ui::IDCANCEL);
}

// --- the processing menu ----------------------------------------------------------

W3HowToProcess::W3HowToProcess() : ui::Dialog(resource(IDD_HOW_TO_PROCESS)) {
    static const int kButtons[][2] = {{1224, 0}, {1225, 1}, {1226, 2}, {1227, 5}, {1228, 3}};
    for (const auto& b : kButtons) {
        const int job = b[1];
        on(b[0], ui::Notify::Clicked, [this, job] {
            result_ = job;
            end_dialog(ui::IDOK);
        });
    }
    on(1229, ui::Notify::Clicked, [this] { on_cancel(); });
}

void W3HowToProcess::on_cancel() {
    result_ = 4;
    end_dialog(ui::IDCANCEL);
}

// --- the number range -------------------------------------------------------------

UtilAskNumber::UtilAskNumber(int mode) : ui::Dialog(resource(IDD_ASK_NUMBER)), mode_(mode) {
    for (int id : {1440, 1441, 1442}) {
        keep_digits(*this, id);
        on(id, ui::Notify::KillFocus, [this] { store_fields(); });
    }
    on(1444, ui::Notify::Clicked, [this] {
        set_full_number_range();
        set_item_text(1440, kFullNumberStart);
        set_item_text(1441, kFullNumberEnd);
        set_item_text(1442, "512000");
    });
    on(1443, ui::Notify::Clicked, [this] {
        store_fields();
        result_ = 0;
        end_dialog(ui::IDOK);
    });
    on(1445, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool UtilAskNumber::on_init() {
    if (mode_ == kDeleteSelection) {
        set_text("Delete Data - Number Field Select");
        set_item_text(1437, "Start Number to Delete");
        set_item_text(1438, "End Number to Delete");
    }
    set_item_text(1439, type_label());
    limit_text(1440, 16);
    limit_text(1441, 16);
    limit_text(1442, 6);
    set_item_text(1440, kFullNumberStart);
    set_item_text(1441, kFullNumberEnd);
    set_item_text(1442, "512000");
    set_full_number_range();
    return true;
}

void UtilAskNumber::store_fields() {
    store_text(g_utility.select_number[0], sizeof g_utility.select_number[0],
               right_aligned_digits(item_text(1440), 16));
    store_text(g_utility.select_number[1], sizeof g_utility.select_number[1],
               right_aligned_digits(item_text(1441), 16));
    g_utility.select_number_count = select_count_value(item_text(1442));
}

void UtilAskNumber::on_cancel() {
    store_fields();
    result_ = 1;
    end_dialog(ui::IDCANCEL);
}

// --- number field or all records -----------------------------------------------------

UtilAskNumberField::UtilAskNumberField() : ui::Dialog(resource(IDD_ASK_NUMBER_FIELD)) {
    on(1435, ui::Notify::Clicked, [this] {
        result_ = 1;
        end_dialog(ui::IDOK);
    });
    on(1436, ui::Notify::Clicked, [this] {
        result_ = 0;
        end_dialog(ui::IDOK);
    });
}

void UtilAskNumberField::on_cancel() {
    result_ = 0;
    end_dialog(ui::IDCANCEL);
}

// --- the date range -----------------------------------------------------------------

W3ListDate::W3ListDate(int mode) : ui::Dialog(resource(IDD_LIST_DATE)), mode_(mode) {
    for (int id : {1233, 1234, 1237}) {
        keep_digits(*this, id);
        on(id, ui::Notify::KillFocus, [this] { store_fields(); });
    }
    on(1422, ui::Notify::Clicked, [this] {
        set_full_date_range();
        set_item_text(1233, kFullDateStart);
        set_item_text(1234, kFullDateEnd);
        set_item_text(1237, "512000");
    });
    on(1235, ui::Notify::Clicked, [this] {
        store_fields();
        result_ = 1;
        end_dialog(ui::IDOK);
    });
    on(1236, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3ListDate::on_init() {
    if (mode_ == kDeleteSelection) {
        set_text("Delete Data - Date Field");
        set_item_text(1420, "Start Date to Delete");
        set_item_text(1421, "End Date to Delete");
    }
    set_item_text(1230, type_label());
    limit_text(1233, 10);
    limit_text(1234, 10);
    limit_text(1237, 6);
    set_item_text(1233, kFullDateStart);
    set_item_text(1234, kFullDateEnd);
    set_item_text(1237, "512000");
    set_full_date_range();
    return true;
}

void W3ListDate::store_fields() {
    store_text(g_utility.select_date[0], sizeof g_utility.select_date[0],
               right_aligned_digits(item_text(1233), 10));
    store_text(g_utility.select_date[1], sizeof g_utility.select_date[1],
               right_aligned_digits(item_text(1234), 10));
    g_utility.select_date_count = select_count_value(item_text(1237));
}

void W3ListDate::on_cancel() {
    store_fields();
    result_ = 0;
    end_dialog(ui::IDCANCEL);
}

// --- overwrite or append ------------------------------------------------------------

W3UtilOverWrite::W3UtilOverWrite(std::string path)
    : ui::Dialog(resource(IDD_OVERWRITE)), path_(std::move(path)) {
    on(1239, ui::Notify::Clicked, [this] {
        result_ = 0;
        end_dialog(ui::IDOK);
    });
    on(1240, ui::Notify::Clicked, [this] {
        result_ = 1;
        end_dialog(ui::IDOK);
    });
    on(1241, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilOverWrite::on_init() {
    result_ = 2;
    set_item_text(1238, path_);
    return true;
}

void W3UtilOverWrite::on_cancel() {
    result_ = 2;
    end_dialog(ui::IDCANCEL);
}

// --- the delete of a type -------------------------------------------------------------

W3UtilDelStat::W3UtilDelStat(StatInput& file, std::string path, std::string type12)
    : ui::Dialog(resource(IDD_DEL_STAT)), file_(file), path_(std::move(path)), type_(type12) {
    on(1271, ui::Notify::Clicked, [this] { on_delete(); });
    on(1272, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilDelStat::on_init() {
    set_item_text(1274, type_);
    set_item_text(1273, path_);
    set_item_text(1270, std::to_string(stat_file_kilobytes(file_.size())));
    set_progress_range(1269, 0, 100);
    set_progress_pos(1269, 0);
    return true;
}

void W3UtilDelStat::on_delete() {
    enable_item(1271, false);
    enable_item(1272, false);
    set_item_text(1275, "Deleting Data");
    busy_ = true;
    StatDeleteResult result;
    // The dialog keeps painting its progress while the file is rewritten.
    ui::run_on_worker([&] {
        result = delete_stat_type(file_, path_, type_.c_str(), [this](int percent) {
            ui::post_to_gui([this, percent] { set_progress_pos(1269, percent); });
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

W3UtilSmooth::W3UtilSmooth() : ui::Dialog(resource(IDD_SMOOTH)) {
    on(1247, ui::Notify::Clicked, [this] { on_cancel(); });
    on(1248, ui::Notify::Clicked, [this] {
        result_ = 1;
        end_dialog(ui::IDOK);
    });
}

void W3UtilSmooth::on_cancel() {
    result_ = 0;
    end_dialog(ui::IDCANCEL);
}

// --- the convert formats ---------------------------------------------------------------

UtilLineRow::UtilLineRow() : ui::Dialog(resource(IDD_LINE_ROW)) {
    static const int kButtons[][2] = {{1308, 0}, {1307, 1}, {1306, 2}};
    for (const auto& b : kButtons) {
        const int code = b[1];
        on(b[0], ui::Notify::Clicked, [this, code] {
            result_ = code;
            end_dialog(ui::IDOK);
        });
    }
}

UtilLineDelim::UtilLineDelim(bool rows) : ui::Dialog(resource(IDD_LINE_DELIM)), rows_(rows) {
    on(1310, ui::Notify::Clicked, [this] {
        result_ = 0;
        end_dialog(ui::IDOK);
    });
    on(1309, ui::Notify::Clicked, [this] {
        result_ = 1;
        end_dialog(ui::IDOK);
    });
    on(1312, ui::Notify::Clicked, [this] { delimiter_ = 0; });
    on(1313, ui::Notify::Clicked, [this] { delimiter_ = 1; });
    on(1316, ui::Notify::Clicked, [this] { line_length_ = 0; });
    on(1317, ui::Notify::Clicked, [this] { line_length_ = 1; });
}

bool UtilLineDelim::on_init() {
    check_radio(1312, 1313, delimiter_ == 1 ? 1313 : 1312);
    check_radio(1316, 1317, line_length_ == 1 ? 1317 : 1316);
    if (rows_) {
        enable_item(1316, false);
        enable_item(1317, false);
    }
    return true;
}
