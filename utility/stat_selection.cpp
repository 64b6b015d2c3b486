/*
 * Carries a selection through a statistics file from opening to closing, with its state in
 * g_utility. After open_stat_selection, begin_stat_selection makes the first record current, so
 * each record is decided on before read_next_stat_record moves past it. The automatic path
 * alternates collecting and reading, while manual stepping includes or skips and keeps a ring of
 * 50 pages to step back through. Records to be moved are noted as offset and size until
 * finish_stat_selection hands them to move_stat_records. close_stat_selection comes last, removing
 * the work files and restoring the setup value that begin changed.
 */
#include "utility/stat_selection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/boxes.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "settings/config_text.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/record_scale.h"
#include "utility/stat_job_mark.h"
#include "utility/stat_reader.h"
#include "utility/stat_statistics.h"
#include "utility/utility_state.h"

namespace {

// One shared state serves every function here, so one selection can run at a time.
UtilityState& u = g_utility;

// Kinds 1, 2 and 5 list their records in stat_taken for the extraction target; kind 0 works on
// statistics alone.
bool takes_records(int kind) {
    return kind == 1 || kind == 2 || kind == 5;
}
// A subset of the kinds in takes_records, so finish_stat_selection can leave early on that test
// before asking this one.
bool removes_records(int kind) {
    return kind == 2 || kind == 5;
}
bool manual() {
    return u.collect_mode == 'M' || u.collect_mode == 'm';
}

// Must follow add_stat_record, whose raised counts go into the entry. build_find_entry clears all
// 64 bytes, so note_fit_record, which may put distances from byte 16 on, has to come second.
void write_find_entry(const LoadedType& loaded) {
    unsigned char e[64];
    build_find_entry(e);
    note_fit_record(loaded, e);
    // The fixed size of 64 bytes lets remove_last_included find an entry by its record number.
    u.find_list.write(e, 64);
}

// The limit check of the 'B' mode: every checked group inside its limits
// widened by the suppress value.
bool inside_suppress_limits(const LoadedType& loaded) {
    // Without limits or input curves there is nothing to compare, and the record counts as inside.
    if (!loaded.curves.upper_limit_x || !loaded.curves.lower_limit_x || !loaded.curves.input_data)
        return true;
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    const int st2 = loaded.setup.P_ST2XPT[0][0], st4 = loaded.setup.P_ST4XPT[0][0];
    const int scale = loaded.setup.P_SCALE[0][0];
    for (int g : stat_enabled_groups(loaded)) {
        // A negative value switches the check off for its group; 0 checks against the bare limits.
        const int tol = u.suppress_code[g];
        if (tol < 0) continue;
        // The limit arrays hold the later groups at offsets of their own, while the input curves
        // lie evenly INPUT_BLOCK apart, so the two need separate bases.
        int base = g * MAX_POINTS;
        if (g == GROUP_C2) base = 9000;
        if (g == GROUP_PHASE) base = 10500;
        if (g == GROUP_THD) base = 12000;
        if (g == GROUP_BL) base = 15000;
        if (g == GROUP_R23) base = 18000;
        const std::int16_t* v = loaded.curves.input_data + g * INPUT_BLOCK;
        for (int j = 0; j < n; ++j) {
            int t = tol;
            // The phase tolerance shrinks from the points st2 and st4 on. With tol 10 it becomes 5
            // from st2 and 2 from st4 (2.5 cut to a whole number). The second test overrides the
            // first and does not halve its result again.
            if (g == GROUP_PHASE) {
                if ((scale & 1) && j >= st2) t = static_cast<int>(tol * 0.5);
                if ((scale & 2) && j >= st4) t = static_cast<int>(tol * 0.25);
            }
            // t is an int, so widening a limit cannot wrap at 16 bits. A value exactly on the
            // widened limit still passes.
            if (v[j] > loaded.curves.upper_limit_x[base + j] + t ||
                v[j] < loaded.curves.lower_limit_x[base + j] - t)
                return false;
        }
    }
    return true;
}

// The one way into the statistics for both automatic and manual stepping. add_stat_record comes
// first because it raises stat_included, from which the find entry and the fit take their record
// number.
void include_current(const LoadedType& loaded, bool manual_include) {
    add_stat_record(loaded, u.selection_file);
    write_find_entry(loaded);
    // The position in this list is the record's index, which read_included_records uses to find
    // the record in the statistics file again.
    u.stat_included_at.push_back(u.stat_record_offset);
    u.stat_largest_included = std::max(u.stat_largest_included, u.stat_record_size);
    // Advances even when no selection file is kept. stat_sel_written keeps the highest value
    // reached and does not fall on a step back.
    u.stat_sel_used += stat_selection_stride(loaded);
    u.stat_sel_written = std::max(u.stat_sel_written, u.stat_sel_used);
    if (takes_records(u.stat_mode))
        u.stat_taken.emplace_back(u.stat_record_offset, u.stat_record_size);
    // Tells a later step back that undoing this page means taking a record out, not merely
    // lowering the total.
    if (manual_include && u.stat_page >= 0) u.stat_page_included[u.stat_page] = 1;
}

// Where the read of the record at places[i] ends: the records close after
// it (records of at most `largest` bytes) are read with it, those far off
// with reads of their own.
std::int64_t joined_reach(const std::vector<std::int64_t>& places, std::size_t i,
                          std::int64_t largest) {
    // The gap is measured from start to start, so `largest` is added to allow for the length of
    // the record in between. Starts must also lie within kStatJoinedReach of the first, which
    // bounds the length of one read.
    const std::int64_t first = places[i];
    std::int64_t last = first;
    for (++i; i < places.size() && places[i] - last <= kStatJoinedGap + largest &&
              places[i] - first < kStatJoinedReach;
         ++i)
        last = places[i];
    return last + largest;
}

// Minimum and maximum again from the records still included.
void refold_min_max(const LoadedType& loaded) {
    // Sums can be corrected by subtraction, but a minimum or maximum cannot: the value that set it
    // may have left. Every remaining record is therefore read again from the selection file.
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    const StatGroups groups = stat_enabled_groups(loaded);
    for (int g : groups)
        for (int j = 0; j < n; ++j) {
            // The same starting values as in reset_stat_sums, so that the first record read
            // replaces the minimum.
            u.stat_curves[STAT_MIN + g * MAX_POINTS + j] = CURVE_MAX;
            u.stat_curves[STAT_MAX + g * MAX_POINTS + j] = 0;
        }
    // The file is read through a second handle, which sees the latest records only once they are
    // flushed.
    u.selection_file.flush();
    StatInput in;
    if (!in.open(stat_work_path(kSelectionFileName))) return;
    const std::int64_t stride = stat_selection_stride(loaded);
    std::vector<unsigned char> rec(static_cast<std::size_t>(stride));
    // stat_sel_used sets the end, not the file size, because the bytes of removed records stay
    // behind it until overwritten. The test of stride keeps the loop from running forever when no
    // group or point is enabled.
    for (std::int64_t at = 0; stride > 0 && at + stride <= u.stat_sel_used; at += stride) {
        in.seek(at);
        if (!in.read_exact(rec.data(), stride)) break;
        for (std::size_t c = 0; c < groups.size(); ++c)
            for (int j = 0; j < n; ++j) {
                // c is the place among the enabled groups, not the group number. With n = 100,
                // point 5 of the third enabled group lies at byte (2 * 100 + 5) * 2 = 410.
                const auto v = static_cast<std::int16_t>(le16(rec.data() + (c * n + j) * 2));
                std::int16_t& lo = u.stat_curves[STAT_MIN + groups[c] * MAX_POINTS + j];
                std::int16_t& hi = u.stat_curves[STAT_MAX + groups[c] * MAX_POINTS + j];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    }
}

// Takes the last included record out of the statistics and the files.
void remove_last_included(const LoadedType& loaded) {
    const std::int64_t stride = stat_selection_stride(loaded);
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    const StatGroups groups = stat_enabled_groups(loaded);
    if (u.stat_included < 1 || u.stat_sel_used < stride) return;
    // add_stat_record may still hold the last record back. Left unsettled, it would be folded into
    // the minimum and maximum after refold_min_max had rebuilt them without it.
    settle_stat_sums();
    u.selection_file.flush();
    {
        StatInput in;
        std::vector<unsigned char> rec(static_cast<std::size_t>(stride));
        if (in.open(stat_work_path(kSelectionFileName))) {
            // Records have equal strides, so the last one fills the stride just before
            // stat_sel_used.
            in.seek(u.stat_sel_used - stride);
            if (in.read_exact(rec.data(), stride))
                for (std::size_t c = 0; c < groups.size(); ++c)
                    for (int j = 0; j < n; ++j) {
                        const std::int64_t v =
                            static_cast<std::int16_t>(le16(rec.data() + (c * n + j) * 2));
                        u.stat_sums[groups[c]][j] -= v;
                        u.stat_squares[groups[c]][j] -= v * v;
                    }
        }
    }
    // Gives the space back: the next included record overwrites these bytes after the seek below.
    u.stat_sel_used -= stride;
    if (!u.stat_included_at.empty()) u.stat_included_at.pop_back();
    u.selection_file.seek(u.stat_sel_used);
    // Uses the count before it is lowered, to land on the start of the removed entry: with 5
    // included, byte 4 * 64 = 256.
    u.find_list.seek((u.stat_included - 1) * 64);
    --u.stat_included;
    --u.stat_total;
    // Trims the held records and references to stat_included, so it has to follow the decrement.
    forget_fit_records(loaded);
    if (takes_records(u.stat_mode) && !u.stat_taken.empty()) u.stat_taken.pop_back();
    // Reads up to stat_sel_used and so must come after that was lowered, or the removed record
    // would count again.
    refold_min_max(loaded);
}

}  // namespace

std::string stat_work_path(const char* name) {
    return std::string(g_app.home_path) + "\\" + name;
}

// Staying in the statistics file's folder lets the rest file be renamed over it without crossing
// volumes. A path with no separator gives the bare name, relative to the current folder.
std::string stat_rest_path(const std::string& stat_path) {
    const std::size_t cut = stat_path.find_last_of("\\/:");
    return (cut == std::string::npos ? std::string() : stat_path.substr(0, cut + 1)) +
           kRestFileName;
}

bool same_stat_file(const std::string& a, const std::string& b) {
    return sys::same_file(a, b);
}

bool open_stat_selection(const std::string& stat_path, int kind, char collect_mode,
                         const std::string& extract_path, bool overwrite, const StatReading& how) {
    u.stat_path = stat_path;
    u.stat_mode = static_cast<std::int16_t>(kind);
    u.collect_mode = collect_mode;
    // Kind 0 gets an empty target and no overwriting whatever the caller passed, so later steps
    // need not check the kind for it.
    u.extract_path = takes_records(kind) ? extract_path : std::string();
    u.extract_overwrite = takes_records(kind) && overwrite;
    // Checked before recovery and opening, so a refused target leaves the files untouched.
    if (takes_records(kind) && (extract_path.empty() || same_stat_file(extract_path, stat_path))) {
        show_error("The destination file cannot be the statistical data file:\n" + extract_path);
        return false;
    }
    // What an earlier job left unfinished is undone first.
    if (!recover_stat_jobs()) return false;
    // Cleared so that the message cannot show a reason left over from an earlier call.
    errno = 0;
    if (!u.stat_file.open(stat_path, how)) {
        show_open_error(stat_path, errno);
        return false;
    }
    return true;
}

bool begin_stat_selection(LoadedType& loaded) {
    u.stat_miss_count = 0;
    clear_damaged_records();
    u.stat_sel_used = u.stat_sel_written = 0;
    u.stat_taken.clear();
    u.stat_included_at.clear();
    // The included curves are read again from the statistics file, unless a
    // step back needs them or the job takes the records out of that file.
    u.selection_kept = manual() || removes_records(u.stat_mode);
    u.selection_file.close();
    // Left closed otherwise, and add_stat_record then writes no curves because it tests is_open().
    if (u.selection_kept) u.selection_file.open(stat_work_path(kSelectionFileName), "wb");
    u.find_list.open(stat_work_path(kFindListName), "wb");
    u.util_puls_on = loaded.setup.PULS_ON[0][0];
    // Held at 0 for the whole selection and put back by close_stat_selection. A second begin
    // without that close would save the 0 as the value to restore.
    loaded.setup.PULS_ON[0][0] = 0;
    u.stat_end = 0;
    u.stat_page = -1;
    u.stat_ring_pos = -1;
    u.stat_ring_count = 0;
    u.stat_back_steps = 0;
    // With -1 the first record gets running number 0 even if its text equals the cleared previous
    // text.
    u.stat_same_seq = -1;
    std::memset(u.stat_prev_text, 0, sizeof u.stat_prev_text);
    u.stat_date_line.clear();
    u.stat_sn_line.clear();
    u.stat_next_offset = u.stat_record_offset = u.stat_section_offset = 0;
    u.stat_file_end =
        find_first_stat_record(loaded, u.stat_file, u.stat_next_offset, u.stat_record_offset,
                               u.stat_mode, u.stat_section_offset);
    if (u.stat_file_end >= 0) take_records_onto_type_scale(loaded, u.stat_mode);
    reset_stat_sums(loaded);
    // Slot 49 comes before page 0 in the ring, (0 + 49) % 50, so a step back from the first page
    // finds here the offset from which the first record is read again.
    u.stat_page_next[49] = u.stat_record_offset;
    if (u.stat_file_end < 0) {
        u.stat_end = 1;
    } else if (manual()) {
        u.stat_page = 0;
        // A page's entry is the offset at which reading goes on after its record, not the offset
        // of the record itself.
        u.stat_page_next[0] = u.stat_next_offset;
        u.stat_back_steps = 1;
    }
    return u.stat_file_end >= 0;
}

// Manual stepping: the decision that ended the selection still has a page
// of its own, so that Back undoes that decision and not the one before.
void close_last_page() {
    if (!manual() || u.stat_page < 0) return;
    // If page 7 held the last record, page 8 becomes an empty closing page. Back then takes 7 as
    // the page before and undoes its decision.
    u.stat_page = static_cast<std::int16_t>((u.stat_page + 1) % 50);
    u.stat_page_next[u.stat_page] = u.stat_next_offset;
    u.stat_page_included[u.stat_page] = 0;
    u.stat_back_steps = static_cast<std::int16_t>(std::min(u.stat_back_steps + 1, 49));
}

int read_next_stat_record(LoadedType& loaded) {
    if (u.stat_end) return 1;
    // Tested before reading: with a count of 100, the call after the 100th included record ends
    // the selection without looking further. Skipped records do not count.
    if (u.stat_included >= u.select_date_count || u.stat_included >= u.select_number_count) {
        u.stat_end = 1;
        close_last_page();
        return 1;
    }
    int r = 1;
    // Kind 5 moves records as they stand and gathers no curves, so its scan goes without the scale
    // steps of the other kinds.
    if (u.stat_mode == 5) {
        r = scan_next_copy_record(loaded, u.stat_file, u.stat_file_end, u.stat_next_offset,
                                  u.stat_record_offset);
    } else {
        {
            // Lives for the scan alone; its block ends before the record found is brought onto the
            // type's scale.
            const RecordScaleForScan records_scale(loaded);
            r = scan_next_stat_record(loaded, u.stat_file, u.stat_file_end, u.stat_next_offset,
                                      u.stat_record_offset, u.stat_mode, u.stat_section_offset);
        }
        if (r == 0) bring_record_onto_type_scale(loaded);
    }
    u.stat_end = static_cast<std::int16_t>(r);
    if (r != 0) close_last_page();
    if (r == 0 && manual()) {
        // The page after 49 is 0, and the oldest entry is overwritten. The cap of 49 on the steps
        // keeps Back from reaching into overwritten pages.
        u.stat_page = static_cast<std::int16_t>((u.stat_page + 1) % 50);
        u.stat_page_next[u.stat_page] = u.stat_next_offset;
        u.stat_back_steps = static_cast<std::int16_t>(std::min(u.stat_back_steps + 1, 49));
    }
    return r;
}

void collect_stat_record(const LoadedType& loaded) {
    // No first record was found, so there is no current record to take.
    if (u.stat_end && u.stat_file_end < 0) return;
    // Copying leaves stat_included and the sums alone and notes just the place and size for the
    // end.
    if (u.stat_mode == 5) {
        u.stat_taken.emplace_back(u.stat_record_offset, u.stat_record_size);
        return;
    }
    if (u.collect_mode == 'B' && !inside_suppress_limits(loaded)) {
        // A record outside the limits still counts as seen, so the total runs ahead of the
        // included number.
        ++u.stat_total;
        return;
    }
    include_current(loaded, false);
}

// Settles at once, so the sums, minimum and maximum hold this record on return. The automatic path
// puts that off to the end of a slice or of the job.
void include_stat_record(const LoadedType& loaded) {
    include_current(loaded, true);
    settle_stat_sums();
}

// Raises the total alone; the cleared page flag makes a step back lower it again without touching
// the statistics.
void skip_stat_record() {
    ++u.stat_total;
    if (u.stat_page >= 0) u.stat_page_included[u.stat_page] = 0;
}

// Only moves the position; the caller has to read the next record afterwards. From page 7 the page
// becomes 5 and the offset the one after record 5, so the next read brings record 6 back as page
// 6. In the ring, adding 49 modulo 50 goes one page back.
bool step_back_stat_record(const LoadedType& loaded) {
    if (u.stat_page < 0) return false;
    const int p = (u.stat_page + 49) % 50;
    // The page read again (p, or at the oldest the page shown) keeps its
    // running number.
    const int again = u.stat_back_steps < 2 ? u.stat_page : p;
    // note_shown_stat_record adds one when the text equals the previous text, and the copy below
    // makes them equal. A page stored with number 3 is set to 2 here and shows 3 again.
    u.stat_same_seq = static_cast<std::int16_t>(u.stat_page_seq[again] - 1);
    std::memcpy(u.stat_prev_text, u.stat_page_text[again], sizeof u.stat_prev_text);
    if (u.stat_back_steps < 2) {
        u.stat_page = static_cast<std::int16_t>(p);
        u.stat_next_offset = u.stat_page_next[p];
        // Cleared even when nothing is undone, so that the page shown can be read again after the
        // end was reached.
        u.stat_end = 0;
        --u.stat_back_steps;
        return false;
    }
    const int before = (p + 49) % 50;
    u.stat_page = static_cast<std::int16_t>(before);
    // The read that follows adds one, so each step back costs one step in all.
    u.stat_back_steps -= 2;
    // Decisions are undone newest first, so the last included record is the one of page p.
    if (u.stat_page_included[p])
        remove_last_included(loaded);
    else
        --u.stat_total;
    u.stat_page_included[p] = 0;
    u.stat_next_offset = u.stat_page_next[before];
    u.stat_end = 0;
    return true;
}

// Call it once for each record read: a second call would find the record's own text as the
// previous one and raise its running number.
void note_shown_stat_record() {
    const bool tagged = is_tagged_kind(u.stat_record_kind);
    const char* text = u.stat_record_text;
    // Records in a row that agree in their first 22 characters are numbered 0, 1, 2 and so on; a
    // different text starts again at 0.
    u.stat_same_seq = std::strncmp(text, u.stat_prev_text, 22) == 0
                          ? static_cast<std::int16_t>(u.stat_same_seq + 1)
                          : std::int16_t{0};
    if (manual() && u.stat_page >= 0) {
        u.stat_page_seq[u.stat_page] = u.stat_same_seq;
        std::memcpy(u.stat_page_text[u.stat_page], text, sizeof u.stat_page_text[0]);
        std::memcpy(u.stat_page_serial[u.stat_page], u.stat_serial_text,
                    sizeof u.stat_page_serial[0]);
    }
    std::memcpy(u.stat_prev_text, text, sizeof u.stat_prev_text);
    std::string date(text + 12, strnlen(text + 12, tagged ? 12 : 10));
    if (!tagged) {
        char seq[8];
        // The remainder keeps the suffix to two digits: 7 gives "-07" and 123 gives "-23".
        std::snprintf(seq, sizeof seq, "-%02d", u.stat_same_seq % 100);
        date += seq;
    }
    u.stat_date_line = "Date:" + date;
    u.stat_sn_line = tagged
                         ? "Sn:" + std::string(u.stat_serial_text, strnlen(u.stat_serial_text, 16))
                         : std::string("Sn:                ");
}

// Further reads return 1 until a step back clears the flag. No file is written here; that is left
// to finish_stat_selection.
void end_stat_selection() {
    u.stat_end = 1;
}

bool tell_stat_damage_before_change(const std::string& path) {
    if (g_utility.stat_damaged_count == 0 || g_utility.stat_damage_told) return false;
    // report_damaged_stat_records tests the same flag, so the user hears of the damage from one of
    // the two, not both.
    g_utility.stat_damage_told = true;
    show_warning(nullptr, path + ": " + std::to_string(g_utility.stat_damaged_count) +
                              " damaged record(s) found, the first at byte " +
                              std::to_string(g_utility.stat_first_damaged) + " (" +
                              std::to_string(g_utility.stat_first_damaged_size) +
                              " bytes).\nThey are kept in the file as they are.");
    return true;
}

// The order is what makes the job recoverable: mark, target, rest file, mark again, rename, mark
// removed. Records leave the statistics file only after their copies have been flushed and closed.
bool move_stat_records(StatInput& in, const std::string& stat_path, const StatTaken& taken,
                       const std::string& target, bool remove, bool overwrite) {
    StatJobMark mark;
    if (!target.empty()) {
        mark.target = target;
        mark.overwrite = overwrite;
        mark.target_before = overwrite ? 0 : sys::file_size(target).value_or(0);
        mark.target_after = mark.target_before;
        // The sizes before and after let an unfinished append be recognised and cut back. A target
        // of 1000 bytes receiving records of 200 and 300 is noted as 1000 and 1500.
        for (const auto& record : taken)
            mark.target_after += static_cast<std::uint64_t>(record.second);
    }
    // The records taken go where the target's own stay until they are whole.
    const std::string written = overwrite ? stat_target_work(target) : target;
    if (remove) mark.rest = stat_rest_path(stat_path);
    std::string why;
    if (!write_stat_job_mark(mark, &why)) {
        show_error("Error in Write File: " + why + "\nThe statistical data file was not changed.");
        return false;
    }
    // Anything short of the whole job is undone: the target cut back, the
    // rest file removed.
    // `what`: the file that failed and the system's reason.
    auto fail = [&](const std::string& what) {
        if (!mark.rest.empty()) sys::remove_file(mark.rest);
        // The mark goes only when the target could be cut back; otherwise it stays for
        // recover_stat_jobs.
        if (cut_back_stat_target(mark)) remove_stat_job_mark();
        show_error("Error in Write File: " + what + "\nThe statistical data file was not changed.");
        return false;
    };
    auto failed_output = [&](const std::string& file, const StatOutput& out) {
        return fail(file + sys::reason_line(out.error()));
    };
    if (!target.empty()) {
        StatOutput out;
        if (!out.open(written, overwrite ? "wb" : "ab")) return failed_output(target, out);
        // The copies are not tested one by one; the result of close() decides whether the target
        // was written.
        for (const auto& [start, size] : taken) out.copy_from(in, start, size);
        out.flush_to_disk();
        if (!out.close()) return failed_output(target, out);
    }
    if (remove) {
        StatOutput out;
        bool ok = out.open(mark.rest, "wb");
        std::int64_t at = 0;
        // Copies the stretches between the taken records, which must be in file order without
        // overlap. In a file of 1000 bytes with (100, 50) and (300, 100) taken, these are 0 to 100
        // and 150 to 300; the stretch from 400 to the end follows after the loop.
        for (const auto& [start, size] : taken) {
            if (!ok) break;
            out.copy_from(in, at, start - at);
            at = start + size;
        }
        if (ok) {
            out.copy_from(in, at, in.size() - at);
            out.flush_to_disk();
        }
        // close() stands first so that it runs even when an earlier step has failed.
        ok = out.close() && ok;
        if (!ok) return failed_output(mark.rest, out);
        // Noted before the rename, so the mark on disk shows that the rest file was complete and
        // about to take the old file's place.
        mark.replace = true;
        if (!write_stat_job_mark(mark, &why)) return fail(why);
        const StatReading how = in.reading();
        // An open file may not be replaceable, so the input is closed for the rename. It is opened
        // again whether or not that worked, because callers go on using it; errno is saved first,
        // since opening may change it.
        in.close();
        ok = sys::replace_file(mark.rest, stat_path) == 0;
        const int err = ok ? 0 : errno;
        in.open(stat_path, how);
        if (!ok) return fail(mark.rest + sys::reason_line(err));
    }
    if (overwrite && sys::replace_file(written, target) != 0) {
        const int err = errno;
        if (!remove) return fail(target + sys::reason_line(err));
        // They are out of the statistics file: the mark stays, and the next
        // start puts them in the target's place.
        show_error("Error in Write File: " + target + sys::reason_line(err) +
                   "\nThe records taken out are kept in " + written +
                   " until the next start of the program puts them in its place.");
        return false;
    }
    // Removed last: while the mark exists, the job counts as unfinished.
    remove_stat_job_mark();
    return true;
}

bool read_included_records(LoadedType& loaded, const std::vector<std::int64_t>& indices,
                           const IncludedRecordVisit& each) {
    const std::int64_t stride = stat_selection_stride(loaded);
    if (stride <= 0) return false;
    std::vector<unsigned char> buf(static_cast<std::size_t>(stride));
    if (u.selection_kept) {
        u.selection_file.flush();
        StatInput in;
        if (!in.open(stat_work_path(kSelectionFileName))) return false;
        // A selection file that ends early stops the reading at its end.
        const std::int64_t used = std::min(u.stat_sel_used, in.size());
        std::vector<std::int64_t> places(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i) places[i] = indices[i] * stride;
        std::int64_t read_to = -1;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const std::int64_t at = places[i];
            // One window serves neighbouring records; a new one is set when a record starts at or
            // beyond the end of the last.
            if (at >= read_to) read_to = joined_reach(places, i, stride);
            in.read_window(read_to);
            in.seek(at);
            if (at + stride > used || !in.read_exact(buf.data(), stride)) break;
            each(indices[i], buf.data());
        }
        return true;
    }
    if (!u.stat_file.is_open() || !loaded.curves.input_data) return false;
    std::vector<std::int64_t> places;
    places.reserve(indices.size());
    {
        // Walks both lists once, so the indices must rise strictly: a repeated index would never
        // match again and would end the list of places there. An index beyond the included records
        // simply yields no place.
        auto wanted = indices.begin();
        std::int64_t index = 0;
        for (auto it = u.stat_included_at.begin();
             it != u.stat_included_at.end() && wanted != indices.end(); ++it, ++index)
            if (index == *wanted) {
                places.push_back(*it);
                ++wanted;
            }
    }
    // Read into a copy of the current curves, with the read buffers of the
    // record read last kept, so that the reading changes nothing the windows
    // show.
    std::vector<std::int16_t> curves(loaded.curves.input_data,
                                     loaded.curves.input_data + GROUP_COUNT * INPUT_BLOCK);
    std::int16_t* const shown = loaded.curves.input_data;
    const StatReadBuffers kept = keep_stat_read_buffers();
    loaded.curves.input_data = curves.data();
    StatInput& in = u.stat_file;
    // At least 1, so that a read window is never empty.
    const std::int64_t largest = std::max<std::int64_t>(u.stat_largest_included, 1);
    std::int64_t read_to = -1;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i] >= read_to) read_to = joined_reach(places, i, largest);
        in.read_window(read_to);
        // Leaves the loop rather than the function: the pointer and buffers swapped above must be
        // put back, or input_data would go on pointing into the local copy.
        if (!reread_stat_curves(loaded, in, places[i])) break;
        bring_record_onto_type_scale(loaded);
        pack_stat_record(loaded, buf.data());
        each(indices[i], buf.data());
    }
    in.read_window(-1);
    loaded.curves.input_data = shown;
    restore_stat_read_buffers(kept);
    return true;
}

