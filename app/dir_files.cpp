/*
 * Opens and removes files by plain name within a folder, creates missing folders after asking, and
 * works out how folder texts are stored, shown, typed and refused. Configured folders pass through
 * ensure_config_path, which completes the text in the caller's buffer and hands it to
 * create_missing_path. The checks for new folders and files return a reason as text, with an empty
 * string meaning no objection. No state is kept between calls; what the functions share is the
 * convention that a stored folder ends in a backslash.
 */
#include "app/dir_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

// The joined path fits the program's 304-character buffer.
constexpr std::size_t kMaxJoined = 303;

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

std::optional<std::string> join_in(std::string_view folder, std::string_view sub,
                                   std::string_view name) {
    if (!is_plain_name(name)) return std::nullopt;
    std::string path(folder);
    path += '\\';
    path += sub;
    path += name;
    // The length is tested after joining, so the added separator counts: a folder of 290
    // characters leaves room for a name of 12.
    if (path.size() > kMaxJoined) return std::nullopt;
    return path;
}

}  // namespace

std::FILE* open_file_in_dir(std::string_view name, const char* mode, std::string_view folder) {
    auto path = join_in(folder, "", name);
    return path ? sys::open_file(*path, mode) : nullptr;
}

int remove_file_in_dir(std::string_view name, std::string_view folder) {
    auto path = join_in(folder, "", name);
    return path ? sys::remove_file(*path) : -1;
}

int create_missing_path(std::string_view in) {
    // A slash separates as a backslash does; a leading one is the drive's root.
    std::string path(in);
    std::replace(path.begin(), path.end(), '/', '\\');
    // Dropping the trailing backslash turns "C:\" into "C:", the form the bare drive test below
    // looks for.
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (sys::dir_exists(path)) return 0;
    if (path.size() == 2 && path[1] == ':') return 0;
    int answer = ask_yes_no("\n\nDo you want to Create Path: " + path, "Create Path");
    // An answer of 0 means yes here; any other answer skips the creation and is returned as it is.
    if (answer == 0) {
        std::string built;
        std::string_view rest = path;
        if (path.size() >= 2 && path[1] == ':') {
            // The path is rebuilt from its root one part at a time, because a folder can only be
            // made once the one above it exists. For "C:\V7\REF" this starts with "C:\", and the
            // loop then tries "C:\V7" and "C:\V7\REF".
            built = path.substr(0, 2) + "\\";
            rest.remove_prefix(2);
            if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
        } else if (!rest.empty() && rest.front() == '\\') {
            built = "\\";  // the current drive's root, not the current folder
            rest.remove_prefix(1);
        }
        // This holds the outcome of the latest make_dir call, so a failure higher up is forgotten
        // when a later part can be made.
        bool last_failed = false;
        int err = 0;
        while (!rest.empty()) {
            std::size_t cut = rest.find('\\');
            std::string_view part = rest.substr(0, cut);
            rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
            // Doubled backslashes give empty parts, which are skipped.
            if (part.empty()) continue;
            built += part;
            if (!sys::dir_exists(built)) {
                last_failed = !sys::make_dir(built);
                // errno is saved at once, before the calls for the remaining parts can change it.
                if (last_failed) err = errno;
            }
            built += '\\';
        }
        if (last_failed) show_error("Can not Create Path: " + path + sys::reason_line(err));
    }
    return answer;
}

int ensure_config_path(char* path, std::size_t capacity) {
    if (!path || capacity == 0) return 0;
    std::size_t len = strnlen(path, capacity);
    if (len == capacity) return 0;  // not a terminated text
    const std::string completed = completed_config_path(std::string_view(path, len));
    // The completed text replaces the old one only if it fits with its terminator. With a capacity
    // of 4, "REF" would become four characters plus the terminator, so the buffer keeps "REF"; the
    // folder is still looked for, as create_missing_path needs no trailing backslash.
    if (completed.size() < capacity) {
        std::memcpy(path, completed.c_str(), completed.size() + 1);
        len = completed.size();
    }
    return len ? create_missing_path(path) : 0;
}

