#pragma once
// Files named within a folder, and the creation of missing folders. The
// folder is always passed in (callers pass g_app.home_path); the current
// directory neither decides where a file lies nor changes.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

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

// Whether a folder or file path stays inside the drive folders, as every
// path of the program must: no ".." among its parts and no root of the
// system (a slash without a drive). A slash separates as a backslash does.
bool stays_inside_drive_folders(std::string_view path);

// What a folder text names, by the one rule every folder the program takes
// (settings, a type's folders, the dialogs' folder boxes) follows: a drive
// letter and a colon, alone ("c:") or followed by a backslash and the
// folders below it. A slash separates as a backslash does everywhere.
enum class FolderKind {
    empty,     // no text
    drive,     // a folder on a drive the station has
    no_drive,  // no drive ("ESCF\"), or none from the drive's root ("C:ESCF\")
    host,      // a root without a drive ("/srv/x/", "\V7\")
    network,   // "\\server\share\"
    outside,   // ".." leads outside the drive folders
    unmapped,  // a drive the station has no folder for
};
FolderKind classify_folder(std::string_view folder);
inline bool is_drive_folder(std::string_view folder) {
    return classify_folder(folder) == FolderKind::drive;
}
// How a box says why a folder of any other kind than `drive` is refused, to
// follow the folder's name ("names no drive"); empty for a drive folder.
std::string folder_refusal(std::string_view folder);
// The same for a folder a type brings from elsewhere (a type text, a media
// set): a drive this station does not have is no fault of the type, which
// keeps it as written for Run to name.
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
