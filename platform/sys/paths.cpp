/*
 * Translates the program's Windows-style paths to native ones and back. One shared PathState,
 * guarded by its mutex, holds the station folder, the current folder and the explicit drive
 * mappings; a drive without a mapping falls back to a folder under the station's "drives".
 * to_native picks a starting folder from that state and then walks the components on the disk,
 * matching names without regard to letter case. to_windows goes the other way, looking for a drive
 * whose folder holds the path.
 */
#include "platform/sys/paths.h"

#include <array>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sys/file_counts.h"
#include "platform/sys/text_lines.h"

namespace sys {
namespace {

struct PathState {
    std::mutex mutex;
    // The station and current folders are empty until they are set or first asked for, and then
    // take the process's working folder.
    fs::path station;
    fs::path current;
    std::array<std::optional<fs::path>, 26> drives;  // explicit mappings
};

PathState& state() {
    static PathState s;
    return s;
}

// Counts the calls of to_native. Relaxed order is enough, as no other data depends on it.
std::atomic<std::uint64_t> g_resolved{0};

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

// 'C' and 'c' both give 2, and anything but a letter gives -1. The unsigned char is needed because
// std::isalpha is undefined for negative values.
int drive_index(char letter) {
    unsigned char c = static_cast<unsigned char>(letter);
    if (!std::isalpha(c)) return -1;
    return std::tolower(c) - 'a';
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The functions ending in _locked expect the caller to hold the state's mutex. It is not
// recursive, so they must not call the public functions, which lock it themselves.
fs::path station_locked(PathState& s) {
    if (s.station.empty()) s.station = fs::current_path();
    return s.station;
}

fs::path current_locked(PathState& s) {
    if (s.current.empty()) s.current = fs::current_path();
    return s.current;
}

// Names the drive's folder whether or not it exists; drive_mapped checks that. The result is empty
// for anything but a letter.
fs::path drive_locked(PathState& s, char letter) {
    int i = drive_index(letter);
    if (i < 0) return {};
    if (s.drives[i]) return *s.drives[i];
    return station_locked(s) / "drives" / std::string(1, static_cast<char>('a' + i));
}

// drives.txt: one mapping a line, "C: folder"; a relative folder is taken
// from the station folder; '#' starts a comment line.
void load_drives_file(PathState& s) {
    std::ifstream in(s.station / "drives.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::string_view view : text_lines(text)) {
        const std::string line(view);
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        // A line that does not start with one character and a colon is passed over, as is one
        // without a folder.
        if (p + 1 >= line.size() || line[p + 1] != ':') continue;
        int i = drive_index(line[p]);
        if (i < 0) continue;
        size_t q = line.find_first_not_of(" \t", p + 2);
        if (q == std::string::npos) continue;
        std::string folder = line.substr(q);
        // Only blanks at the end are cut, so a folder name may hold blanks inside.
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
            folder.pop_back();
        fs::path f(folder);
        s.drives[i] = f.is_absolute() ? f : s.station / f;
    }
}

// Appends one component, preferring an existing entry whose name differs
// only in letter case.
void append_component(fs::path& base, const std::string& comp, bool& lookup) {
    if (comp.empty() || comp == ".") return;
    if (comp == "..") {
        // At the root there is no relative part left, so ".." stays there.
        if (base.has_relative_path()) base = base.parent_path();
        return;
    }
    if (lookup) {
        std::error_code ec;
        fs::path exact = base / comp;
        // The exact spelling is tried first, which spares reading the folder and wins over an
        // entry that differs in case. symlink_status does not follow a link, so one whose target
        // is missing still counts as an entry.
        if (fs::exists(fs::symlink_status(exact, ec))) {
            base = exact;
            return;
        }
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            std::string name = entry.path().filename().string();
            if (iequal(name, comp)) {
                base /= name;
                return;
            }
        }
        lookup = false;  // nothing below a missing name can exist
    }
    base /= comp;
}

}  // namespace

// Starts the state afresh: the current folder moves to the station, and mappings made by map_drive
// are dropped before drives.txt is read. Call map_drive after this, not before.
void set_station_dir(const fs::path& dir) {
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    s.station = fs::absolute(dir).lexically_normal();
    s.current = s.station;
    for (auto& d : s.drives) d.reset();
    load_drives_file(s);
}

fs::path station_dir() {
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    return station_locked(s);
}

void map_drive(char letter, const fs::path& folder) {
    int i = drive_index(letter);
    if (i < 0) return;
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    s.drives[i] = fs::absolute(folder).lexically_normal();
}

fs::path drive_folder(char letter) {
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    return drive_locked(s, letter);
}

bool drive_mapped(char letter) {
    if (drive_index(letter) < 0) return false;
    std::error_code ec;
    return fs::is_directory(drive_folder(letter), ec);
}

fs::path current_dir() {
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    return current_locked(s);
}

bool set_current_dir(std::string_view path) {
    // Resolved before the lock is taken, because to_native locks the same mutex.
    fs::path native = to_native(path);
    std::error_code ec;
    if (!fs::is_directory(native, ec)) return false;
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    s.current = native;
    return true;
}

// "C:\Data\x" starts at the folder of drive C and appends "Data" and "x"; the empty component
// before the first separator is ignored, so "C:Data\x" gives the same path.
fs::path to_native(std::string_view path) {
    g_resolved.fetch_add(1, std::memory_order_relaxed);
    fs::path base;
    std::string_view rest = path;
    {
        // The lock covers only the choice of the starting folder; the disk is searched after it is
        // released.
        PathState& s = state();
        std::lock_guard lock(s.mutex);
        if (rest.size() >= 2 && rest[1] == ':' && drive_index(rest[0]) >= 0) {
            base = drive_locked(s, rest[0]);
            rest.remove_prefix(2);
        } else if (!rest.empty() && rest[0] == '/') {
            base = "/";
        } else if (!rest.empty() && rest[0] == '\\') {
            // Root of the current drive: the drive folder holding the current
            // directory, else drive C:.
            fs::path cur = current_locked(s);
            base = drive_locked(s, 'C');
            for (int i = 0; i < 26; ++i) {
                fs::path d = drive_locked(s, static_cast<char>('A' + i));
                auto rel = cur.lexically_relative(d);
                // An empty result or a leading ".." means the current folder lies outside this
                // drive. The first drive in letter order that holds it is taken.
                if (!rel.empty() && *rel.begin() != "..") {
                    base = d;
                    break;
                }
            }
        } else {
            base = current_locked(s);
        }
    }
    bool lookup = true;
    std::string comp;
    for (char c : rest) {
        if (is_sep(c)) {
            append_component(base, comp, lookup);
            comp.clear();
        } else {
            comp += c;
        }
    }
    // The last component has no separator after it. It is empty when the path ends in one, so a
    // trailing separator is dropped.
    append_component(base, comp, lookup);
    return base;
}

std::uint64_t resolved_path_count() {
    return g_resolved.load(std::memory_order_relaxed);
}

namespace {

// "C:\..." for a path inside the folder of a drive; empty when it lies in none.
std::string windows_form(const fs::path& p, bool canonical_drives) {
    for (int i = 0; i < 26; ++i) {
        const char letter = static_cast<char>('A' + i);
        fs::path d = drive_folder(letter).lexically_normal();
        if (canonical_drives) {
            std::error_code ec;
            d = fs::weakly_canonical(d, ec);
            if (ec) continue;
        }
        const auto rel = p.lexically_relative(d);
        if (rel.empty() || *rel.begin() == "..") continue;
        std::string out = std::string(1, letter) + ":\\";
        bool first = true;
        for (const auto& part : rel) {
            // The drive's folder itself is "." relative to it and comes out as just "C:\".
            if (part == "." || part.empty()) continue;
            if (!first) out += '\\';
            out += part.string();
            first = false;
        }
        return out;
    }
    return {};
}

}  // namespace

std::string to_windows(const fs::path& native) {
    const fs::path p = fs::absolute(native).lexically_normal();
    // Compared as written first, so that a path leading through a link inside a drive keeps its
    // own names.
    if (std::string w = windows_form(p, false); !w.empty()) return w;
    // The same place reached through a link (to the station folder, a drive
    // folder or one inside it) is still on its drive.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(p, ec);
    if (!ec)
        if (std::string w = windows_form(real, true); !w.empty()) return w;
    // On no drive at all: the path goes back as it was given.
    return native.string();
}

std::string join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // "C:" and "x" give "C:\x"; an empty folder gives the name alone.
    if (!out.empty() && !is_sep(out.back())) out += '\\';
    out += name;
    return out;
}

}  // namespace sys
