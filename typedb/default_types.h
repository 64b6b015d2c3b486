#pragma once
// Z950-DEF.CFG: the last type of test systems 0, 1 and 2, one name a line.

#include <string>
#include <string_view>
#include <vector>

// The file's text for the names held in g_typedb.loaded.type_name (trailing blanks kept).
std::string format_default_types();
// Fills g_typedb.default_type_name from the file's text: line n names system n, cut
// to 12 characters, without trailing blanks; missing lines leave a system
// empty, and so does a line with bytes that are no text (storage damage).
// What was found damaged, one line each: none for a whole file.
std::vector<std::string> parse_default_types(std::string_view text);
