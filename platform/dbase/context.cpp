/*
 * Keeps the tables of a Context from open or create to close, and turns engine failures into
 * messages for the user. Open and create build a Table, hand it to the context's list and give out
 * a raw pointer; each way of closing goes through close_table, which destroys it. Failures pass
 * through Context::fail, which records code and reason and then sends the text to the innermost
 * HeldReports of the thread or to the context's hook. The default hooks are shared by all threads
 * under one mutex. New files are made under a work name and renamed when whole.
 */
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/dbase/counts.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/file_io.h"
#include "platform/dbase/format.h"
#include "platform/dbase/layout.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace dbase {
namespace {

std::mutex g_hook_mutex;
ErrorHook g_default_hook;
LogHook g_default_log_hook;

// Returns a copy made under the lock, so the hook itself runs with the mutex free and may set a
// new default without a deadlock.
ErrorHook default_hook() {
    std::lock_guard lock(g_hook_mutex);
    return g_default_hook;
}

LogHook default_log_hook() {
    std::lock_guard lock(g_hook_mutex);
    return g_default_log_hook;
}

// The innermost HeldReports of this thread; outer_ links each one to the one around it. They must
// be destroyed in the reverse order of their making, as local variables are.
thread_local HeldReports* t_held = nullptr;

}  // namespace

HeldReports::HeldReports() : outer_(t_held) {
    t_held = this;
}

HeldReports::~HeldReports() {
    // Unlinked before anything is reported, so a failure raised while the hook runs cannot be held
    // by this dying object.
    t_held = outer_;
    if (!any()) return;
    // The operation around this one says it in its box, where it says none yet.
    if (outer_) {
        outer_->hold(std::move(message_));
        return;
    }
    if (ErrorHook hook = default_hook()) hook(message_);
}

std::string HeldReports::take() {
    std::string text = std::move(message_);
    // A moved-from string may still hold text; clearing it makes any() false, so the next failure
    // can be held.
    message_.clear();
    return text;
}

void HeldReports::hold(std::string message) {
    // The first failure wins, since later ones mostly follow from it.
    if (any()) return;
    message_ = std::move(message);
}

// Chooses the sentence by how `what` begins. "Looking up the field NAME" on JOBS.DBF gives
// "JOBS.DBF has no field NAME." without the reason; a step with no known beginning, such as
// "Writing record 7", counts as a failed write.
std::string failure_words(std::string_view what, std::string_view file, std::string_view reason) {
    const std::string subject = file.empty() ? std::string("A table") : std::string(file);
    for (std::string_view lookup : {"Looking up the field ", "Looking up the tag "}) {
        // "Looking up the " is 15 characters long, so substr(15) leaves "field " or "tag ".
        if (what.starts_with(lookup))
            return subject + " has no " + std::string(lookup.substr(15)) +
                   std::string(what.substr(lookup.size())) + ".";
    }
    const char* verb = "could not be written";
    if (what.starts_with("Opening"))
        verb = "cannot be opened";
    else if (what.starts_with("Creating"))
        verb = "cannot be created";
    else if (what.starts_with("Reading") || what.starts_with("Going") ||
             what.starts_with("Seeking"))
        verb = "could not be read";
    return subject + " " + verb + ":\n" + std::string(reason);
}

const char* describe(Code c) {
    // Code::found has the same value as Code::ok and cannot have a case of its own. Without a
    // default label the compiler can warn when a new code lacks its text.
    switch (c) {
        case Code::ok:
            return "Success";
        case Code::bof:
            return "Before the first record";
        case Code::after:
            return "Key not found";
        case Code::eof:
            return "End of file";
        case Code::no_record:
            return "No record of that number";
        case Code::bad_argument:
            return "Invalid argument";
        case Code::not_initialized:
            return "The engine context was released";
        case Code::file_not_found:
            return "File not found";
        case Code::file_exists:
            return "The file exists already and is not replaced";
        case Code::open_failed:
            return "The file cannot be opened";
        case Code::locked:
            return "The file is in use by another program";
        case Code::empty_file:
            return "The file is empty";
        case Code::bad_header:
            return "The file is not a dBase table or its header is damaged";
        case Code::length_mismatch:
            return "The record count in the header does not match the file length";
        case Code::bad_index:
            return "The index file is damaged or does not fit its table";
        case Code::unsupported_index:
            return "The index holds a tag of a kind this engine does not keep";
        case Code::read_failed:
            return "Reading the file failed";
        case Code::write_failed:
            return "Writing the file failed";
        case Code::field_not_found:
            return "No field of that name";
        case Code::bad_field_list:
            return "Invalid field list";
        case Code::bad_tag_list:
            return "Invalid tag list";
        case Code::tag_not_found:
            return "No tag of that name";
        case Code::no_tag:
            return "No index tag to search";
        case Code::index_open:
            return "The index file is open already";
        case Code::no_current_record:
            return "No current record";
        case Code::not_appending:
            return "Append without append start";
        case Code::in_use:
            return "The table is open more than once in this program";
    }
    return "Unknown error";
}

