#include "run/unit_stores.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/sync_batch.h"
#include "platform/sys/text_lines.h"
#include "run/ave_log.h"
#include "run/result_records.h"
#include "run/run_mode.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/stat_data_file.h"
#include "run/whole_appends.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"

namespace {

bool result_file_due(const LoadedType& loaded, int s) {
    return global_option_on(18) || (global_option_auto(18) && (loaded.setup.SAVE[s] & 4));
}

bool text_form() {
    return g_settings.global_settings[19][0] == 'T';
}

std::string padded(const char* text, std::size_t width) {
    std::string out(text, strnlen(text, width));
    out.resize(width, ' ');
    return out;
}

// The record count in a table's header (0 when there is none).
std::uint64_t table_count(const std::string& path) {
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return 0;
    unsigned char head[8] = {};
    const bool read = std::fread(head, 1, 8, f) == 8;
    std::fclose(f);
    if (!read) return 0;
    return head[4] | head[5] << 8 | head[6] << 16 | std::uint64_t(head[7]) << 24;
}

// Whether a table holds a record past its first `before` that is not marked
// deleted: a record taken back whose cut failed stays past the count,
// deleted, and a mend counts it again; it is no unit.
bool table_holds_record_after(const std::string& path, std::uint64_t before) {
    dbase::Context ctx;
    ctx.set_error_hook([](const std::string&) {});
    dbase::Table* t = ctx.open(path);
    if (!t) return false;
    bool held = false;
    const auto count = static_cast<std::uint64_t>(t->record_count());
    for (std::uint64_t r = before + 1; r <= count && !held; ++r)
        held = !dbase::failed(t->go(static_cast<long>(r))) && !t->deleted();
    (void)ctx.close_all();
    return held;
}

std::string file_name(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool data_may_be_due(const LoadedType& loaded, int s) {
    auto due = [&](int key, int bit) {
        return global_option_on(key) || (global_option_auto(key) && (loaded.setup.SAVE[s] & bit));
    };
    return due(7, 1) || due(14, 2);
}

// Why no record of a unit can be stored in the file at `path` now (`room`
// bytes, in a folder of the type's own or the settings'), or empty.
std::string file_refusal(const std::string& path, std::uint64_t room, bool own_folder) {
    const std::string name = file_name(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    if (sys::file_exists(path)) {
        // The engine sees a table another program holds; a plain file is
        // refused by the same rule.
        int err = sys::append_open_error(path);
        if (err == 0 && name != kStatTableName) err = sys::file_held_by_another(path);
        if (err != 0) return name + " cannot be written: " + path + sys::reason_line(err);
    } else if (own_folder && !sys::dir_exists(folder)) {
        // The writer makes a folder of the type's own: it must be able to.
        const std::string why = cannot_make_folder(folder);
        if (why.empty()) return {};
        return name + " cannot be created in " + folder + ": the folder cannot be made:\n" + why;
    } else if (const std::string why = cannot_create_in(folder); !why.empty()) {
        return name + " cannot be created in " + folder + ":\n" + why;
    }
    if (sys::free_space(folder).value_or(room) < room)
        return name + " cannot be written: " + path + sys::reason_line(ENOSPC);
    return {};
}

// Cuts a record of the unit off the end of its file again: empty when it
// went, else why not.
std::string take_back_bytes(const UnitStored& d) {
    if (sys::file_size(d.path) != d.at + d.length) return "the file has changed since";
    errno = 0;
    if (!sys::truncate_file(d.path, d.at)) return sys::error_text(errno != 0 ? errno : EIO);
    return {};
}

// A record taken out is no longer the unit's: serial numbers and a cancel
// leave its place alone.
void forget_stored(const UnitStored& d) {
    const int k = std::clamp(d.step, 0, CHAIN_STEPS - 1);
    if (d.kind == UnitStored::data_record) run_state.dat_record_stored[k] = 0;
    if (d.kind != UnitStored::result_line) return;
    run_state.txt_line_stored[k] = 0;
    for (int j = 0; j < CHAIN_STEPS; ++j) {
        const auto at = static_cast<std::uint64_t>(run_state.txt_serial_offset[j]);
        if (run_state.txt_serial_path[j] == d.path && at >= d.at && at < d.at + d.length)
            run_state.txt_serial_stored[j] = 0;
    }
}

std::string joined(const std::vector<std::string>& paths) {
    std::string s;
    for (std::size_t i = 0; i < paths.size(); ++i)
        s += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i];
    return s;
}

// Syncs the records of the unit's pass flushed so far (side by side). A
// file whose sync failed may not hold the unit's record: the pass's one
// box, as for a write that failed, and the unit goes into none of its
// files. A pass taken back already has nothing left to lose.
void finish_unit_syncs(const LoadedType& loaded, int system) {
    const std::vector<sys::SyncFailure> failed = sys::finish_open_batch();
    if (failed.empty() || run_state.unit_store_failed) return;
    std::string why;
    for (const sys::SyncFailure& f : failed) {
        // The file by the path the station knows it by.
        std::string path = f.path;
        for (const UnitStored& d : run_state.unit_stored) {
            if (sys::file_key(d.path) != f.file) continue;
            path = d.path;
            system = d.system;
            break;
        }
        why += (why.empty() ? "" : "\n") + file_name(path) + " could not be written: " + path +
               sys::reason_line(f.error);
    }
    show_unit_not_stored(loaded, system, why);
}

}  // namespace

void end_unit_pass() {
    std::vector<ProductionRunState::UnwrittenFile> unwritten;
    unwritten.swap(run_state.unwritten_in_pass);
    run_state.unit_pass_open = false;
    if (run_state.unit_store_failed) return;
    for (const auto& f : unwritten) settings::say_unwritten_once(f.name, f.why, f.cost);
}

void say_run_file_unwritten(std::string_view name, const std::string& why, std::string_view cost) {
    if (run_state.unit_pass_open)
        run_state.unwritten_in_pass.push_back({std::string(name), why, std::string(cost)});
    else
        settings::say_unwritten_once(name, why, cost);
}

void begin_unit_stores(const LoadedType& loaded, const UnitRecord& rec, bool data_due) {
    // The records before are on the disk before a new mark says where the
    // next ones begin.
    finish_unit_syncs(loaded, rec.system);
    end_unit_pass();
    run_state.unit_stored.clear();
    run_state.unit_store_failed = false;
    run_state.unit_pass_open = true;
    if (g_app.home_path[0] == '\0') return;  // no program folder to keep the mark in
    const int s = rec.system;
    std::string text = "Type=" + padded(loaded.type_name[s], 12) +
                       "\nTime=" + padded(sys::g_date_stamp, 12) + "\n";
    bool any = false;
    if (result_file_due(loaded, s)) {
        const std::string folder = stat_result_folder(loaded, s);
        if (!folder.empty()) {
            const std::string path = folder + (text_form() ? kStatTextName : kStatTableName);
            // A torn tail is no part of the file: it begins at its boundary.
            const std::uint64_t before =
                text_form() ? torn_store_boundary(path).value_or(sys::file_size(path).value_or(0))
                            : table_count(path);
            text += "Result=" + std::to_string(before) + "|" + path + "\n";
            any = true;
        }
    }
    const std::string data_folder = stat_data_folder(loaded, s);
    if (data_due && !data_folder.empty()) {
        const std::string path = data_folder + kStatDataFileName;
        const std::uint64_t before =
            torn_store_boundary(path).value_or(sys::file_size(path).value_or(0));
        text += "Data=" + std::to_string(before) + "|" + path + "\n";
        any = true;
    }
    // The band-average line is the unit's last store.
    if (const std::string path = ave_log_line_due(loaded, s, rec.stat_step); !path.empty()) {
        const std::uint64_t before =
            torn_store_boundary(path).value_or(sys::file_size(path).value_or(0));
        text += "Average=" + std::to_string(before) + "|" + path + "\n";
        any = true;
    }
    if (!any) return;
    if (run_counts_kept()) {
        keep_run_counts(loaded);
        const int k = std::clamp<int>(rec.stat_step, 0, CHAIN_STEPS - 1);
        text += "System=" + std::to_string(s) + "\nStep=" + std::to_string(k) +
                "\nVerdict=" + (rec.rejected == 1 ? "R" : "A") +
                "\nCounted=" + std::to_string(run_state.run_stats.unit_count[k][s][0]) + "\n";
    }
    std::string why;
    if (const auto r = settings::replace_file_in_home_said_once(g_app.home_path, kUnitStoresFile,
                                                                text, "w", &why);
        r != settings::ReplaceResult::Done && r != settings::ReplaceResult::Held)
        say_run_file_unwritten(kUnitStoresFile, why,
                               "a unit that a stop of the program cuts off while it is stored is "
                               "not taken back at the next start.");
}

void finish_step_stores(const LoadedType& loaded, int system) {
    finish_unit_syncs(loaded, system);
    end_unit_pass();
}

void end_unit_counts(const LoadedType& loaded) {
    finish_unit_syncs(loaded, run_state.unit_stored.empty() ? 0 : run_state.unit_stored[0].system);
    // The counts follow the unit's last pass: a unit not stored has its box.
    run_state.unit_pass_open = true;
    if (g_app.home_path[0] != '\0') keep_run_counts(loaded);
    end_unit_pass();
    if (g_app.home_path[0] == '\0') return;
    // The next start cuts a tail that could not be cut now, from the mark.
    if (!run_state.torn_stores.empty()) return;
    const std::string path = settings::home_file(g_app.home_path, kUnitStoresFile);
    if (sys::file_exists(path)) sys::remove_file(path);
}

std::string take_back_unit_stores(const LoadedType& loaded) {
    run_state.unit_store_failed = true;
    std::vector<UnitStored> stored;
    stored.swap(run_state.unit_stored);
    // The unit keeps its date stamp: a note's date would replace it.
    char stamp[sizeof sys::g_date_stamp];
    std::memcpy(stamp, sys::g_date_stamp, sizeof stamp);
    const std::string unit_time = padded(stamp, 12);
    std::vector<std::string> taken;
    std::string kept;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        const std::string why = it->kind == UnitStored::result_record
                                    ? take_back_stat_record(loaded, *it)
                                    : take_back_bytes(*it);
        if (why.empty()) {
            forget_stored(*it);
            taken.push_back(it->path);
            continue;
        }
        const int s = std::clamp(it->system, 0, SYSTEM_COUNT - 1);
        std::string unlogged;
        const bool logged = changelog::write_log_note(
            g_app.home_path,
            "Unit " + padded(loaded.type_name[s], 12) + " of " + unit_time + " is stored in " +
                file_name(it->path) + " (" + it->path +
                ") but not in all of its files: its record could not be taken out again (" + why +
                ")",
            &unlogged);
        std::memcpy(sys::g_date_stamp, stamp, sizeof stamp);
        kept += "\nIts record could not be taken out of " + it->path + " again (" + why + ")" +
                (logged ? std::string(": the change log names the unit.")
                        : ", and the change log could not name the unit either: " + unlogged);
    }
    if (taken.empty()) return kept;
    return "\nIts record was taken out of " + joined(taken) + " again" +
           (kept.empty() ? ": the unit is stored in none of its files." : ".") + kept;
}

