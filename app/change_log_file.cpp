/*
 * Builds change-log entries in a work file and appends them to the log, remembering which file
 * failed and why. An EntryWriter opens both files when made, collects text, and copies the
 * finished entry over on commit. While type entries are held, commit adds them to a string in
 * g_app instead, and release_type_entries later writes that string in one go. Notes take the
 * direct way even then.
 */
#include "app/change_log_file.h"

#include <cerrno>
#include <optional>

#include "app/app_state.h"
#include "app/dir_files.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace changelog {

std::string log_file_path(std::string_view home, std::string_view name) {
    return sys::join(sys::join(home, kLogFolder), name);
}

std::FILE* open_change_log(std::string_view home) {
    // Appending makes a missing log; any other failure leaves the log as it is.
    return sys::open_file(log_file_path(home, kLogFileName), "a");
}

void make_log_dir(std::string_view home) {
    sys::make_dir(sys::join(home, kLogFolder));
}

EntryWriter::EntryWriter(std::string_view home, std::string_view work_file, bool type_entry)
    : home_(home),
      work_path_(work_file),
      log_path_(log_file_path(home, kLogFileName)),
      type_entry_(type_entry) {
    // The log is opened first, so when it is unavailable no work file is created and alive() is
    // false.
    log_ = open_change_log(home);
    if (!log_) {
        fail(log_path_, errno);
        return;
    }
    // Opening with "w" empties what an earlier entry may have left; the file is then reopened for
    // appending.
    std::FILE* f = sys::open_file(work_path_, "w");
    if (!f) {
        fail(work_path_, errno);
        return;
    }
    std::fclose(f);
    work_ = sys::open_file(work_path_, "a");
    if (!work_) fail(work_path_, errno);
}

bool EntryWriter::fail(const std::string& path, int err) {
    // Only the first failure is kept, as later ones may merely follow from it. The result is false
    // so that commit can return it directly.
    if (failure_.empty()) failure_ = station_file_name(home_, path) + sys::reason_line(err);
    return false;
}

EntryWriter::~EntryWriter() {
    if (work_) std::fclose(work_);
    if (log_) std::fclose(log_);
    // After commit work_ may already be null, so an open log also shows that the work file may
    // exist and has to go.
    if (work_ || log_) sys::remove_file(work_path_);
}

void EntryWriter::write_date_line(const char* date_stamp) {
    write("\nDate: ");
    write(date_stamp);
    write("\n");
}

void EntryWriter::write(std::string_view text) {
    // After one failed write the rest is dropped, and commit then refuses the entry.
    if (!work_ || write_error_ != 0) return;
    // Cleared so that an old error is not reported; if fwrite sets none, EIO stands in.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), work_) != text.size())
        write_error_ = errno != 0 ? errno : EIO;
}

bool EntryWriter::commit() {
    if (!work_) return false;
    write(kEntryEndLine);
    // Closing flushes the buffer, so a full disk may show only here.
    if (std::fclose(work_) != 0 && write_error_ == 0) write_error_ = errno;
    work_ = nullptr;
    // An entry the work file did not take whole must not reach the log.
    if (write_error_ != 0) return fail(work_path_, write_error_);
    if (type_entry_ && g_app.holding_type_entries) {
        // As stored, CR LF and all: released, it goes to the log byte for byte.
        const std::optional<std::string> entry = sys::read_all(work_path_);
        if (!entry) return fail(work_path_, errno);
        g_app.held_type_entries += *entry;
        return true;
    }
    work_ = sys::open_file(work_path_, "r");
    if (!work_) return fail(work_path_, errno);
    int c;
    while ((c = std::getc(work_)) != EOF) {
        if (std::putc(c, log_) == EOF) return fail(log_path_, errno);
    }
    // getc returns EOF both at the end and on a read error; this tells them apart.
    if (std::ferror(work_)) return fail(work_path_, errno);
    // putc may only fill a buffer, so success is reported after the flush.
    if (!sys::flush_to_disk(log_)) return fail(log_path_, errno);
    return true;
}

void hold_type_entries() {
    g_app.held_type_entries.clear();
    g_app.holding_type_entries = true;
}

bool release_type_entries(std::string_view home, std::string* why) {
    // The text is taken out before the holding ends, since drop_type_entries clears it. The
    // holding ends even if the append then fails, and the entries are not kept for another try.
    const std::string held = std::move(g_app.held_type_entries);
    drop_type_entries();
    if (held.empty()) return true;
    int err = 0;
    if (std::FILE* log = open_change_log(home)) {
        // Whole or not at all: an entry cut short would run into the next.
        const sys::AppendOutcome out = sys::append_whole(log, held);
        if (out.result != sys::AppendResult::written) err = out.error != 0 ? out.error : EIO;
        // A close error counts only if the append reported none, so the first reason is the one
        // given.
        if (std::fclose(log) != 0 && err == 0) err = errno;
    } else {
        err = errno;
    }
    if (err == 0) return true;
    if (why)
        *why = station_file_name(home, log_file_path(home, kLogFileName)) + sys::reason_line(err);
    return false;
}

void drop_type_entries() {
    g_app.held_type_entries.clear();
    g_app.holding_type_entries = false;
}

bool write_log_note(std::string_view home, std::string_view line, std::string* why) {
    // type_entry stays false, so a note reaches the log at once even while type entries are held.
    EntryWriter entry(home, kNoteWorkFile);
    if (entry.alive()) {
        entry.write_date_line(sys::make_date_stamp());
        entry.write(line);
        entry.write("\n");
        if (entry.commit()) return true;
    }
    if (why) *why = entry.failure();
    return false;
}

}  // namespace changelog