void set_default_error_hook(ErrorHook hook) {
    std::lock_guard lock(g_hook_mutex);
    g_default_hook = std::move(hook);
}

void set_default_log_hook(LogHook hook) {
    std::lock_guard lock(g_hook_mutex);
    g_default_log_hook = std::move(hook);
}

// The default hooks are copied here, so a later change of the defaults reaches this context only
// through init().
Context::Context() : hook_(default_hook()), log_hook_(default_log_hook()) {}

Context::~Context() {
    close_all();
}

// Table pointers given out earlier die here, and a hook set with set_error_hook gives way to the
// default one.
Code Context::init() {
    close_all();
    settings = Settings{};
    hook_ = default_hook();
    own_hook_ = false;
    log_hook_ = default_log_hook();
    error_ = Code::ok;
    ready_ = true;
    return Code::ok;
}

Code Context::release() {
    Code c = close_all();
    // The tables are gone even when closing one failed, but the context then stays usable; a
    // second call finds nothing to close and releases it.
    if (!failed(c)) ready_ = false;
    return c;
}

Code Context::close_all() {
    Code result = Code::ok;
    // Ends even when closes fail, because close_table drops the table either way. The last failure
    // is the one returned.
    while (!tables_.empty()) {
        Code c = close_table(tables_.back().get());
        if (failed(c)) result = c;
    }
    return result;
}

// Destroys the table whatever close_files returned, so `t` must not be used afterwards.
Code Context::close_table(Table* t) {
    Code c = t->close_files();
    for (auto it = tables_.begin(); it != tables_.end(); ++it) {
        if (it->get() == t) {
            tables_.erase(it);
            break;
        }
    }
    return c;
}

// Error code and reason are recorded even when nothing is reported, so callers can still ask for
// them after a quiet failure.
Code Context::fail(Code c, std::string_view what, std::string_view subject, bool quiet) {
    error_ = c;
    // A missing file says all there is; the others tell the system's reason.
    const int err = detail::take_os_error();
    reason_ = c == Code::file_not_found ? std::string() : sys::error_text(err);
    // A context with its own hook is never held back; it reports at once.
    HeldReports* held = own_hook_ ? nullptr : t_held;
    if (quiet || (!hook_ && !held)) return c;
    // The station's words, never the engine's: which file, what became of
    // it, the system's reason (else what the engine found).
    std::string text =
        failure_words(what, subject, reason_.empty() ? std::string(describe(c)) : reason_);
    if (held)
        held->hold(std::move(text));
    else
        hook_(text);
    return c;
}

Table* Context::open(std::string_view name) {
    detail::count_table_open();
    // Drops a system error left by earlier work, which fail() would otherwise give as the reason
    // for this one.
    detail::take_os_error();
    if (!ready_) {
        fail(Code::not_initialized, "Opening a table", name);
        return nullptr;
    }
    std::unique_ptr<Table> t(new Table(this));
    Code c = t->open_file(name);
    if (failed(c)) {
        fail(c, "Opening a table", t->name_.empty() ? std::string(name) : t->name_,
             !settings.report_open);
        return nullptr;
    }
    Table* raw = t.get();
    // Listed before its index is opened, since close_table below finds the table through this
    // list.
    tables_.push_back(std::move(t));
    if (settings.auto_open && raw->production_flag_) {
        // Opened already by another open of the table: its first tag, as ours.
        std::string mdx = detail::replace_extension(raw->name_, ".MDX");
        if (Index* open = raw->open_index_named(sys::to_native(mdx).string())) {
            raw->selected_ = open->tag(0);
        } else if (!raw->open_index(mdx)) {
            // Closing can fail too and record its own code; the caller should see why the index
            // did not open.
            Code err = error_;
            close_table(raw);
            error_ = err;
            return nullptr;
        }
    }
    return raw;
}

bool left_by_interrupted_create(std::string_view name) {
    const std::string dbf = detail::with_extension(name, ".DBF");
    const std::optional<std::string> bytes = sys::read_all(dbf);
    if (!bytes) return false;
    if (bytes->empty()) return true;
    // The length test comes first: the header bytes read below go up to number 28.
    if (bytes->size() < 32 || (static_cast<unsigned char>((*bytes)[0]) & 0x07) != 3) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*bytes)[i]); };
    // Little-endian: bytes 44, 1, 0, 0 give 44 + 256 = 300 records. The top byte is widened to
    // unsigned first, as shifting a value of 128 or more by 24 would not fit an int.
    const std::uint32_t count =
        byte(4) | byte(5) << 8 | byte(6) << 16 | std::uint32_t(byte(7)) << 24;
    // Nothing past the header and its end byte: records appended after a
    // count never written are no create's.
    const std::size_t header = byte(8) | byte(9) << 8;
    // With bytes 8 and 9 holding 97 and 0, the header is 97 bytes long and a file of up to 98
    // passes. Byte 28 set means that a production index was planned, so its absence shows that the
    // create never finished.
    return count == 0 && bytes->size() <= header + 1 && byte(28) != 0 &&
           !sys::file_exists(detail::replace_extension(dbf, ".MDX"));
}

