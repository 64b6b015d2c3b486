/*
 * Sorts the text of a folder into the kinds of the folder rule and words the refusal for those
 * that are not on a usable drive. classify_folder looks at the form of the text first, then at its
 * parts through stays_inside_drive_folders, and asks about the drive itself last, through
 * drive_mapped. folder_refusal turns the kind into words, so the kind and the text handed to it
 * must belong together.
 */
#include "platform/sys/folder_rule.h"

#include <algorithm>

#include "platform/sys/paths.h"

namespace sys {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool name_may_hold(char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed and count as
    // control characters.
    return static_cast<unsigned char>(c) >= 32 &&
           std::string_view("<>:\"|?*\\/").find(c) == std::string_view::npos;
}

bool stays_inside_drive_folders(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (!drive && path.starts_with('/')) return false;
    std::string parts(path.substr(drive ? 2 : 0));
    std::replace(parts.begin(), parts.end(), '/', '\\');
    // The added separators put each part between two of them, so ".." is found at either end as
    // well ("c:.." is searched as "\..\"), while a name such as "a..b" passes.
    return ("\\" + parts + "\\").find("\\..\\") == std::string::npos;
}

FolderKind classify_folder(std::string_view folder) {
    if (folder.empty()) return FolderKind::empty;
    // Tested before the single separator, or "\\server\share\" would count as host.
    if (folder.size() >= 2 && is_separator(folder[0]) && is_separator(folder[1]))
        return FolderKind::network;
    if (is_separator(folder[0])) return FolderKind::host;
    const bool drive = folder.size() >= 2 && folder[1] == ':' && is_drive_letter(folder[0]);
    if (!drive || (folder.size() > 2 && !is_separator(folder[2]))) return FolderKind::no_drive;
    if (!stays_inside_drive_folders(folder)) return FolderKind::outside;
    return drive_mapped(folder[0]) ? FolderKind::drive : FolderKind::unmapped;
}

std::string folder_refusal(std::string_view folder) {
    return folder_refusal(classify_folder(folder), folder);
}

std::string folder_refusal(FolderKind kind, std::string_view folder) {
    switch (kind) {
        case FolderKind::drive:
            return {};
        case FolderKind::no_drive:
            if (folder.size() > 2 && folder[1] == ':' && is_drive_letter(folder[0]))
                return "does not begin at the root of drive " + std::string(folder.substr(0, 2));
            return "names no drive";
        case FolderKind::empty:
        case FolderKind::host:
            return "names no drive";
        case FolderKind::network:
            return "is a network folder, not one on a drive";
        case FolderKind::outside:
            return "leads outside the drive folders";
        case FolderKind::unmapped:
            return "is on drive " + std::string(folder.substr(0, 2)) + ", which is not mapped";
    }
    return {};
}

}  // namespace sys
