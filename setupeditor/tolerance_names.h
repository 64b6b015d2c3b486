#pragma once
// The tolerance-curve library: the names under which pairs of tolerance
// curves are kept in V7CURVE ("au" upper, "al" lower, then the name), and the
// rules of the load and save dialogs that pick one.

#include <string>
#include <string_view>
#include <vector>

#include "resources/setup_store_ids.h"
#include "setupeditor/controls.h"

namespace dbase {
class Table;
}

int tolerance_load_resource();
int tolerance_save_resource();

// The names of the "au" records in key order, 12 characters each with
// their blanks; empty when the table is not open or empty.
std::vector<std::string> stored_tolerance_names(dbase::Table* curve_table);
// Fills a list with the stored names.
void list_tolerance_names(DialogControls& c, int list_id);

// Load: the selected name when it has exactly 12 characters, else "".
std::string chosen_tolerance_name(const DialogControls& c);
// Save: letters and digits only, at most 12.
std::string filtered_tolerance_name(std::string_view text);
// Save: the edit's name padded to 12 ("" when empty). A name already in
// the list is asked about first; "" when the engineer keeps it.
std::string tolerance_name_to_save(const DialogControls& c);
