/*
 * Keeps a small text mark of the statistics job under way and, at recovery, settles that job from
 * the mark and from which files exist. Writing and reading the mark are mirror images, so a change
 * to one line form has to be made in both. Recovery first decides whether the job got as far as
 * its rename, then finishes it or takes it back, and only afterwards sweeps the work files. Paths
 * come from the global application state and settings, which must be filled in before a call.
 */
#include "utility/stat_job_mark.h"

#include <cerrno>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "utility/stat_selection.h"

namespace {

std::string mark_path() {
    return settings::home_file(g_app.home_path, kStatJobMark);
}

void log_note(const std::string& line) {
    changelog::write_log_note(g_app.home_path, line);
}

struct ReadMark {
    StatJobMark mark;
    // A Target line whose lengths cannot be read (storage damage, a hand's
    // edit): the cut-back point is not known.
    std::string damaged;
};

// Gives nullopt when the mark cannot be read, which recovery takes as no job to settle. Lines of
// an unknown form are passed over.
std::optional<ReadMark> read_mark() {
    const auto text = sys::read_all(mark_path());
    if (!text) return std::nullopt;
    ReadMark read;
    StatJobMark& mark = read.mark;
    for (const std::string_view view : sys::text_lines(*text)) {
        const std::string line(view);
        if (line.starts_with("Target=")) {
            const std::size_t a = line.find('|');
            // Only the first two bars divide the line, so a path may hold bars itself. In
            // "Target=1200|1840|D:\X" they stand at 11 and 16, giving 1200, 1840 and the path from
            // 17 on.
            const std::size_t b = a == std::string::npos ? a : line.find('|', a + 1);
            const auto before = sys::digits_number(std::string_view(line).substr(7, a - 7));
            const auto after =
                b == std::string::npos
                    ? std::nullopt
                    : sys::digits_number(std::string_view(line).substr(a + 1, b - a - 1));
            // Set before the lengths are judged, so that a damaged line with both bars still
            // yields the path for the log note.
            if (b != std::string::npos) mark.target = line.substr(b + 1);
            if (!before || !after) {
                read.damaged = line;
                continue;
            }
            mark.target_before = *before;
            mark.target_after = *after;
        } else if (line == "Overwrite") {
            mark.overwrite = true;
        } else if (line.starts_with("Rest=")) {
            mark.rest = line.substr(5);
        } else if (line == "Replace") {
            mark.replace = true;
        }
    }
    return read;
}

}  // namespace

// Each part is written only when it is set; a line left out reads back as the field's default.
bool write_stat_job_mark(const StatJobMark& mark, std::string* why) {
    std::string text;
    if (!mark.target.empty())
        text += "Target=" + std::to_string(mark.target_before) + "|" +
                std::to_string(mark.target_after) + "|" + mark.target + "\n";
    if (mark.overwrite) text += "Overwrite\n";
    if (!mark.rest.empty()) text += "Rest=" + mark.rest + "\n";
    if (mark.replace) text += "Replace\n";
    return settings::replace_file_in_home(g_app.home_path, kStatJobMark, text, "w", why) ==
           settings::ReplaceResult::Done;
}

void remove_stat_job_mark() {
    if (sys::file_exists(mark_path())) sys::remove_file(mark_path());
}

std::string stat_target_work(const std::string& target) {
    return target + "~";
}

bool cut_back_stat_target(const StatJobMark& mark) {
    if (mark.target.empty()) return true;
    // The target itself is untouched until its work file replaces it, so dropping that file is the
    // whole undo. One already gone counts as success.
    if (mark.overwrite) {
        const std::string work = stat_target_work(mark.target);
        return !sys::file_exists(work) || sys::remove_file(work) == 0;
    }
    // With lengths 1200 and 1840, a file of 1500 bytes is cut to 1200, while one of 1200 or 1900
    // is left alone and still counts as success.
    const auto size = sys::file_size(mark.target);
    // Shorter than before or longer than the append left it: no longer the
    // file this job appended to.
    if (!size || *size <= mark.target_before || *size > mark.target_after) return true;
    return sys::truncate_file(mark.target, mark.target_before);
}

bool recover_stat_jobs() {
    bool ok = true;
    std::vector<std::string> work;
    if (const auto read = read_mark()) {
        const StatJobMark& mark = read->mark;
        // "Replace" is in the mark before the rename, so it proves nothing alone; the rest file
        // missing from its own path shows that the rename took place.
        const bool done = mark.replace && !sys::file_exists(mark.rest);
        const std::string target_work = stat_target_work(mark.target);
        if (done && mark.overwrite && sys::file_exists(target_work)) {
            // The records left the statistics file: they take the target's place.
            if (sys::replace_file(target_work, mark.target) != 0) {
                // Saved at once, since building the message may change errno.
                const int err = errno;
                ok = false;
                show_error("The extraction file could not be put in place: " + mark.target +
                           sys::reason_line(err));
            } else {
                log_note("Unfinished extraction completed at start-up: " +
                         station_file_name(g_app.home_path, mark.target));
            }
        }
        if (!done && mark.overwrite) {
            work.push_back(target_work);
        } else if (!done && !read->damaged.empty()) {
            // Nothing is cut on a guess: the target keeps every byte.
            log_note("Mark of an interrupted statistics job could not be read (" + read->damaged +
                     "); nothing was cut back" +
                     (sys::file_exists(mark.target)
                          ? ": " + station_file_name(g_app.home_path, mark.target) +
                                " may end in records of that job"
                          : std::string()));
        } else if (!done) {
            // Compared with the size afterwards, so that a note is logged only when bytes were
            // really cut.
            const auto before = sys::file_size(mark.target);
            // Cleared so that a failure which sets no error number does not report an older one.
            errno = 0;
            if (!cut_back_stat_target(mark)) {
                const int err = errno;
                ok = false;
                show_error("The extraction file could not be cut back to its last whole record: " +
                           mark.target + sys::reason_line(err));
            } else if (before != sys::file_size(mark.target)) {
                log_note("Unfinished extraction cut back at start-up: " +
                         station_file_name(g_app.home_path, mark.target));
            }
        }
        if (!done && !mark.rest.empty()) work.push_back(mark.rest);
        // A damaged mark goes too, as it leaves `ok` true; its note is therefore not repeated at
        // every start.
        if (ok) remove_stat_job_mark();
    }
    // These fixed names are swept even when no mark was found.
    for (const char* name : {kRestFileName, kFindListName, "V7M_TMP._$$"})
        work.push_back(stat_work_path(name));
    // An empty folder is skipped, as the bare file name would then point into the current
    // directory.
    if (const auto data = folder_to_mend(g_settings.curve_file_path); data && !data->empty())
        work.push_back(*data + kRestFileName);
    // A path may be listed twice; the second time it no longer exists and is passed over.
    for (const std::string& path : work) {
        if (!sys::file_exists(path)) continue;
        if (sys::remove_file(path) == 0)
            log_note("Work file of an interrupted statistics job removed at start-up: " +
                     station_file_name(g_app.home_path, path));
    }
    return ok;
}
