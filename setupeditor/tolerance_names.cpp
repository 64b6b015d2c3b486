/*
 * Lists the tolerance curve names held in the curve table and turns a picked or typed name into
 * one fit for loading or saving. Names travel padded to 12 characters, so rows and names can be
 * compared whole. The save dialog needs its list filled first, because the overwrite question
 * looks at the rows on screen and not at the table.
 */
#include "setupeditor/tolerance_names.h"
#include "app/dialog_resource.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/boxes.h"
#include "platform/dbase/dbase.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

constexpr std::size_t kNameLength = 12;

}  // namespace

int tolerance_load_resource() {
    return dialog_resource(ids::tolerance_load::kDialog);
}
int tolerance_save_resource() {
    return dialog_resource(ids::tolerance_save::kDialog);
}

std::vector<std::string> stored_tolerance_names(dbase::Table* table) {
    std::vector<std::string> names;
    if (!table || table->record_count() == 0) return names;
    dbase::Field* key = table->field("TYPE");
    if (!key) return names;
    for (dbase::Code c = table->top(); !dbase::failed(c) && !table->eof(); c = table->skip()) {
        const std::string text = key->text();
        // Each pair has two records; matching only the upper one lists its name once.
        if (text.size() >= 2 && text[0] == 'a' && text[1] == 'u')
            names.push_back(text.substr(2, kNameLength));
    }
    return names;
}

void list_tolerance_names(DialogControls& c, int list_id) {
    c.clear_rows(list_id);
    for (const std::string& name : stored_tolerance_names(g_typedb.tables.curve.table))
        c.add_row(list_id, name);
}

std::string chosen_tolerance_name(const DialogControls& c) {
    const int row = c.selection(ids::tolerance_load::kLoadList);
    if (row < 0) return {};
    std::string name = c.row_text(ids::tolerance_load::kLoadList, row);
    return name.size() == kNameLength ? name : std::string();
}

std::string filtered_tolerance_name(std::string_view text) {
    std::string name;
    // The cut to 12 comes before the filter, so "AB-CDEFGHIJKLM" gives the 11 letters ABCDEFGHIJK.
    for (char ch : text.substr(0, kNameLength)) {
        const auto u = static_cast<unsigned char>(ch);
        // The cast keeps isalnum defined for negative characters, and the 0x80 limit keeps out
        // letters of the locale.
        if (u < 0x80 && std::isalnum(u)) name += ch;
    }
    return name;
}

std::string tolerance_name_to_save(const DialogControls& c) {
    std::string name = c.text(ids::tolerance_save::kSaveName).substr(0, kNameLength);
    if (name.empty()) return {};
    // Padding must precede the comparison, since the rows carry their blanks.
    name.resize(kNameLength, ' ');
    for (int row = 0; row < c.row_count(ids::tolerance_save::kSaveList); ++row) {
        if (c.row_text(ids::tolerance_save::kSaveList, row) != name) continue;
        if (ask_yes_no("Tolerance Curve " + shown_type_name(name) +
                           " is already stored.\nDo you want to overwrite it ?",
                       "Save / List Tolerance Curve") != 0)
            return {};
        break;
    }
    return name;
}
