#pragma once
// The one rule every folder text of the program follows, wherever it comes
// from (the settings, a type's folders, a type brought from elsewhere, the
// folder boxes, the file dialogs): a drive letter and a colon, alone ("c:")
// or followed by a separator and the names below the drive's root, on a
// drive the station has. A slash separates as a backslash does. Any other
// text is refused where it is given, never read as another folder.

#include <string>
#include <string_view>

namespace sys {

enum class FolderKind {
    empty,     // no text
    drive,     // a folder on a drive the station has
    no_drive,  // no drive ("ESCF\"), or none from the drive's root ("C:ESCF\")
    host,      // a root without a drive ("/srv/x/", "\V7\")
    network,   // "\\server\share\"
    outside,   // ".." leads outside the drive folders
    unmapped,  // a drive the station has no folder for
};
// What a folder (or a file's path) names by the rule.
FolderKind classify_folder(std::string_view folder);
inline bool is_drive_folder(std::string_view folder) {
    return classify_folder(folder) == FolderKind::drive;
}
// Why a folder of any other kind than `drive` is refused, in words that
// follow its name in a box ("names no drive"); empty for a drive folder.
std::string folder_refusal(std::string_view folder);
// The same for a folder already known to be of `kind`.
std::string folder_refusal(FolderKind kind, std::string_view folder);

// Whether a file or folder name may hold the character: none holds a
// control character or one of < > : " | ? *, and a separator ends a name.
bool name_may_hold(char c);

// Whether a folder or file path stays inside the drive folders, as every
// path of the program must: no ".." among its parts and no root of the
// system (a slash without a drive).
bool stays_inside_drive_folders(std::string_view path);

}  // namespace sys