void show_unit_not_stored(const LoadedType& loaded, int system, const std::string& failed,
                          const std::string& message) {
    std::string type = padded(loaded.type_name[std::clamp(system, 0, SYSTEM_COUNT - 1)], 12);
    type.erase(type.find_last_not_of(' ') + 1);
    const std::string taken = take_back_unit_stores(loaded);
    show_error("The unit of type " + type + " was not stored:\n" + failed + taken +
               (message.empty() ? "" : "\n" + message) +
               (run_stopped_by_stores() ? "" : "\nRun goes on with the next unit."));
}

void show_unit_not_averaged(const LoadedType& loaded, int system, const std::string& failed) {
    std::string type = padded(loaded.type_name[std::clamp(system, 0, SYSTEM_COUNT - 1)], 12);
    type.erase(type.find_last_not_of(' ') + 1);
    show_error("The unit of type " + type +
               " was stored, but not taken into its adaptive averages:\n" + failed +
               (run_stopped_by_stores() ? "" : "\nRun goes on with the next unit."));
}

std::string unit_files_refusal(const LoadedType& loaded, int s, int k) {
    std::string why;
    if (result_file_due(loaded, s)) {
        const std::string folder = stat_result_folder(loaded, s);
        if (!folder.empty())
            why = file_refusal(folder + (text_form() ? kStatTextName : kStatTableName),
                               kResultRecordRoom, folder != g_settings.stat_path);
    }
    if (why.empty() && data_may_be_due(loaded, s)) {
        const std::string folder = stat_data_folder(loaded, s);
        if (!folder.empty())
            why = file_refusal(folder + kStatDataFileName, stat_data_record_length(loaded, s, k),
                               folder != g_settings.curve_file_path);
    }
    if (why.empty()) return {};
    std::string name = padded(loaded.type_name[s], 12);
    name.erase(name.find_last_not_of(' ') + 1);
    return why + "\nThe units of type \"" + name +
           "\" are stored there: Run does not start with it.";
}