namespace {

// The parts of `path` below `folder`, or none when it lies outside.
std::optional<std::vector<std::string>> parts_below(const sys::fs::path& folder,
                                                    const sys::fs::path& path) {
    const sys::fs::path rel = path.lexically_relative(folder);
    // An empty result means the two paths have no common base, and a leading ".." means that the
    // path climbs out of the folder. The folder itself gives ".", which ends as an empty list
    // rather than as none.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    std::vector<std::string> parts;
    for (const auto& part : rel)
        if (part != "." && !part.empty()) parts.push_back(part.string());
    return parts;
}

}  // namespace

std::string station_file_name(std::string_view home, std::string_view path) {
    const sys::fs::path native = sys::fs::absolute(sys::to_native(path)).lexically_normal();
    const std::string on_drive = sys::to_windows(native);
    // The drive form is tried first, so a file on a drive keeps its full path even when it lies in
    // the program folder.
    if (sys::is_drive_folder(on_drive) || home.empty()) return on_drive;
    const auto in_home =
        parts_below(sys::fs::absolute(sys::to_native(home)).lexically_normal(), native);
    if (!in_home || in_home->empty()) return on_drive;
    std::string out;
    for (const std::string& part : *in_home) out += (out.empty() ? "" : "\\") + part;
    return out;
}

std::optional<std::string> folder_to_mend(std::string_view folder) {
    const sys::FolderKind kind = sys::classify_folder(folder);
    if (kind != sys::FolderKind::drive && kind != sys::FolderKind::empty) return std::nullopt;
    return std::string(folder);
}

// Only the last character is judged, which assumes that the ones before it passed the same test as
// they were typed. After "C:" the third character must be a separator.
bool folder_typing_accepted(std::string_view text) {
    const std::size_t n = text.size();
    if (n == 0) return true;
    const char c = text.back();
    const bool separator = c == '\\' || c == '/';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // A drive letter, its colon and its backslash first.
    if (n == 1) return letter || separator || c == '_';
    if (n == 2) return letter || separator || c == '_' || c == ':' || c == ' ';
    if (n == 3 && text[1] == ':') return separator;
    if (c == ' ') return text[n - 2] != ' ';
    // '&' reads back as a blank from the settings file, and a grave accent
    // ends a folder there.
    if (c == '&' || c == '`') return false;
    return separator || sys::name_may_hold(c);
}

std::string carried_folder_refusal(std::string_view folder) {
    const sys::FolderKind kind = sys::classify_folder(folder);
    return kind == sys::FolderKind::empty || kind == sys::FolderKind::unmapped
               ? std::string()
               : sys::folder_refusal(folder);
}

std::string drive_folder_text(std::string_view folder) {
    std::string text(folder);
    std::replace(text.begin(), text.end(), '/', '\\');
    return completed_config_path(text);
}

std::string completed_config_path(std::string_view path) {
    std::string completed(path);
    // "REF" becomes "REF\", while "C:" is too short to be changed and "C:\" already ends as it
    // should.
    if (completed.size() >= 3 && !completed.ends_with(':') && !completed.ends_with('\\') &&
        !completed.ends_with('/'))
        completed += '\\';
    return completed;
}

std::string cannot_make_folder(std::string_view folder) {
    std::string above(folder);
    while (!above.empty() && !sys::dir_exists(above)) {
        if (above.back() == '\\') above.pop_back();
        if (sys::file_exists(above)) return sys::error_text(ENOTDIR);  // a file in the way
        const std::size_t cut = above.find_last_of("\\:");
        // The cut keeps the separator, so "C:\V7\REF" leaves "C:\V7\". The probe below needs that
        // ending, because its name is appended directly.
        above = cut == std::string::npos ? std::string() : above.substr(0, cut + 1);
    }
    if (above.empty()) return sys::error_text(ENOENT);
    if (std::string why = cannot_create_in(above); !why.empty()) return why;
    // When the free space cannot be found out, value_or(1) keeps it from being taken for a full
    // disk.
    if (sys::free_space(above).value_or(1) == 0) return sys::error_text(ENOSPC);
    return {};
}

std::string cannot_create_in(std::string_view folder) {
    // A real file tells what the folder allows, whoever the user is.
    const std::string probe = std::string(folder) + kCreateProbeName;
    // Clearing errno first keeps an older error from being reported as the reason; if the open
    // fails without setting one, EIO stands in.
    errno = 0;
    if (std::FILE* f = sys::open_file(probe, "wb")) {
        std::fclose(f);
        sys::remove_file(probe);
        return {};
    }
    return std::strerror(errno != 0 ? errno : EIO);
}
