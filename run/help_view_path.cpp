/*
 * Turns a type's help file name into a full path, or into an empty string when the name is refused
 * or no directory is known.
 */
#include "run/help_view_path.h"

#include "app/dir_files.h"
#include "typedb/setup_record.h"

std::string help_file_path(std::string_view help_file, std::string_view current_dir) {
    if (help_file.empty() || !sys::stays_inside_drive_folders(help_file)) return {};
    if (help_file.size() >= 2 && help_file[1] == ':') return std::string(help_file);
    if (current_dir.empty()) return {};
    std::string path(current_dir);
    path += '\\';
    path += help_file;
    return path;
}
