#pragma once
// Text handling of stored fields.

#include <string>
#include <string_view>

#include "settings/config_text.h"

using settings::copy_text;

// A stored HELP_FILE: blanks after the last '.' end the name; a name without
// '.' ends at its first blank.
std::string trim_help_file(std::string_view stored);

// A stored DAT_PATH or STAT_PATH: two blanks in a row, a grave accent, or a
// blank in the field's last position end the path; a single blank inside it
// stays.
std::string clean_stored_path(std::string_view stored);

// A type name as every table keys it: cut or filled with blanks to 12.
std::string padded_type_name(std::string_view name);
// A stored type name as a box, a caption or a file name shows it: the key's
// filling blanks dropped ("SPK1        " is "SPK1").
std::string shown_type_name(std::string_view name);
