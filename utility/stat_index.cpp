/*
 * Builds and reads an index of where each type's records lie in the statistics file. The listing
 * scan begins it, adds records and damaged stretches in file order and ends it; a selection then
 * asks for the next place to read. All state is in g_utility.stat_index, including one open run
 * that is stored when another type, damage or the end closes it. The reading cursor decodes runs
 * forwards only and starts over when asked for an earlier place.
 */
#include "utility/stat_index.h"

#include <algorithm>
#include <cstring>

#include "utility/stat_io.h"
#include "utility/stat_reader.h"
#include "utility/utility_state.h"

namespace {

StatTypeIndex& x = g_utility.stat_index;

// Keeps the run being built with its type; false past the bound.
bool close_open_run() {
    if (x.open_type < 0) return true;
    StatTypeRuns& t = x.types[static_cast<std::size_t>(x.open_type)];
    const std::int64_t before = t.runs.held();
    // With the last run ending at 1000, a run from 1500 to 1800 is stored as 500 and 300.
    put_stat_number(t.runs, static_cast<std::uint64_t>(x.open.start - t.last_end));
    put_stat_number(t.runs, static_cast<std::uint64_t>(x.open.end - x.open.start));
    t.last_end = x.open.end;
    x.bytes += t.runs.held() - before;
    // The run is already stored when the bound is found passed, so it is closed in either case.
    x.open_type = -1;
    return x.bytes <= kStatIndexBytes;
}

void step(const StatTypeRuns& t, StatRunCursor& c) {
    // The gap of the next pair counts from the end of this run, so that end is kept before the run
    // is replaced. After the last run it stays as the end of that run.
    c.prev_end = c.has_run ? c.run.end : c.prev_end;
    c.has_run = c.next < t.runs.size();
    if (!c.has_run) return;
    const std::int64_t start =
        c.prev_end + static_cast<std::int64_t>(take_stat_number(t.runs, c.next));
    c.run = {start, start + static_cast<std::int64_t>(take_stat_number(t.runs, c.next))};
}

// Runs are stored as differences and cannot be decoded backwards, so an earlier place means
// starting from the first run.
void rewind(StatRunCursor& c) {
    c = StatRunCursor{};
    x.read_to = -1;
    if (x.cursor_type >= 0) step(x.types[static_cast<std::size_t>(x.cursor_type)], c);
}

void follow_type(const char* name12) {
    // The same name keeps its cursor, so a scan going forwards does not decode the runs again at
    // each call.
    if (x.cursor_name == std::string_view(name12, 12)) return;
    x.cursor_name.assign(name12, 12);
    const auto& list = g_utility.stat_type_list;
    const auto it = std::find(list.begin(), list.end(), x.cursor_name);
    // A type unknown to the index gets -1, which the seek treats as a type without runs.
    x.cursor_type =
        it == list.end() || static_cast<std::size_t>(it - list.begin()) >= x.types.size()
            ? -1
            : static_cast<int>(it - list.begin());
    rewind(x.cursor);
}

}  // namespace

void begin_stat_index(const StatInput& in) {
    drop_stat_index();
    x.version = in.version();
    x.settled = in.settled();
}

bool index_stat_record(int type, std::int64_t start, std::int64_t end) {
    // Successive records of one type only move the end of the open run, so whatever lies between
    // them is included.
    if (type == x.open_type) {
        x.open.end = end;
    } else {
        if (!close_open_run()) return false;
        if (static_cast<std::size_t>(type) >= x.types.size())
            x.types.resize(static_cast<std::size_t>(type) + 1);
        x.open_type = type;
        x.open = {start, end};
    }
    x.last_record = start;
    return true;
}

bool index_stat_damage(std::int64_t start, std::int64_t end) {
    // Damage closes the run, so no run spans a damaged stretch and its records can be taken as
    // whole.
    if (!close_open_run()) return false;
    // The bound is on memory, so growth of the vector's capacity is counted, not the single entry.
    const std::size_t before = x.damaged.capacity();
    x.damaged.push_back({start, end});
    x.bytes += static_cast<std::int64_t>((x.damaged.capacity() - before) * sizeof(StatRun));
    return x.bytes <= kStatIndexBytes;
}

void end_stat_index(std::int64_t covered) {
    if (x.open_type >= 0) {
        // What passes the bound here still fits in memory: it is the last.
        close_open_run();
    }
    x.covered = covered;
    // Only a file whose times would show a change since speaks for itself.
    x.valid = x.settled;
}

void keep_stat_list(const std::vector<std::string>& list) {
    if (!x.valid) return;
    x.list = list;
    x.list_kept = true;
}

bool kept_stat_list(const StatInput& in, std::vector<std::string>& list) {
    if (!x.valid || !x.list_kept || in.version() != x.version) return false;
    list = x.list;
    // A kept list skips the scan, so the damage that scan would have reported is noted again here.
    for (const StatRun& d : x.damaged) note_damaged_record(d.start, d.end - d.start);
    return true;
}

void drop_stat_index() {
    x = StatTypeIndex{};
}

std::int64_t stat_index_seek(StatInput& in, const char* name12, std::int64_t at,
                             std::int64_t& known_end, std::int64_t& passed_record) {
    known_end = passed_record = -1;
    if (!x.valid || at >= x.covered || in.version() != x.version) {
        in.read_window(-1);
        return at;
    }
    follow_type(name12);
    StatRunCursor& c = x.cursor;
    // The cursor has already passed this place; between prev_end and the run it can stay.
    if (at < c.prev_end) rewind(c);
    const StatTypeRuns* t =
        x.cursor_type >= 0 ? &x.types[static_cast<std::size_t>(x.cursor_type)] : nullptr;
    while (t && c.has_run && c.run.end <= at) step(*t, c);
    const bool in_run = t && c.has_run;
    // For a run from 1500 to 1800, a scan at 1000 goes to 1500 and one at 1600 stays there. With
    // no run left it goes to the end of the index.
    const std::int64_t to = !in_run ? x.covered : std::max(at, c.run.start);
    // The stretches are in file order, so a binary search finds the first one starting at or after
    // the scan's place.
    for (auto d = std::lower_bound(x.damaged.begin(), x.damaged.end(), at,
                                   [](const StatRun&r, std::int64_t v) { return r.start < v; });
         d != x.damaged.end() && d->start < to; ++d)
        note_damaged_record(d->start, d->end - d->start);
    if (x.last_record >= at && x.last_record < to) passed_record = x.last_record;
    if (!in_run) {
        in.read_window(-1);
        return to;
    }
    known_end = c.run.end;
    // The runs close ahead are read with this one.
    if (c.run.end > x.read_to) {
        x.read_to = c.run.end;
        // A copy looks ahead, so the real cursor stays on the current run. A gap of 10000 bytes is
        // joined and one of 20000 is not, and the joined end stays within kStatJoinedReach of the
        // start.
        StatRunCursor ahead = c;
        for (;;) {
            step(*t, ahead);
            if (!ahead.has_run || ahead.run.start - x.read_to > kStatJoinedGap ||
                ahead.run.end - to > kStatJoinedReach)
                break;
            x.read_to = ahead.run.end;
        }
    }
    in.read_window(x.read_to);
    return to;
}