// Sums and work files are brought up to date for every kind, before the early return for kind 0.
// The taken records are moved after that.
bool finish_stat_selection(const LoadedType& loaded) {
    settle_stat_sums();
    u.selection_file.flush();
    u.find_list.flush();
    if (!takes_records(u.stat_mode)) return true;
    // With nothing taken the statistics file is left alone, and so is the target unless it was to
    // be overwritten.
    if (u.stat_taken.empty()) {
        if (!u.extract_overwrite) return true;
        // Overwritten with nothing: empty, whole or not at all.
        int err = 0;
        if (sys::replace_whole(u.extract_path, stat_target_work(u.extract_path), "", "wb", &err) ==
            sys::WholeWrite::done)
            return true;
        show_error("Error in Write File: " + u.extract_path + sys::reason_line(err));
        return false;
    }
    StatInput& in = u.stat_file;
    if (removes_records(u.stat_mode)) {
        // Told of damage anywhere in the file before anything changes.
        if (!u.stat_end) count_damaged_stretches(in, u.stat_next_offset);
        tell_stat_damage_before_change(u.stat_path);
    }
    if (!move_stat_records(in, u.stat_path, u.stat_taken, u.extract_path,
                           removes_records(u.stat_mode), u.extract_overwrite))
        return false;
    // Their offsets belong to a job that is done; kept, a second finish would move the same
    // records again.
    u.stat_taken.clear();
    if (!removes_records(u.stat_mode)) return true;
    // Reopened: the offsets of the old file mean nothing in the new one.
    u.stat_file_end = in.size();
    u.stat_next_offset = u.stat_file_end;
    g_utility_links.delete_ai_type(loaded.type_name[0]);
    return true;
}

