/*
 * Scans the statistics file for records that match a type name, a date range and, if narrowed, a
 * number range, and has the matches taken out in a single move. The scan itself changes nothing:
 * it gathers start and size pairs, which move_stat_records applies once the end is reached. The
 * ranges come from g_utility, so they must be set before the call.
 */
#include "utility/delete_type.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/boxes.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/stat_reader.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {

// The full range also admits records that have no serial, because delete_stat_type then skips the
// serial test.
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
    // The length counts its own two bytes, the tag and the digits: 11 leaves 8 digits, 19 leaves
    // 16.
    const int length = le16(head);
    if ((length != 11 && length != 19) || head[2] != kSerialTag) return;
    if (!in.read_exact(serial, length == 11 ? 8 : 16)) std::memset(serial, 0, 17);
}

}  // namespace

std::int64_t stat_file_kilobytes(std::int64_t size) {
    return size / 1000;
}

StatDeleteResult delete_stat_type(const LoadedType& loaded, StatInput& in, const std::string& path,
                                  const char* type12, const std::function<void(int)>& progress) {
    StatDeleteResult result;
    UtilityState& u = g_utility;
    clear_damaged_records();
    u.stat_path = path;
    const std::int64_t size = in.size();
    const std::int64_t from = stat_date_key(u.select_date[0]);
    const std::int64_t to = stat_date_key(u.select_date[1]);
    const bool any_number = full_number_range();
    StatTaken taken;
    int shown = -1;
    std::int64_t at = 0;
    StatFrame f;
    for (;;) {
        if (progress && size > 0) {
            // The bar moves by thousands of bytes; it is told only when its
            // percentage changes.
            const int percent =
                static_cast<int>(static_cast<double>(at / 1000) * 100 / (size * 0.001));
            if (percent != shown) progress(shown = percent);
        }
        // Damaged stretches are passed and kept byte for byte: only whole
        // records of the type go.
        if (!next_whole_stat_record(in, size, at, f)) break;
        // Moved on before the tests, so kept and taken records alike advance the scan.
        at = f.start + f.size;
        bool match = std::memcmp(f.text, type12, 12) == 0;
        if (match) {
            // The date text directly follows the 12-character type name; both ends of the range
            // are included.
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
    }
    // Also reached for an empty file, for which the loop reports no percentage.
    if (progress && shown != 100) progress(100);
    result.removed = static_cast<std::int64_t>(taken.size());
    if (taken.empty()) {
        report_damaged_stat_records();
        return result;
    }
    tell_stat_damage_before_change(path);
    if (!move_stat_records(in, path, taken, std::string(), true)) {
        result.ok = false;
        result.removed = 0;
        return result;
    }
    // Reached only after a successful move, so a failed or empty delete leaves the linked data
    // alone.
    g_utility_links.delete_ai_type(loaded.type_name[0]);
    return result;
}
