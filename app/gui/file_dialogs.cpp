/*
 * Runs the folder browser and, for a caller that passes a buffer, cuts the chosen path down to the
 * folder's own name.
 */
#include "app/gui/file_dialogs.h"

#include <cstring>

std::optional<std::string> browse_for_folder(ui::Window* owner, char* display_name,
                                             const std::string& start) {
    auto path = ui::browse_folder(owner, "Choose a Folder", start, &g_app.last_file_folder);
    if (!path) return std::nullopt;
    if (display_name) {
        // "C:\Data\" first loses its trailing separator and then gives "Data"; a bare "/" stays
        // whole.
        std::string name = *path;
        while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
        std::size_t cut = name.find_last_of("\\/");
        if (cut != std::string::npos && cut + 1 < name.size()) name = name.substr(cut + 1);
        std::strncpy(display_name, name.c_str(), 259);
        display_name[259] = '\0';
    }
    return path;
}
