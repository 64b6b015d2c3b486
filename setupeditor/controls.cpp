/*
 * Implements the plain-value model of the controls, keeping each selection either at -1 or on an
 * existing row while rows come and go.
 */
#include "setupeditor/controls.h"

const ControlModel::Control& ControlModel::get(int id) const {
    // Reading an unknown id returns this shared default and adds no entry to the map, unlike at().
    static const Control untouched;
    auto it = controls_.find(id);
    return it == controls_.end() ? untouched : it->second;
}

void ControlModel::clear_rows(int id) {
    at(id).rows.clear();
    at(id).selection = -1;
}

void ControlModel::delete_row(int id, int row) {
    Control& c = at(id);
    if (row < 0 || row >= static_cast<int>(c.rows.size())) return;
    c.rows.erase(c.rows.begin() + row);
    if (c.selection == row)
        c.selection = -1;
    else if (c.selection > row)
        --c.selection;
}

void ControlModel::insert_row(int id, int row, std::string_view text) {
    Control& c = at(id);
    if (row < 0 || row > static_cast<int>(c.rows.size())) row = static_cast<int>(c.rows.size());
    c.rows.emplace(c.rows.begin() + row, text);
    // The selection stays with its text: inserting at row 1 with row 1 selected moves it to 2.
    if (c.selection >= row) ++c.selection;
}

std::string ControlModel::row_text(int id, int row) const {
    const Control& c = get(id);
    if (row < 0 || row >= static_cast<int>(c.rows.size())) return {};
    return c.rows[row];
}

void ControlModel::select(int id, int row) {
    Control& c = at(id);
    c.selection = row >= 0 && row < static_cast<int>(c.rows.size()) ? row : -1;
}

std::string ControlModel::selected_text(int id) const {
    return row_text(id, selection(id));
}
