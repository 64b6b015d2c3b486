#pragma once
// Files named within a folder, and the creation of missing folders. The
// folder is always passed in (callers pass g_app.home_path); the current
// directory neither decides where a file lies nor changes.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/folder_rule.h"

// folder + "\" + name; nullptr when it cannot be opened. A name must be a
// file name: "." and "..", and a name holding '\', '/' or ':', are refused,
// and so is a joined path longer than 303 characters.
std::FILE* open_file_in_dir(std::string_view name, const char* mode, std::string_view folder);
// 0 when removed, non-zero otherwise.
int remove_file_in_dir(std::string_view name, std::string_view folder);

// Why no new file can be made in `folder` (which ends in '\'): the system's
// reason, as "No such file or directory"; empty when one can. It makes and
// removes a file of this name there, which a stop in between leaves.
inline constexpr char kCreateProbeName[] = "Z950$NEW.$$$";
std::string cannot_create_in(std::string_view folder);
// Why the missing folder `folder` cannot be made where it would go: what the
// nearest folder above it that exists says (it takes no file, its disk has
// no room), or that no such folder exists; empty when it can be made.
std::string cannot_make_folder(std::string_view folder);

// Makes sure a folder exists, asking "Create Path" before creating it (a
// slash in `path` is shown and taken as a backslash). 1 when the user
// declined; 0 otherwise (exists, a bare drive, or created - also when the
// creation failed, which "Can not Create Path: %s" reports).
int create_missing_path(std::string_view path);

// How a box or the change log names a file (or folder): one on a drive by
// the program's path ("C:\V7\REF\V7SETUP.DBF"), else one in the program
// folder `home` by its path there ("LOG\V7_LOG.TXT"), else by the system's
// path.
std::string station_file_name(std::string_view home, std::string_view path);

// The folder rule itself (what a folder text names, why one is refused)
// lives in platform/sys/folder_rule.h, where the file dialogs take it too;
// here the station's uses of it.

// A folder the start-up may mend and clear files in: one the rule takes, or
// none given (the program folder). Nothing for any other, which may name a
// place that is none of the program's to touch.
std::optional<std::string> folder_to_mend(std::string_view folder);
// Whether the last character typed into a folder box may stay: the folder
// boxes of the Global Menu and the setup editor take what a folder name may
// hold, a drive's colon as the second character and its backslash as the
// third, no leading blank and no two blanks in a row; the rule judges the
// whole folder when the box is left.
bool folder_typing_accepted(std::string_view text);
// Why a folder a type brings from elsewhere (a type text, a media set) is
// refused, as sys::folder_refusal says it: a drive this station does not
// have is no fault of the type, which keeps it as written for Run to name.
std::string carried_folder_refusal(std::string_view folder);
// Where a folder of the drive form is written the program's way: every slash
// a backslash, and a trailing backslash after a folder below the drive.
std::string drive_folder_text(std::string_view folder);

// A configured folder in its stored form: a trailing backslash added to a
// text of three characters or more that ends in none of ':', '\' and '/'
// (a slash separates as a backslash does).
std::string completed_config_path(std::string_view path);
// Brings a configured folder (a text buffer of `capacity` bytes) into the
// stored form with a trailing backslash and makes sure it exists; the result
// of create_missing_path, or 0 for an empty path.
int ensure_config_path(char* path, std::size_t capacity);