namespace {

struct UnitMark {
    std::string type, time;
    std::vector<UnitStoreFile> files;
    UnitCount count;
    bool countable = false;  // marks of older versions carry no counts
    // A line whose number cannot be read (storage damage, a hand's edit):
    // what the unit's files hold of it is not known.
    std::string damaged;
};

// The number after a line's key, up to `end`; none when it is no number of
// at most `most`.
std::optional<std::uint64_t> mark_number(const std::string& line, std::size_t key, std::size_t end,
                                         std::uint64_t most) {
    const auto n = sys::digits_number(std::string_view(line).substr(key, end - key));
    return n && *n <= most ? n : std::nullopt;
}

std::optional<UnitMark> read_unit_mark(std::string_view home) {
    const std::optional<std::string> text =
        sys::read_all(settings::home_file(home, kUnitStoresFile));
    if (!text) return std::nullopt;
    UnitMark mark;
    for (const std::string_view view : sys::text_lines(*text)) {
        const std::string line(view);
        if (line.rfind("Type=", 0) == 0) mark.type = line.substr(5);
        if (line.rfind("Time=", 0) == 0) mark.time = line.substr(5);
        // A count that cannot be read is counted by no one.
        auto count = [&](const char* key, int& into) {
            const std::size_t n = std::strlen(key);
            if (line.rfind(key, 0) != 0) return;
            const auto v = mark_number(line, n, line.size(), INT_MAX);
            if (v) into = static_cast<int>(*v);
            if (!v) mark.damaged = line;
        };
        count("System=", mark.count.system);
        count("Step=", mark.count.step);
        if (line.rfind("Verdict=", 0) == 0) mark.count.rejected = line.substr(8) == "R";
        if (line.rfind("Counted=", 0) == 0) mark.countable = true;
        count("Counted=", mark.count.counted_before);
        const bool result = line.rfind("Result=", 0) == 0;
        const bool average = line.rfind("Average=", 0) == 0;
        if (!result && !average && line.rfind("Data=", 0) != 0) continue;
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        // A file whose length before cannot be read is mended from its start.
        const auto before = mark_number(line, result ? 7 : average ? 8 : 5, bar, UINT64_MAX);
        if (!before) mark.damaged = line;
        mark.files.push_back({result, before.value_or(0), line.substr(bar + 1)});
    }
    if (!mark.damaged.empty()) mark.countable = false;
    return mark;
}

}  // namespace