bool remove_interrupted_create(std::string_view name) {
    if (!left_by_interrupted_create(name)) return false;
    const std::string dbf = detail::with_extension(name, ".DBF");
    return sys::remove_file(dbf) == 0;
}

std::string failure_reason(const Context& c) {
    return c.error_reason().empty() ? std::string(describe(c.error_code())) : c.error_reason();
}

// The old file stays untouched until the new bytes are synced, so a stop leaves either the old
// content or the new under `name`.
bool write_whole_file(std::string_view name, std::string_view bytes, int* err) {
    const std::filesystem::path native = sys::to_native(name);
    const std::filesystem::path work = detail::work_path(native);
    std::error_code ec;
    std::filesystem::remove(work, ec);
    detail::take_os_error();
    detail::File f;
    bool ok = f.create_new(work, false) == detail::OpenResult::ok;
    ok = ok && f.write_at(0, bytes.data(), bytes.size()) && f.sync();
    // Closed on failure too, and before the rename, because Windows may refuse to move or delete
    // an open file.
    f.close();
    ok = ok && detail::replace_file(work, native);
    if (ok) return true;
    // Read before the clean-up below, which could replace the error number.
    if (err) *err = detail::take_os_error();
    std::filesystem::remove(work, ec);
    return false;
}

bool rename_whole_file(std::string_view from, std::string_view to) {
    return detail::replace_file(sys::to_native(from), sys::to_native(to));
}

bool remove_whole_file(std::string_view name) {
    return detail::remove_synced(sys::to_native(name));
}

bool remove_work_folder(std::string_view name) {
    const std::filesystem::path native = sys::to_native(name);
    detail::remove_work_dir(native);
    std::error_code ec;
    // exists() also returns false when it could not look; testing ec keeps that from passing as
    // gone.
    return !std::filesystem::exists(native, ec) && !ec;
}

Table* Context::create(std::string_view name, const std::vector<FieldInfo>& fields,
                       const std::vector<TagInfo>& tags) {
    detail::count_table_open();
    detail::take_os_error();
    if (!ready_) {
        fail(Code::not_initialized, "Creating a table", name);
        return nullptr;
    }
    if (name.empty()) {
        fail(Code::bad_argument, "Creating a table", name);
        return nullptr;
    }
    // The table and its index are made whole in a work folder beside the
    // table and then named into place, the table last: a stop at any write
    // leaves either no table or a whole one.
    const std::string dbf = detail::with_extension(name, ".DBF");
    if (sys::file_exists(dbf)) {
        fail(Code::file_exists, "Creating a table", dbf);
        return nullptr;
    }
    // For C:\DATA\JOBS.DBF the cut is at 7, so the work name is the work folder, a backslash and
    // JOBS.DBF. Keeping the file's own name gives the index its final name, JOBS.MDX, as well. The
    // colon in the search covers names such as C:JOBS.DBF.
    const std::string work_dir = dbf + detail::kCreateWorkSuffix;
    const std::size_t cut = dbf.find_last_of("\\/:");
    const std::string work_name =
        work_dir + "\\" + (cut == std::string::npos ? dbf : dbf.substr(cut + 1));
    const std::filesystem::path native_dir = sys::to_native(work_dir);
    if (!detail::make_work_dir(native_dir)) {
        fail(Code::write_failed, "Creating a table", dbf);
        return nullptr;
    }
    std::unique_ptr<Table> t(new Table(this));
    Code c = t->create_file(work_name, fields, tags);
    if (failed(c)) {
        detail::remove_work_dir(native_dir);
        fail(c, "Creating a table", dbf);
        return nullptr;
    }
    Table* raw = t.get();
    // From here on the context owns the table, so a failure below must go through close_table.
    tables_.push_back(std::move(t));
    bool made = tags.empty() ||
                raw->create_index(detail::replace_extension(raw->name_, ".MDX"), tags) != nullptr;
    if (made) {
        c = raw->move_into_place(dbf);
        if (failed(c)) fail(c, "Creating a table", dbf);
        made = !failed(c);
    }
    if (!made) {
        // Kept across the close, which may record a code of its own. The table is closed before
        // its folder is removed, since its files may still be open in there.
        Code err = error_;
        close_table(raw);
        detail::remove_work_dir(native_dir);
        error_ = err;
        return nullptr;
    }
    // After the move the folder is only a leftover, so the result of removing it does not affect
    // the table returned.
    detail::remove_work_dir(native_dir);
    return raw;
}

}  // namespace dbase
