#pragma once
// Where the help file of a test type is looked for.

#include <string>
#include <string_view>

// The Windows-style path of a type's HELP_FILE: itself when it names a drive
// ("C:..."), else the current directory, a backslash and the name. Empty when
// the name could reach outside the drive folders or the current directory is
// unknown.
std::string help_file_path(std::string_view help_file, std::string_view current_dir);
