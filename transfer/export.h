#pragma once
// Export of stored types to the type text file and its adaptive companion.

#include <functional>
#include <string>
#include <string_view>

struct LoadedType;

// The companion path of an export path: its last two characters replaced by
// "ai" in the case of the letters they replace ("V7export.txt" gives
// "V7export.tai", "LINE.TXT" "LINE.TAI"); a name without an extension gets
// ".tai" added instead of losing two of its characters.
std::string export_companion_path(std::string_view export_path);

// Loads a stored type into system 0 for its export: 7 when V7SETUP does not
// hold it ("Type not found" shown), 1 when its reader refuses it or its sweep
// cannot be planned (said), else 0 (failed curve reads are shown and the
// export goes on).
int load_type_for_export(LoadedType& loaded, const char* type_name);

// Exports one stored type (blank padded or not) to the path and its
// companion. False when the type is not stored, the import of its text would
// refuse it, or a file cannot be written (the error box shown).
bool export_one_type_text(LoadedType& loaded, const char* type_name, const std::string& export_path,
                          int delimiter_choice, int line_length_choice);

// Exports every V7SETUP record, in the table's order, to the path and its
// companion; a type its reader refuses, whose sweep cannot be planned or that
// the import of its text would refuse is left out after the box that says
// why.
// False when a file cannot be written (the export stops there).
// `progress` is shown each type's progress text.
bool export_all_types_text(LoadedType& loaded, const std::string& export_path,
                           const std::string& companion_path, int delimiter_choice,
                           int line_length_choice,
                           const std::function<void(const std::string&)>& progress = {});
