/*
 * Keeps in run_state.torn_stores the files that end in part of a record, each with the length to
 * cut it back to. append_unit_record has such a tail cut before it writes, and lists the file when
 * its own write can be neither finished nor undone. While an entry stands, Run is to stop.
 */
#include "run/whole_appends.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/change_log_file.h"
#include "platform/sys/files.h"
#include "run/run_state.h"

namespace {

// Paths are compared as plain text, so a file must be named the same way in each call.
auto find_torn(const std::string& path) {
    auto& torn = run_state.torn_stores;
    return std::find_if(torn.begin(), torn.end(),
                        [&path](const TornStore& t) { return t.path == path; });
}

// A tail left torn before is cut back first; false while it cannot be.
bool tail_whole(const std::string& path) {
    const auto it = find_torn(path);
    if (it == run_state.torn_stores.end()) return true;
    // On failure the entry stays, so the next append tries the cut again.
    if (!sys::truncate_file(path, it->boundary)) return false;
    changelog::write_log_note(g_home_path, "Unfinished last record removed: " + path);
    run_state.torn_stores.erase(it);
    return true;
}

}  // namespace

UnitAppend append_unit_record(std::FILE* f, const std::string& path, std::string_view bytes,
                              std::uint64_t& at, int& error) {
    error = 0;
    // Nothing is written in this case: `error` stays 0 and `at` is not set.
    if (!tail_whole(path)) return UnitAppend::torn;
    const sys::AppendOutcome out = sys::append_whole(f, bytes);
    at = out.at;
    error = out.error;
    switch (out.result) {
        case sys::AppendResult::written:
            return UnitAppend::written;
        case sys::AppendResult::taken_back:
            return UnitAppend::failed;
        case sys::AppendResult::torn:
            break;
    }
    note_torn_store(path, out.at);
    return UnitAppend::torn;
}

std::optional<std::uint64_t> torn_store_boundary(const std::string& path) {
    const auto it = find_torn(path);
    if (it == run_state.torn_stores.end()) return std::nullopt;
    return it->boundary;
}

void note_torn_store(const std::string& path, std::uint64_t boundary) {
    const auto it = find_torn(path);
    if (it == run_state.torn_stores.end())
        run_state.torn_stores.push_back({path, boundary});
    else
        it->boundary = std::min(it->boundary, boundary);
}

std::string torn_store_message(const std::string& path) {
    return "The unfinished record could not be taken out of " + path +
           " again: Run stops. The next start of the program takes it out.";
}

bool run_stopped_by_stores() {
    return !run_state.torn_stores.empty();
}
