#pragma once
// Z950-DEF.CFG: the last type of test systems 0, 1 and 2, one name a line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The file's text for the names held in g_typedb.loaded.type_name, each
// filled with blanks to 12 characters as the type choice leaves it. A system
// that holds no type, or one that `stored` says is not stored (a new type
// whose save was refused or never made), keeps the default it had.
std::string format_default_types(const std::function<bool(std::string_view name)>& stored = {});
// Whether the file's text names the same type for each system as `text`
// does, and is whole: then it need not be written again.
bool same_default_types(std::string_view file, std::string_view text);
// Fills g_typedb.default_type_name from the file's text: line n names system n, cut
// to 12 characters, without trailing blanks; missing lines leave a system
// empty, and so does a line with bytes that are no text (storage damage).
// What was found damaged, one line each: none for a whole file.
std::vector<std::string> parse_default_types(std::string_view text);
