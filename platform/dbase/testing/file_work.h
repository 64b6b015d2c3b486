#pragma once
// The file work of an operation, counted: paths handed to the file system,
// tables opened and bytes read. Tests run an operation on a few, more and
// many items and check that an item costs no more work when there are many
// of them: a per-item cost that grows with the items (a file read again for
// each, every pair compared) shows there, long before it shows as time.

#include <cstdint>
#include <string>

#include "platform/dbase/counts.h"
#include "platform/sys/file_counts.h"

namespace dbase::testing {

struct FileWork {
    std::uint64_t paths = 0;
    std::uint64_t table_opens = 0;
    std::uint64_t file_bytes = 0;   // read whole
    std::uint64_t table_bytes = 0;  // read from tables and their indexes

    static FileWork now() {
        return {sys::resolved_path_count(), detail::table_open_count(), sys::read_all_byte_count(),
                detail::read_byte_count()};
    }
    FileWork operator-(const FileWork& o) const {
        return {paths - o.paths, table_opens - o.table_opens, file_bytes - o.file_bytes,
                table_bytes - o.table_bytes};
    }
};

// The work of `items` items, from the runs of an operation on `first` and
// on `first` + `items` items.
struct WorkPerItem {
    double paths = 0, table_opens = 0, file_bytes = 0, table_bytes = 0;
    WorkPerItem(const FileWork& fewer, const FileWork& more, int items)
        : paths(per(more.paths, fewer.paths, items)),
          table_opens(per(more.table_opens, fewer.table_opens, items)),
          file_bytes(per(more.file_bytes, fewer.file_bytes, items)),
          table_bytes(per(more.table_bytes, fewer.table_bytes, items)) {}

  private:
    static double per(std::uint64_t more, std::uint64_t fewer, int items) {
        return (static_cast<double>(more) - static_cast<double>(fewer)) / items;
    }
};

// Empty when an item among many costs at most `slack` times what it costs
// among few, in each count; else what grew, with both costs.
inline std::string growth(const WorkPerItem& few, const WorkPerItem& many, double slack) {
    std::string out;
    auto check = [&](const char* what, double a, double b) {
        if (b > a * slack + 0.5)
            out += std::string(what) + " per item: " + std::to_string(a) + " among few, " +
                   std::to_string(b) + " among many\n";
    };
    check("paths", few.paths, many.paths);
    check("table opens", few.table_opens, many.table_opens);
    check("bytes read whole", few.file_bytes, many.file_bytes);
    check("bytes read from tables", few.table_bytes, many.table_bytes);
    return out;
}

}  // namespace dbase::testing
