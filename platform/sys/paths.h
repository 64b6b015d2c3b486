#pragma once
// The one place where the program's Windows-style paths ("C:\V7\REF\V7SETUP.DBF")
// become file-system paths. A drive letter selects a folder (drive C: is the
// station folder's drives/c/ unless the station's "drives.txt" says otherwise),
// backslashes and slashes both separate, and an existing name is found in any
// letter case. Relative names resolve against the program's current directory.

#include <filesystem>
#include <string>
#include <string_view>

namespace sys {

namespace fs = std::filesystem;

// Sets the station folder: the base of the default drive folders and of
// drives.txt. Also makes it the current directory. Called once at start-up
// and by test fixtures.
void set_station_dir(const fs::path& dir);
fs::path station_dir();

// Maps a drive letter to a folder, overriding the default and drives.txt.
void map_drive(char letter, const fs::path& folder);
// The folder a drive letter maps to.
fs::path drive_folder(char letter);
// Whether a drive letter stands for a folder that exists: a drive the
// station does not have is none the program can write on.
bool drive_mapped(char letter);

// The program's current directory as a native absolute path.
fs::path current_dir();
// Sets the current directory; false when the folder does not exist.
bool set_current_dir(std::string_view path);

// Resolves a Windows-style or native path to a native path. Components that
// exist under another letter case are replaced by the existing name; the
// rest are kept as given.
fs::path to_native(std::string_view path);

// The Windows-style form of a native path: "C:\..." when it lies in a drive
// folder (also when reached through a link), otherwise the native path
// unchanged.
std::string to_windows(const fs::path& native);

// Joins a folder and a name with one backslash ("C:\V7" + "A.DBF" and
// "C:\V7\" + "A.DBF" both give "C:\V7\A.DBF").
std::string join(std::string_view folder, std::string_view name);

}  // namespace sys
