#include "utility/delete_type.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "typedb/globals.h"
#include "utility/stat_reader.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {

bool full_number_range() {
    return std::strncmp(g_utility.select_number[0], "0000000000000000", 16) == 0 &&
           std::strncmp(g_utility.select_number[1], "9999999999999999", 16) == 0;
}

// The serial of a tagged record: its 8 or 16 digits, or empty.
void read_serial(StatInput& in, const StatFrame& f, char serial[17]) {
    std::memset(serial, 0, 17);
    in.seek(f.start + kTaggedHeadLength + 4);
    unsigned char head[3];
    if (!in.read_exact(head, 3)) return;
    const int length = le16(head);
    if ((length != 11 && length != 19) || head[2] != kSerialTag) return;
    if (!in.read_exact(serial, length == 11 ? 8 : 16)) std::memset(serial, 0, 17);
}

}  // namespace

std::int64_t stat_file_kilobytes(std::int64_t size) {
    return size / 1000;
}

StatDeleteResult delete_stat_type(StatInput& in, const std::string& path, const char* type12,
                                  const std::function<void(int)>& progress) {
    StatDeleteResult result;
    UtilityState& u = g_utility;
    u.stat_damaged_count = 0;
    u.stat_first_damaged = -1;
    u.stat_path = path;
    const std::int64_t size = in.size();
    const std::int64_t from = stat_date_key(u.select_date[0]);
    const std::int64_t to = stat_date_key(u.select_date[1]);
    const bool any_number = full_number_range();
    std::vector<std::pair<std::int64_t, std::int64_t>> taken;
    std::int64_t shown = 0;
    std::int64_t at = 0;
    StatFrame f;
    for (;;) {
        if (progress && size > 0 && at / 1000 > shown) {
            shown = at / 1000;
            progress(static_cast<int>(static_cast<double>(shown) * 100 / (size * 0.001)));
        }
        const FrameRead r = read_stat_frame(in, at, f);
        if (r == FrameRead::end) break;
        if (r == FrameRead::broken) {
            // Nothing after it can be framed: it and the rest are kept.
            note_damaged_record(f.start);
            ++result.kept;
            break;
        }
        const bool whole = f.start + f.size <= size;
        bool match = whole && !f.damaged && std::memcmp(f.text, type12, 12) == 0;
        if (f.damaged) note_damaged_record(f.start);
        if (match) {
            const std::int64_t key = stat_date_key(f.text + 12);
            match = from <= key && key <= to;
        }
        if (match && !any_number) {
            char serial[17] = {};
            if (f.tagged) read_serial(in, f, serial);
            // A record without a number is outside any narrowed number range.
            match = serial[0] != 0 && stat_number_in_range(serial, false);
        }
        if (match)
            taken.emplace_back(f.start, f.size);
        else
            ++result.kept;
        at = f.start + f.size;
    }
    if (progress) progress(100);
    result.removed = static_cast<std::int64_t>(taken.size());
    if (taken.empty()) {
        report_damaged_stat_records();
        return result;
    }
    const std::string rest = stat_rest_path(path);
    bool ok;
    {
        StatOutput out;
        ok = out.open(rest, "wb");
        std::int64_t pos = 0;
        for (const auto& [start, bytes] : taken) {
            if (!ok) break;
            out.copy_from(in, pos, start - pos);
            pos = start + bytes;
        }
        if (ok) {
            out.copy_from(in, pos, size - pos);
            out.flush_to_disk();
        }
        ok = out.close() && ok;
    }
    if (ok) {
        in.close();
        ok = sys::replace_file(rest, path) == 0;
        in.open(path);
    }
    if (!ok) {
        sys::remove_file(rest);
        show_error("Error in Write File: " + rest + "\nThe statistical data file was not changed.");
        result.ok = false;
        result.removed = 0;
        return result;
    }
    report_damaged_stat_records();
    g_utility_links.delete_ai_type(g_type_name[0]);
    return result;
}
