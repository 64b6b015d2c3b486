/*
 * Asks for a type name and a choice per curve kind, then saves the loaded type with them. Each
 * edit or click updates choices_ at once, so Ok passes it on without reading the controls again,
 * and the opener can still read it after the dialog has closed.
 */
#include "utility/gui/save_type_dialog.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

using namespace ids::save_type;

// The boxes of kinds 0 to 8 (Ch A, B, C, D, Current, Phase, Thd, Bl, R-23).
constexpr int kSelectBox[AI_KINDS] = {kSaveA,     kSaveB,   kSaveC,  kSaveD,  kSaveCurrent,
                                      kSavePhase, kSaveThd, kSaveBl, kSaveR23};
constexpr int kResetBox[AI_KINDS] = {kResetA,     kResetB,   kResetC,  kResetD,  kResetCurrent,
                                     kResetPhase, kResetThd, kResetBl, kResetR23};

}  // namespace

UtilSaveAi::UtilSaveAi() : ui::Dialog(dialog_resource(kDialog)) {
    on(kName, ui::Notify::Changed, [this] { name_changed(); });
    for (int k = 0; k < AI_KINDS; ++k) {
        on(kSelectBox[k], ui::Notify::Clicked, [this, k] { select_clicked(k); });
        on(kResetBox[k], ui::Notify::Clicked, [this, k] { reset_clicked(k); });
    }
    on(kOk, ui::Notify::Clicked, [this] { ok_clicked(); });
}

bool UtilSaveAi::on_init() {
    limit_text(kName, NAME_SIZE - 1);
    // The name is read up to NAME_SIZE - 1 bytes, so a field that lacks its terminator stays in
    // bounds.
    const std::string name = shown_type_name(
        {g_typedb.loaded.type_name[0], strnlen(g_typedb.loaded.type_name[0], NAME_SIZE - 1)});
    set_item_text(kName, name);
    fit_edit(kName, name);
    for (int k = 0; k < AI_KINDS; ++k) {
        // The choices are set together with the boxes, so they are complete even if Ok comes
        // before any click.
        choices_.select[k] = false;
        choices_.reset[k] = true;
        check(kSelectBox[k], false);
        check(kResetBox[k], true);
        // Seeding needs the kind's average from the statistics; a reset only
        // needs the kind in the type.
        enable_item(kSelectBox[k], save_kind_offered(g_typedb.loaded, k));
        enable_item(kResetBox[k], save_kind_in_type(g_typedb.loaded, k));
    }
    return true;
}

void UtilSaveAi::name_changed() {
    std::string text = item_text(kName);
    const auto line_end = text.find_first_of("\r\n");
    if (line_end != std::string::npos) text.resize(line_end);
    if (!text.empty() && !save_name_char_allowed(static_cast<unsigned char>(text.back()))) {
        // Setting the shorter text runs this rule again on it.
        text.pop_back();
        set_item_text(kName, text);
        return;
    }
    if (text.size() > static_cast<std::size_t>(NAME_SIZE - 1)) text.resize(NAME_SIZE - 1);
    choices_.name = text;
}

void UtilSaveAi::select_clicked(int k) {
    const bool on = is_checked(kSelectBox[k]);
    choices_.select[k] = on;
    // A seeded kind is reset first.
    choices_.reset[k] = true;
    check(kResetBox[k], true);
    // While a kind is seeded its reset box is locked in the checked state. Clearing the selection
    // unlocks it, but only for a kind the type has.
    enable_item(kResetBox[k], !on && save_kind_in_type(g_typedb.loaded, k));
}

void UtilSaveAi::reset_clicked(int k) {
    choices_.reset[k] = is_checked(kResetBox[k]);
}

// Any result other than Saved leaves the dialog open with its entries, so the user can change them
// and press Ok again.
void UtilSaveAi::ok_clicked() {
    if (save_utility_type(g_typedb.loaded, choices_) == SaveTypeResult::Saved) end_dialog(ui::IDOK);
}
