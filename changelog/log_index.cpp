/*
 * Finds the entries in the bytes of the change log and keeps them findable through an index file
 * of fixed-size records. parse_change_log yields the entries, write_log_index stores name, stamp,
 * backup and offset of each, and find_in_log_index brings one back, whose offset entry_text then
 * uses to cut the text out of the log. An offset is only valid for the log bytes it was parsed
 * from, so the index must be written again when the log changes. The label functions convert
 * between the stamp and the form shown to the user.
 */
#include "changelog/log_index.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/change_log_file.h"
#include "platform/sys/bytes.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"

namespace changelog {

namespace {

constexpr std::string_view kDateLine = "Date: ";
constexpr std::string_view kTypeLine = "Type: ";
constexpr std::string_view kGlobalLine = "Global changes made by: ";
constexpr std::string_view kBackupLine = "Backup setup made in LOG path    as:";

std::optional<sys::TextLine> next_line(std::string_view bytes, std::size_t at) {
    return sys::line_at(bytes, at);
}

bool starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool closing_line(std::string_view s) {
    return s.size() == 77 && s.find_first_not_of('*') == std::string_view::npos;
}

std::string cut12(std::string_view s) {
    return std::string(s.substr(0, 12));
}

// The field must have 13 bytes. At most 12 are copied, so at least one zero always ends the text.
void put_text(char* field, std::string_view text) {
    std::memset(field, 0, 13);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 12));
}

}  // namespace

std::vector<LogEntryRef> parse_change_log(std::string_view bytes) {
    std::vector<LogEntryRef> entries;
    std::optional<LogEntryRef> open;
    for (auto line = next_line(bytes, 0); line; line = next_line(bytes, line->next)) {
        const std::string_view t = line->text;
        if (starts(t, kDateLine)) {
            open = LogEntryRef{};
            std::string_view stamp = t.substr(kDateLine.size());
            // The stamp ends at the first blank; without one, the rest of the line is taken, cut
            // to 12 characters.
            open->stamp = cut12(stamp.substr(0, stamp.find(' ')));
            open->offset = static_cast<std::int64_t>(sys::line_end_before(bytes, line->begin));
            continue;
        }
        // Lines outside an entry are skipped until the next date line opens one.
        if (!open) continue;
        if (closing_line(t)) {
            open->end = static_cast<std::int64_t>(line->next);
            entries.push_back(std::move(*open));
            open.reset();
        } else if (open->name.empty() && starts(t, kTypeLine)) {
            // The first type or global line decides the name; later lines of that form in the same
            // entry are taken as plain text.
            open->name = std::string(t.substr(kTypeLine.size()));
        } else if (open->name.empty() && starts(t, kGlobalLine)) {
            open->name = kGlobalName;
        } else if (open->backup.empty() && starts(t, kBackupLine)) {
            open->backup = cut12(t.substr(kBackupLine.size()));
        }
    }
    return entries;
}

// Three fields of 13 bytes and an offset of 4 make the 43: name at 0, stamp at 13, backup at 26,
// offset at 39.
std::string index_record(const LogEntryRef& entry) {
    char record[kIndexRecordSize];
    put_text(record, entry.name);
    put_text(record + 13, entry.stamp);
    put_text(record + 26, entry.backup);
    sys::put32(record + 39, static_cast<std::uint32_t>(static_cast<std::int32_t>(entry.offset)));
    return std::string(record, sizeof record);
}

bool write_log_index(const std::string& path, const std::vector<LogEntryRef>& entries) {
    std::string bytes;
    for (const LogEntryRef& e : entries) bytes += index_record(e);
    return sys::write_all(path, bytes);
}

bool find_in_log_index(const std::string& path, std::string_view name, std::string_view stamp,
                       LogEntryRef& found) {
    const std::optional<std::string> bytes = sys::read_all(path);
    if (!bytes) return false;
    auto field = [](const char* p) { return std::string(p, strnlen(p, 13)); };
    // An incomplete record at the end of the file is not read.
    for (std::size_t at = 0; at + kIndexRecordSize <= bytes->size(); at += kIndexRecordSize) {
        const char* r = bytes->data() + at;
        // The name is cut as it was when the index was written, so a longer name still matches its
        // record.
        if (field(r) != cut12(name) || field(r + 13) != stamp) continue;
        found.name = field(r);
        found.stamp = field(r + 13);
        found.backup = field(r + 26);
        found.offset = static_cast<std::int32_t>(sys::get32(r + 39));
        return true;
    }
    return false;
}

// Without a closing line the text runs to the end of the bytes; a negative offset gives an empty
// text.
std::string entry_text(std::string_view bytes, std::int64_t offset) {
    std::string text;
    if (offset < 0) return text;
    for (auto line = next_line(bytes, static_cast<std::size_t>(offset)); line;
         line = next_line(bytes, line->next)) {
        if (closing_line(line->text)) break;
        text += line->text;
        text += '\n';
    }
    return text;
}

// The stamp 031507142530 becomes "07/03/15 14:25:30". A shorter one is returned unchanged, and
// label_stamp passes it back unchanged too.
std::string date_label(std::string_view s) {
    if (s.size() < 12) return std::string(s);
    const std::string t(s);
    return t.substr(4, 2) + "/" + t.substr(0, 2) + "/" + t.substr(2, 2) + " " + t.substr(6, 2) +
           ":" + t.substr(8, 2) + ":" + t.substr(10, 2);
}

// Undoes date_label: "07/03/15 14:25:30" gives 031507142530, the form the index is searched with.
std::string label_stamp(std::string_view label) {
    if (label.size() < 17) return std::string(label);
    const std::string l(label);
    return l.substr(3, 2) + l.substr(6, 2) + l.substr(0, 2) + l.substr(9, 2) + l.substr(12, 2) +
           l.substr(15, 2);
}

}  // namespace changelog