int stat_progress_percent() {
    const std::int64_t size = u.stat_file.size();
    // Also keeps an empty or unopened size of 0 out of the division below. An offset of 250 in
    // 1000 bytes gives 25.
    if (size <= 0 || u.stat_end) return 100;
    return static_cast<int>(std::min<std::int64_t>(u.stat_next_offset, size) * 100 / size);
}

// Expects a current record that has not been collected, as begin or the previous slice leaves it.
// The time is checked after each record, so even a budget of 0 gets one record further.
bool collect_stat_slice(LoadedType& loaded, int budget_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms);
    while (!u.stat_end) {
        collect_stat_record(loaded);
        read_next_stat_record(loaded);
        if (std::chrono::steady_clock::now() >= until) break;
    }
    // Between slices no record stays held back, so the sums match stat_included whenever the
    // caller looks.
    settle_stat_sums();
    return u.stat_end != 0;
}

bool run_stat_batch(LoadedType& loaded,
                    const std::function<void(std::int64_t records, int percent)>& progress) {
    // When nothing is found stat_end is already set and the loop is passed over.
    // finish_stat_selection still runs, so a target to be overwritten is emptied all the same.
    const bool found = begin_stat_selection(loaded);
    int shown = -1;
    while (!u.stat_end) {
        collect_stat_record(loaded);
        read_next_stat_record(loaded);
        const int percent = stat_progress_percent();
        // Starting from -1 lets 0 percent be reported too. The end of the selection counts as 100,
        // so the last report is 100.
        if (progress && percent > shown) {
            shown = percent;
            progress(static_cast<std::int64_t>(u.stat_taken.size()), percent);
        }
    }
    const bool written = finish_stat_selection(loaded);
    report_damaged_stat_records();
    return found && written;
}

// Files are closed before they are removed, since an open one may refuse deletion. Belongs after a
// begin, whose saved PULS_ON value it puts back.
void close_stat_selection(LoadedType& loaded) {
    u.selection_file.close();
    u.selection_kept = false;
    u.stat_included_at.clear();
    u.find_list.close();
    u.stat_file.close();
    sys::remove_file(stat_work_path(kSelectionFileName));
    sys::remove_file(stat_work_path(kFindListName));
    sys::remove_file(stat_work_path(kRestFileName));
    loaded.setup.PULS_ON[0][0] = u.util_puls_on;
}

void report_damaged_stat_records() {
    if (u.stat_damaged_count == 0 || u.stat_damage_told) return;
    u.stat_damage_told = true;
    show_error(u.stat_path + ": " + std::to_string(u.stat_damaged_count) +
               " damaged record(s) skipped, the first at byte " +
               std::to_string(u.stat_first_damaged) + " (" +
               std::to_string(u.stat_first_damaged_size) + " bytes).");
}