std::vector<UnitStoreFile> unit_store_files(std::string_view home) {
    auto mark = read_unit_mark(home);
    return mark ? std::move(mark->files) : std::vector<UnitStoreFile>{};
}

std::string reconcile_unit_stores(std::string_view home) {
    const auto mark = read_unit_mark(home);
    if (!mark) return {};
    if (!mark->damaged.empty()) {
        const std::string note = "Unit " + mark->type + " of " + mark->time +
                                 ": the mark of its stores could not be read (" + mark->damaged +
                                 "); whether it is in all of its files is not known";
        changelog::write_log_note(home, note);
        sys::remove_file(settings::home_file(home, kUnitStoresFile));
        return note;
    }
    std::vector<std::string> in, out;
    for (const UnitStoreFile& m : mark->files) {
        const bool table = m.result && m.path.ends_with(".DBF");
        const bool holds = table ? table_holds_record_after(m.path, m.before)
                                 : sys::file_size(m.path).value_or(0) > m.before;
        (holds ? in : out).push_back(file_name(m.path) + " (" + m.path + ")");
    }
    std::string note;
    if (!in.empty() && !out.empty()) {
        auto join = [](const std::vector<std::string>& v) {
            std::string s;
            for (const std::string& p : v) s += (s.empty() ? "" : ", ") + p;
            return s;
        };
        note = "Unit " + mark->type + " of " + mark->time + " was stored in " + join(in) +
               " but not in " + join(out) + ": the program stopped between its stores";
        changelog::write_log_note(home, note);
    }
    UnitCount count = mark->count;
    count.type = mark->type;
    if (mark->countable && !in.empty() && count_unit_in_run_snapshot(home, count)) {
        const std::string counted = "Unit " + mark->type + " of " + mark->time +
                                    " was counted in V7S_RUN.BIN: the program stopped before "
                                    "its counts were kept";
        changelog::write_log_note(home, counted);
        note += (note.empty() ? "" : "\n") + counted;
    }
    sys::remove_file(settings::home_file(home, kUnitStoresFile));
    return note;
}
