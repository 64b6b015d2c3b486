/*
 * Mends a table whose header count disagrees with its records, and makes and recognizes the names
 * of files set beside a table. The mend reads the layout, plans how many records stay and which
 * tail goes, saves a tail long enough to hold a record, tells the caller, and only then writes:
 * end byte and cut, in-change mark, count, flush. That order lets a mend stopped partway be run
 * again.
 */
#include "platform/dbase/leftovers.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/format.h"
#include "platform/dbase/layout.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace dbase {

namespace {

// Whether the bytes of a record are what a writer leaves: a deletion flag,
// then each field in its type's characters.
bool well_formed(std::string_view r, const std::vector<detail::FieldLayout>& fields) {
    // A record of zero bytes fails here, so zeros after the last record are not counted as
    // records.
    if (r.empty() || (r[0] != ' ' && r[0] != '*')) return false;
    std::size_t at = 1;
    for (const detail::FieldLayout& f : fields) {
        const std::string_view v = r.substr(at, static_cast<std::size_t>(f.width));
        at += static_cast<std::size_t>(f.width);
        std::string_view allowed;
        switch (f.type) {
            case 'C':
                // Text may hold any byte but zero; `continue` skips the character check below, as
                // it does for types not listed, which pass unread.
                if (v.find('\0') != std::string_view::npos) return false;
                continue;
            case 'N':
            case 'F':
                allowed = " +-.0123456789*eE";
                break;
            case 'D':
                allowed = " 0123456789";
                break;
            case 'L':
                allowed = " ?YyNnTtFf";
                break;
            default:
                continue;
        }
        if (v.find_first_not_of(allowed) != std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

std::string keep_cut_bytes(std::string_view table, std::string_view bytes, int* err) {
    for (int n = 0;; ++n) {
        const std::string to = name_beside(table, "CUT", n);
        if (to.empty()) {
            if (err) *err = EEXIST;
            return {};
        }
        if (!sys::file_exists(to)) return write_whole_file(to, bytes, err) ? to : std::string();
        // Bytes kept by an earlier, stopped mend are found again instead of taking another number;
        // comparing sizes first spares reading files that cannot match.
        if (sys::file_size(to) == bytes.size() && sys::read_all(to) == bytes) return to;
    }
}

Code mend_record_count(std::string_view name, RecordCount* found,
                       const std::function<void(const RecordCount&)>& before_change) {
    if (name.empty()) return Code::bad_argument;
    const std::string dbf = detail::with_extension(name, ".DBF");
    detail::File file;
    switch (file.open_existing(sys::to_native(dbf), true)) {
        case detail::OpenResult::ok:
            break;
        case detail::OpenResult::not_found:
            return Code::file_not_found;
        case detail::OpenResult::locked:
            return Code::locked;
        default:
            return Code::open_failed;
    }
    detail::TableLayout layout;
    const Code c = detail::read_layout(file, layout);
    if (failed(c) && c != Code::length_mismatch) return c;
    const std::uint64_t size = file.size();
    auto record_at = [&layout](std::uint64_t n) {
        return layout.header_len + n * layout.record_len;
    };
    RecordCount plan;
    plan.counted = plan.kept = layout.count;
    if (c == Code::length_mismatch) {
        // The division drops a partial record: a header of 100 bytes, records of 20 and a file of
        // 150 keep 2 records and leave a tail of 10.
        plan.kept = static_cast<std::uint32_t>((size - layout.header_len) / layout.record_len);
    } else {
        std::string record(layout.record_len, '\0');
        // The next record must lie whole in the file before it is read; 1ull makes the sum 64 bits
        // wide, and the UINT32_MAX test keeps the count from wrapping to 0.
        while (plan.kept < UINT32_MAX && record_at(plan.kept + 1ull) <= size &&
               file.read_at(record_at(plan.kept), record.data(), record.size()) &&
               well_formed(record, layout.fields))
            ++plan.kept;
    }
    const std::uint64_t end = record_at(plan.kept);
    std::string tail(size - end, '\0');
    if (!tail.empty() && !file.read_at(end, tail.data(), tail.size())) return Code::read_failed;
    // A lone end byte is the normal ending and leaves `cut` at 0, as does an empty tail.
    if (tail != std::string_view(&detail::kEndOfFile, 1)) plan.cut = tail.size();
    if (plan.kept == plan.counted && plan.cut == 0) {
        if (found) *found = plan;
        return Code::ok;
    }
    // A final end byte does not count towards the length tested below: with records of 20, a tail
    // of 20 ending in it has a payload of 19 and is not kept.
    const std::string_view payload = tail.ends_with(detail::kEndOfFile)
                                         ? std::string_view(tail).substr(0, tail.size() - 1)
                                         : std::string_view(tail);
    // On failure only `error` reaches the caller; the plan is copied to `found` on success alone.
    auto write_failed = [found](int err) {
        if (found) found->error = err;
        return Code::write_failed;
    };
    if (payload.size() >= layout.record_len) {
        int err = 0;
        plan.kept_in = keep_cut_bytes(dbf, tail, &err);
        if (plan.kept_in.empty()) return write_failed(err);
    }
    if (before_change) before_change(plan);
    const char eof = detail::kEndOfFile;
    // The end byte first: a stop before the cut leaves the same tail to cut.
    if ((plan.cut > 0 || c == Code::length_mismatch) &&
        (!file.write_at(end, &eof, 1) || !file.truncate(end + 1)))
        return write_failed(detail::take_os_error());
    if (plan.kept != plan.counted) {
        // Its indexes lack the keys of records counted now, or hold those cut away.
        const std::uint8_t mark = 1;
        // Marked before the count is written, so a stop between the two does not leave a new count
        // with unmarked indexes.
        if (layout.production && !file.write_at(detail::kInChangeByte, &mark, 1))
            return write_failed(detail::take_os_error());
        // The count last: a stop before it leaves the count as it was, and
        // the next mend finds the same records.
        std::uint8_t h[7];
        // The date goes to header bytes 1 to 3 and the count to 4 to 7, both in one write.
        detail::put_today(h);
        detail::put32(h + 3, plan.kept);
        if (!file.write_at(1, h, sizeof h)) return write_failed(detail::take_os_error());
    }
    if (!file.sync()) return write_failed(detail::take_os_error());
    if (found) *found = plan;
    return Code::ok;
}

namespace {

// The extension, in upper case, of the file a name of that file followed by
// `suffix` is made from; empty when the name is no such one.
std::string extension_before(std::string_view name, std::string_view suffix) {
    // Four characters must stand before the suffix: "NAME.DBF.NEW" gives ".DBF". The suffix must
    // match in case, the extension need not.
    if (name.size() < suffix.size() + 4 || !name.ends_with(suffix)) return {};
    std::string extension(name.substr(name.size() - suffix.size() - 4, 4));
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

bool is_table_work_file(std::string_view name) {
    const std::string extension = extension_before(name, detail::kWorkSuffix);
    return extension == ".DBF" || extension == ".MDX";
}

std::string work_file_of(std::string_view name) {
    return std::string(name) + detail::kWorkSuffix;
}

std::string name_beside(std::string_view name, std::string_view ext, int n) {
    if (ext.size() != 3 || n < 0 || n > 99) return {};
    // In "C:\A.B\NAME" the last of these characters is a backslash, not a dot, so nothing is cut
    // off.
    const std::size_t dot = name.find_last_of(".\\/:");
    std::string out(
        name.substr(0, dot != std::string_view::npos && name[dot] == '.' ? dot : name.size()));
    std::string e(ext);
    if (n > 0) {
        const std::string number = std::to_string(n);
        // For "CUT", 7 gives "CU7" and 42 gives "C42".
        e.replace(3 - number.size(), number.size(), number);
    }
    return out + "." + e;
}

std::string free_name_beside(std::string_view name, std::string_view ext) {
    for (int n = 0;; ++n) {
        std::string to = name_beside(name, ext, n);
        // The empty name past n = 99 ends the loop.
        if (to.empty() || !sys::file_exists(to)) return to;
    }
}

bool rename_to_new_name(std::string_view from, std::string_view to) {
    return detail::install_new_file(sys::to_native(from), sys::to_native(to));
}

bool is_create_work_folder(std::string_view name) {
    // ".DBF.NEW" alone has 8 characters, so a longer name has something before the extension.
    return name.size() > 8 && extension_before(name, detail::kCreateWorkSuffix) == ".DBF";
}

}  // namespace dbase
