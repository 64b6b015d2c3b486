/*
 * Keeps the running statistics in a binary file of fixed layout and reads them back.
 * visit_snapshot alone sets the order of the items; Writer, Reader and Checker are visitors passed
 * through it, so the three cannot drift apart. A load checks the length, reads into a separate
 * copy, checks the values and only then replaces run_state.run_stats. count_unit_in_run_snapshot
 * instead adds one unit to the file and leaves the statistics in memory alone. The length is the
 * only sign of whether a third system is stored.
 */
#include "run/run_snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/unit_stores.h"
#include "settings/config_text.h"
#include "typedb/typedb_state.h"

namespace {

// A sum of running unit numbers: any 32-bit value, as it wraps past 2^31.
struct NumberSum {
    // A type of its own picks its own overload in each visitor: Checker lets a negative sum pass
    // here, while it refuses a negative plain count.
    std::int32_t& value;
};

// The one description of a system block in file order, for both directions
// and for the check of what was read; each item comes with its label.
template <class Visit>
void visit_system_block(RunStatistics& st, int k, int s, Visit&& visit) {
    // The order of the visits is the file layout. Swapping two items of equal size would keep the
    // length valid, yet existing files would be read into the wrong fields.
    for (int e = 0; e < 2; ++e) {
        visit(NumberSum{st.unit_index_sum[k][s][e]}, "unit number sum", k, s);
        visit(st.unit_count[k][s][e], "unit count", k, s);
    }
    for (int r = 0; r < kStatRows; ++r) {
        visit(st.row_count[k][s][r], "row count", k, s);
        visit(NumberSum{st.row_index_sum[k][s][r]}, "row number sum", k, s);
        visit(st.sum_x[k][s][r], "sum of x", k, s);
        visit(st.sum_xn[k][s][r], "sum of x times n", k, s);
        visit(st.sum_nn[k][s][r], "sum of n squared", k, s);
        visit(st.sum_xx[k][s][r], "sum of x squared", k, s);
    }
    for (int e = 0; e < 2; ++e) {
        visit(st.approved_count[k][s][e], "approved count", k, s);
        visit(st.rejected_count[k][s][e], "rejected count", k, s);
    }
    for (int t = 0; t < kRejectCounters; ++t) visit(st.reject_count[k][s][t], "reject count", k, s);
}

template <class Visit>
void visit_snapshot(RunStatistics& st, bool third_system, Visit&& visit) {
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        // The last values belong to no system; -1 makes Checker leave the system out of its
        // message.
        for (int r = 0; r < kStatRows; ++r) visit(st.last_value[k][r], "last value", k, -1);
        for (int s = 0; s < 2; ++s) visit_system_block(st, k, s, visit);
    }
    visit.names(0, 2);
    // All data of the third system, its name included, comes after everything else, so a file of
    // two systems is exactly the beginning of one of three.
    if (!third_system) return;
    for (int k = 0; k < CHAIN_STEPS; ++k) visit_system_block(st, k, 2, visit);
    visit.names(2, 3);
}

template <class T>
void put(std::string& out, T v) {
    // Writes the low byte first: the 32-bit value 258 becomes 02 01 00 00. Copying a 4-byte value
    // into the 8-byte word this way relies on a little-endian machine, and Reader does the same in
    // reverse.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (std::size_t i = 0; i < sizeof v; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

using TypeNames = char[SYSTEM_COUNT][NAME_SIZE];

struct Writer {
    const TypeNames& type_names;
    std::string out;
    void operator()(std::int32_t v, const char*, int, int) { put(out, v); }
    void operator()(double v, const char*, int, int) { put(out, v); }
    void operator()(NumberSum v, const char*, int, int) { put(out, v.value); }
    void names(int from, int to) {
        for (int s = from; s < to; ++s) {
            // At most NAME_SIZE - 1 characters are taken and the rest is filled with zeros, so
            // each name has a fixed length and a terminator.
            const std::size_t n = strnlen(type_names[s], NAME_SIZE - 1);
            out.append(type_names[s], n);
            out.append(NAME_SIZE - n, '\0');
        }
    }
};

struct Reader {
    // Only a view: the bytes must outlive the Reader. It does no length check of its own, so
    // whole_snapshot must have accepted them before.
    std::string_view in;
    std::size_t at = 0;
    TypeNames stored{};
    template <class T>
    void operator()(T& v, const char*, int, int) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof v; ++i)
            bits |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
        at += sizeof v;
        std::memcpy(&v, &bits, sizeof v);
    }
    void operator()(NumberSum v, const char* label, int k, int s) { (*this)(v.value, label, k, s); }
    void names(int from, int to) {
        for (int s = from; s < to; ++s, at += NAME_SIZE)
            std::memcpy(stored[s], in.data() + at, NAME_SIZE);
    }
    // A name equals the stored one up to its terminator, 12 at most.
    bool same_name(int s, const char* name) const {
        for (int i = 0; i < NAME_SIZE - 1 && name[i] != '\0'; ++i)
            if (name[i] != stored[s][i]) return false;
        return true;
    }
    // The same, blanks at the end left out of both.
    bool same_blank_padded_name(int s, std::string_view name) const {
        auto trimmed = [](std::string_view v) {
            // Without a terminator find gives npos and the cut falls at NAME_SIZE - 1. "AB" and
            // "AB  " compare equal.
            v = v.substr(0, std::min<std::size_t>(v.find('\0'), NAME_SIZE - 1));
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            return v;
        };
        return trimmed(name) == trimmed(std::string_view(stored[s], NAME_SIZE));
    }
};

