#include "platform/dbase/leftovers.h"

#include <cctype>
#include <string>

#include "platform/dbase/format.h"
#include "platform/dbase/layout.h"
#include "platform/sys/paths.h"

namespace dbase {

Code cut_to_whole_records(std::string_view name, WholeRecords* found) {
    if (name.empty()) return Code::bad_argument;
    detail::File file;
    switch (file.open_existing(sys::to_native(detail::with_extension(name, ".DBF")), true)) {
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
    if (c != Code::length_mismatch) {
        if (found && !failed(c)) *found = {layout.count, layout.count};
        return c;
    }
    const auto kept =
        static_cast<std::uint32_t>((file.size() - layout.header_len) / layout.record_len);
    const std::uint64_t end = layout.header_len + std::uint64_t(kept) * layout.record_len;
    const char eof = detail::kEndOfFile;
    if (!file.truncate(end) || !file.write_at(end, &eof, 1)) return Code::write_failed;
    // Its indexes still hold the keys of the records cut away.
    const std::uint8_t mark = 1;
    if (layout.production && !file.write_at(detail::kInChangeByte, &mark, 1))
        return Code::write_failed;
    // The count last: a stop before it leaves the table as short as it was.
    std::uint8_t h[7];
    detail::put_today(h);
    detail::put32(h + 3, kept);
    if (!file.write_at(1, h, sizeof h) || !file.sync()) return Code::write_failed;
    if (found) *found = {layout.count, kept};
    return Code::ok;
}

namespace {

// The extension, in upper case, of the file a name of that file followed by
// `suffix` is made from; empty when the name is no such one.
std::string extension_before(std::string_view name, std::string_view suffix) {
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

bool is_create_work_folder(std::string_view name) {
    return name.size() > 8 && extension_before(name, detail::kCreateWorkSuffix) == ".DBF";
}

}  // namespace dbase
