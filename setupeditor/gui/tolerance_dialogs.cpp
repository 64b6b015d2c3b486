/*
 * Lets the engineer pick or type the name of a tolerance curve and leaves it in tolerance_name;
 * loading and saving the curve are not done here. Both dialogs clear the name when they open and
 * again on cancel, so an empty name tells the caller to do nothing.
 */
#include "setupeditor/gui/tolerance_dialogs.h"

#include "setupeditor/gui/dialog_view.h"
#include "setupeditor/tolerance_names.h"

namespace {
using namespace ids::tolerance_load;
using namespace ids::tolerance_save;
}  // namespace

ToleranceCurve::ToleranceCurve(int resource_id, ui::Window* owner)
    : ui::Dialog(resource_id, owner) {}

bool ToleranceCurve::on_init() {
    tolerance_name.clear();
    DialogView view(*this);
    list_tolerance_names(view, kLoadList);
    return true;
}

void ToleranceCurve::on_ok() {
    DialogView view(*this);
    tolerance_name = chosen_tolerance_name(view);
    end_dialog(ui::IDOK);
}

void ToleranceCurve::on_cancel() {
    tolerance_name.clear();
    end_dialog(ui::IDCANCEL);
}

TolCurSave::TolCurSave(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    on(kSaveName, ui::Notify::Changed, [this] { OnNameUpdate(); });
    on(kSaveList, ui::Notify::DoubleClick, [this] { OnNameDblClk(); });
}

bool TolCurSave::on_init() {
    tolerance_name.clear();
    limit_text(kSaveName, 12);
    DialogView view(*this);
    list_tolerance_names(view, kSaveList);
    return true;
}

// Setting the text raises Changed again and re-enters this method. Writing only when the filter
// altered something lets that nested call stop.
void TolCurSave::OnNameUpdate() {
    const std::string text = item_text(kSaveName);
    const std::string name = filtered_tolerance_name(text);
    if (name != text) set_item_text(kSaveName, name);
}

void TolCurSave::OnNameDblClk() {
    const int row = cur_sel(kSaveList);
    std::string name = row < 0 ? std::string() : item_string(kSaveList, row);
    // Only rows of exactly 12 characters, the limit of the name edit, are taken over. A row of 8,
    // or no selection, empties the edit instead.
    if (name.size() != 12) name.clear();
    set_item_text(kSaveName, filtered_tolerance_name(name));
}

void TolCurSave::on_ok() {
    DialogView view(*this);
    tolerance_name = tolerance_name_to_save(view);
    end_dialog(ui::IDOK);
}

void TolCurSave::on_cancel() {
    tolerance_name.clear();
    end_dialog(ui::IDCANCEL);
}