// The first value that the running statistics never hold: a count below 0,
// a sum that is no finite number.
struct Checker {
    std::string problem;
    void operator()(std::int32_t v, const char* label, int k, int s) {
        if (v < 0) note(label, k, s, std::to_string(v));
    }
    void operator()(NumberSum, const char*, int, int) {}
    void operator()(double v, const char* label, int k, int s) {
        if (!std::isfinite(v)) note(label, k, s, std::to_string(v));
    }
    void names(int, int) {}
    void note(const char* label, int k, int s, const std::string& value) {
        // Keeps the first problem only, so the message names the earliest bad item in file order.
        if (!problem.empty()) return;
        problem = std::string("the ") + label + " of chain step " + std::to_string(k + 1) +
                  (s >= 0 ? ", system " + std::to_string(s + 1) : std::string()) + " is " + value;
    }
};

// Writes all three systems regardless of the settings; a caller that needs the short form cuts the
// end off.
std::string snapshot_bytes(RunStatistics& st, const TypeNames& names) {
    Writer w{names, {}};
    w.out.reserve(kSnapshotThreeSystems);
    visit_snapshot(st, true, w);
    return w.out;
}

// Only the two exact lengths pass, so a file cut off in the middle is refused as a whole.
bool whole_snapshot(const std::optional<std::string>& bytes) {
    return bytes &&
           (bytes->size() == kSnapshotTwoSystems || bytes->size() == kSnapshotThreeSystems);
}

bool replace_snapshot(std::string_view home, std::string_view bytes) {
    std::string why;
    const auto r =
        settings::replace_file_in_home_said_once(home, kRunSnapshotFile, bytes, "wb", &why);
    // Other results than these two give no message from here, but still return false unless the
    // file was replaced.
    if (r == settings::ReplaceResult::CannotCreate || r == settings::ReplaceResult::WriteFailed)
        say_run_file_unwritten(kRunSnapshotFile, why,
                               "the On-Screen statistics reloaded at the next start miss the units "
                               "counted since it was last written.");
    return r == settings::ReplaceResult::Done;
}

}  // namespace

std::string run_snapshot_bytes(const LoadedType& loaded) {
    return snapshot_bytes(run_state.run_stats, loaded.type_name);
}

bool save_run_snapshot(const LoadedType& loaded, std::string_view home) {
    return replace_snapshot(home, run_snapshot_bytes(loaded));
}

int load_run_snapshot(const LoadedType& loaded, std::string_view home) {
    const auto bytes = sys::read_all(settings::home_file(home, kRunSnapshotFile));
    // Cleared before any check, so each way out with a missing or refused file leaves empty
    // statistics.
    clear_run_statistics();
    if (!bytes) return 0;
    if (!whole_snapshot(bytes)) {
        show_error(
            "V7S_RUN.BIN has not the length of the On-Screen statistics.\nThe statistics "
            "were reset.");
        return 0;
    }
    Reader r{*bytes};
    const bool third = bytes->size() == kSnapshotThreeSystems;
    // Starts from the cleared statistics, so what the file does not hold, such as the third system
    // of a short file, stays cleared.
    auto read = std::make_unique<RunStatistics>(run_state.run_stats);
    visit_snapshot(*read, third, r);
    Checker check;
    visit_snapshot(*read, third, check);
    if (!check.problem.empty()) {
        show_error("V7S_RUN.BIN holds a value the On-Screen statistics never take:\n" +
                   check.problem + ".\nThe statistics were reset.");
        return 0;
    }
    run_state.run_stats = *read;
    // The counts are already in place when 1 is returned: the caller has to ask whether to keep or
    // clear them. Names are compared only for the systems the file holds.
    for (int s = 0; s < (third ? 3 : 2); ++s)
        if (!r.same_name(s, loaded.type_name[s])) return 1;
    return 0;
}

bool count_unit_in_run_snapshot(std::string_view home, const UnitCount& unit) {
    const int s = unit.system, k = unit.step;
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return false;
    const std::string path = settings::home_file(home, kRunSnapshotFile);
    const auto bytes = sys::read_all(path);
    if (!whole_snapshot(bytes)) return false;
    const bool third = bytes->size() == kSnapshotThreeSystems;
    // A short file has no place for the third system, and adding one would change its form.
    if (s == 2 && !third) return false;
    auto st = std::make_unique<RunStatistics>();
    // Fields that are not part of the file get a defined value.
    std::memset(st.get(), 0, sizeof *st);
    Reader r{*bytes};
    visit_snapshot(*st, third, r);
    // Counts of another type, or counts that already hold the unit.
    if (!r.same_blank_padded_name(s, unit.type) || st->unit_count[k][s][0] != unit.counted_before)
        return false;
    count_unit_number(st->unit_count[k][s][0], st->unit_index_sum[k][s][0]);
    (unit.rejected ? st->rejected_count : st->approved_count)[k][s][0] += 1;
    // Writes back the names that were in the file, so those of the other systems stay as they
    // were.
    std::string out = snapshot_bytes(*st, r.stored);
    // Cutting is enough to return to the short form, because the third system stands at the end.
    if (!third) out.resize(kSnapshotTwoSystems);
    return replace_snapshot(home, out);
}
