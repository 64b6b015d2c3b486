#pragma once
// A change of stored types stopped at every write: writes stop after write
// n, for every n of the change (or every step-th), the program's tables are
// closed as a crash leaves them, and the next start's repair runs. Then every
// type must be byte for byte as before the change or as after it, in every
// table, and the LOG copies may hold no backup that no change-log entry
// names. Damaged, the mark a stop left must still name every type the stop
// left changed, or, with no copy of its names left, every type it left short
// of records.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "changelog/clean_up.h"
#include "changelog/log_index.h"
#include "changelog/recovery.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/bytes.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace type_crash {

// Every live record of each name in the eight tables, sorted: a type as the
// table files hold it, read from their bytes.
using TypeRecords = std::array<std::vector<std::string>, kTypeTables>;
using StationTypes = std::map<std::string, TypeRecords>;

// The live records of a table file: key field (the first) to the record.
inline std::vector<std::pair<std::string, std::string>> dbf_records(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string bytes = sys::read_all(path).value_or("");
    if (bytes.size() < 64) return out;
    const std::size_t count = sys::get32(bytes.data() + 4);
    const std::size_t header = sys::get16(bytes.data() + 8), length = sys::get16(bytes.data() + 10);
    const std::size_t key_width = static_cast<unsigned char>(bytes[32 + 16]);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t start = header + r * length;
        if (start + length > bytes.size() || bytes[start] == '*') continue;
        out.emplace_back(bytes.substr(start + 1, key_width), bytes.substr(start, length));
    }
    return out;
}

inline StationTypes read_types(const std::string& folder = "C:\\V7\\REF\\") {
    StationTypes types;
    for (int t = 0; t < kTypeTables; ++t) {
        for (const auto& [key, record] :
             dbf_records(folder + type_table_name(t) + std::string(".DBF"))) {
            const std::string name = is_curve_table(t) ? key.substr(2) : key;
            types[name][static_cast<std::size_t>(t)].push_back(record);
        }
    }
    for (auto& [name, tables] : types)
        for (auto& records : tables) std::sort(records.begin(), records.end());
    return types;
}

// The backup names the LOG copies hold.
inline std::set<std::string> log_backups() {
    std::set<std::string> names;
    for (int t = 0; t < kTypeTables; ++t) {
        for (const auto& [key, record] :
             dbf_records("C:\\HOME\\LOG\\" + std::string(type_table_name(t)) + ".DBF"))
            names.insert(is_curve_table(t) ? key.substr(2, 12) : key.substr(0, 12));
    }
    return names;
}

// The backup names the change log's entries name.
inline std::set<std::string> logged_backups() {
    std::set<std::string> names;
    const std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
    for (const changelog::LogEntryRef& e : changelog::parse_change_log(log))
        if (!e.backup.empty()) names.insert(e.backup);
    return names;
}

// The files of the station's REF and LOG folders, put back before each run.
class StationFiles {
  public:
    void take() {
        files_.clear();
        for (const char* folder : {"C:\\V7\\REF", "C:\\HOME\\LOG"}) {
            const std::filesystem::path dir = sys::to_native(folder);
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.is_regular_file()) files_[e.path()] = *sys::read_all(e.path().string());
        }
    }
    void put_back() const {
        for (const char* folder : {"C:\\V7\\REF", "C:\\HOME\\LOG"}) {
            const std::filesystem::path dir = sys::to_native(folder);
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (!files_.count(e.path())) std::filesystem::remove_all(e.path());
        }
        for (const auto& [path, bytes] : files_)
            if (sys::read_all(path.string()) != bytes) sys::write_all(path.string(), bytes);
    }

  private:
    std::map<std::filesystem::path, std::string> files_;
};

// Drive C: copied into memory while the stops run, where the system has
// such a folder: a run stopped at every write rewrites the tables hundreds
// of times, and nothing here needs a disk.
class DriveInMemory {
  public:
    DriveInMemory() : folder_(sys::drive_folder('C')) {
        char name[] = "/dev/shm/z950-crash-XXXXXX";
        std::error_code ec;
        if (!std::filesystem::is_directory("/dev/shm", ec) || !::mkdtemp(name)) return;
        memory_ = name;
        std::filesystem::copy(folder_, memory_, std::filesystem::copy_options::recursive, ec);
        if (ec) {
            std::filesystem::remove_all(memory_, ec);
            memory_.clear();
            return;
        }
        sys::map_drive('C', memory_);
    }
    ~DriveInMemory() {
        if (memory_.empty()) return;
        sys::map_drive('C', folder_);
        std::error_code ec;
        std::filesystem::remove_all(memory_, ec);
    }
    DriveInMemory(const DriveInMemory&) = delete;
    DriveInMemory& operator=(const DriveInMemory&) = delete;

  private:
    std::filesystem::path folder_, memory_;
};

// Every table of the type database let go, as a crash lets it go, whatever
// its close says.
inline void crash_close() {
    for (const RefTableInfo& (*info)() :
         {setup_table_info, curve_table_info, fave_table_info, s_ave_table_info,
          ph_setup_table_info, ph_curve_table_info}) {
        close_table_slot(info().main);
        close_table_slot(info().log);
    }
    g_typedb_links.close_ai_tables();
    g_typedb_links.close_log_ai_setup_table();
    g_typedb_links.close_log_ai_curve_table();
}

// A change and the station around it.
struct Change {
    // Opens the tables and sets up memory as the change expects them.
    std::function<void()> open;
    // The change itself, with its questions answered.
    std::function<void()> run;
    // Closes what the change holds besides the type database's tables
    // (while writes are still stopped); crash_close() follows.
    std::function<void()> close = [] {};
    // Further checks of a stopped run, given the station before and after
    // the whole change (files made beside the types, say).
    std::function<void(long stop)> check = nullptr;
    bool changes_types = true;
};

// One run with writes stopped after `stop` writes (-1: no stop); true when
// the change made all its writes.
inline bool run_stopped(const Change& c, long stop) {
    c.open();
    const std::uint64_t first = dbase::detail::write_count();
    dbase::detail::stop_writes_after(stop);
    {
        BoxScript boxes;  // failures answered with Cancel
        c.run();
        c.close();
        crash_close();
    }
    const bool whole = stop < 0 || static_cast<long>(dbase::detail::write_count() - first) <= stop;
    dbase::detail::stop_writes_after(-1);
    return whole;
}

// Every type as before or after, other types untouched, nothing left over.
inline void check_types(const StationTypes& before, const StationTypes& after,
                        const StationTypes& now) {
    std::set<std::string> names;
    for (const StationTypes* s : {&before, &after, &now})
        for (const auto& [name, tables] : *s) names.insert(name);
    for (const std::string& name : names) {
        auto get = [&](const StationTypes& s) {
            auto it = s.find(name);
            return it == s.end() ? TypeRecords{} : it->second;
        };
        const TypeRecords got = get(now);
        if (got == get(before) || got == get(after)) continue;
        std::string tables;
        for (int t = 0; t < kTypeTables; ++t) {
            const auto i = static_cast<std::size_t>(t);
            if (got[i] != get(before)[i] && got[i] != get(after)[i])
                tables += std::string(" ") + type_table_name(t);
        }
        ADD_FAILURE() << "type \"" << name << "\" is neither as before nor as after in" << tables;
    }
}

// Every live record of every table is found by its key through the index.
inline void check_indexes() {
    for (int t = 0; t < kTypeTables; ++t) {
        dbase::Context ctx;
        ctx.settings.report_open = false;
        dbase::Table* table = ctx.open("C:\\V7\\REF\\" + std::string(type_table_name(t)));
        if (!table) continue;
        for (long r = 1; r <= table->record_count(); ++r) {
            ASSERT_EQ(table->go(r), dbase::Code::ok);
            if (table->deleted()) continue;
            const std::string key = table->field("TYPE")->text();
            dbase::Code c = table->seek(key);
            while (c == dbase::Code::found && table->record_number() != r)
                c = table->seek_next(key);
            EXPECT_EQ(c, dbase::Code::found) << type_table_name(t) << " record " << r;
        }
    }
}

inline std::string trimmed(std::string_view name) {
    return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}

// Storage damage to the mark a stop left, as a cut or zeroed blocks leave
// it; `list_lost`: the list of its names lost as well.
struct MarkDamage {
    const char* what;
    std::string (*mark)(const std::string& mark);
    bool list_lost;
};

// Cut inside the first copy of its names.
inline std::string first_copy_cut(const std::string& m) {
    const std::size_t at = 19 + 4, len = m.size() >= at ? sys::get32(m.data() + 19) : 0;
    return m.substr(0, std::min(m.size(), at + len / 2));
}

// The 4 KB blocks of its first and its last byte zeroed.
inline std::string ends_zeroed(const std::string& m) {
    std::string z = m;
    for (std::size_t from : {std::size_t{0}, (m.size() - 1) / 4096 * 4096})
        for (std::size_t i = from; i < std::min(from + 4096, z.size()); ++i) z[i] = '\0';
    return z;
}

inline const MarkDamage kMarkDamages[] = {
    {"cut to half", [](const std::string& m) { return m.substr(0, m.size() / 2); }, false},
    {"cut in its first copy of the names", first_copy_cut, false},
    {"its first and last blocks zeroed", ends_zeroed, false},
    {"cut to nothing", [](const std::string&) { return std::string(); }, false},
    {"cut in its first copy of the names, its list lost", first_copy_cut, true},
};

// The mark a stop left, damaged: nothing is put back. With its list of
// names, the box names each type of the mark with the tables in which it
// differs from before the change, or says it is as before; a type the mark
// does not name is as before or as after (an earlier step's). Without it,
// the box names the types that are not whole: each differs from before and
// from after, and a type that lacks every record of one of its tables while
// before or after held some is named (a type may lack adaptive records: that
// loss shows on the name that keeps them).
inline void check_damaged_mark(const StationTypes& before, const StationTypes& after,
                               const MarkDamage& damage) {
    SCOPED_TRACE(std::string("the mark ") + damage.what);
    const std::string path = "C:\\HOME\\LOG\\V7_TYPE.JNL";
    const std::string mark = sys::read_all(path).value_or("");
    ASSERT_TRUE(sys::write_all(path, damage.mark(mark)));
    if (damage.list_lost) std::filesystem::remove(sys::to_native("C:\\HOME\\LOG\\V7_TYPE.LST"));
    const StationTypes stopped = read_types();
    std::map<std::string, std::string> said;  // type: what became of it
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_TRUE(changelog::finish_unfinished_change(g_app.home_path));
        ASSERT_EQ(boxes.shown().size(), 1u);
        std::istringstream text(boxes.shown()[0].text);
        std::string line;
        std::getline(text, line);
        std::getline(text, line);
        EXPECT_EQ(line.substr(0, 17), damage.list_lost ? "No type could be " : "The types of its ")
            << boxes.shown()[0].text;
        while (std::getline(text, line)) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) said[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    EXPECT_FALSE(change_mark_exists());
    const StationTypes now = read_types();
    EXPECT_EQ(now, stopped) << "a damaged mark puts nothing back";
    std::set<std::string> names;
    for (const StationTypes* s : {&before, &now})
        for (const auto& [name, tables] : *s) names.insert(name);
    for (const std::string& name : names) {
        auto get = [&](const StationTypes& s) {
            auto it = s.find(name);
            return it == s.end() ? TypeRecords{} : it->second;
        };
        std::string differ;
        bool lacks_a_table = false;
        for (int t = 0; t < kTypeTables; ++t) {
            const auto i = static_cast<std::size_t>(t);
            if (get(now)[i] != get(before)[i])
                differ += std::string(differ.empty() ? " " : ", ") + type_table_name(t);
            if (t < 6 && get(now)[i].empty() && (!get(before)[i].empty() || !get(after)[i].empty()))
                lacks_a_table = true;
        }
        const bool held = get(now) != TypeRecords{};
        const bool as_after = get(now) == get(after);
        const auto it = said.find(trimmed(name));
        if (damage.list_lost) {
            if (it != said.end()) {
                EXPECT_TRUE(!differ.empty() && !as_after) << name << " named: " << it->second;
                EXPECT_EQ(it->second.substr(0, 17), "it is not whole (") << name;
            } else {
                EXPECT_FALSE(held && lacks_a_table && !differ.empty() && !as_after)
                    << "type \"" << name << "\" lacks a table and is not named";
            }
        } else if (it == said.end()) {
            EXPECT_TRUE(differ.empty() || as_after)
                << "type \"" << name << "\" is half changed and not named";
        } else if (differ.empty()) {
            EXPECT_EQ(it->second, "it is as it was before it") << name;
        } else {
            EXPECT_EQ(it->second.substr(0, 13 + differ.size()), "it changed in" + differ) << name;
        }
    }
}

// Runs the change whole once, then stopped after every `step`-th write up
// to its last; after each stop the next start's repair must leave every
// type as before or after, and when the stop left a mark, that mark damaged
// must still name what it left changed. The number of stops tried.
inline int stop_at_every_write(const Change& c, int step = 1) {
    const DriveInMemory in_memory;
    dbase::detail::skip_flushes(true);
    StationFiles start;
    start.take();
    const StationTypes before = read_types();
    const std::set<std::string> backups_before = log_backups();
    const std::uint64_t first = dbase::detail::write_count();
    EXPECT_TRUE(run_stopped(c, -1));
    const long writes = static_cast<long>(dbase::detail::write_count() - first);
    const StationTypes after = read_types();
    EXPECT_EQ(before != after, c.changes_types);
    if (c.check) c.check(-1);
    int stops = 0;
    for (long stop = 0; stop < writes; stop += step) {
        SCOPED_TRACE("writes stopped after write " + std::to_string(stop) + " of " +
                     std::to_string(writes));
        start.put_back();
        run_stopped(c, stop);
        StationFiles stopped;
        const bool marked = c.changes_types && change_mark_exists();
        if (marked) stopped.take();
        {
            BoxScript quiet;
            EXPECT_TRUE(changelog::finish_unfinished_change(g_app.home_path));
            EXPECT_TRUE(quiet.shown().empty()) << quiet.shown().front().text;
        }
        EXPECT_FALSE(change_mark_exists());
        check_types(before, after, read_types());
        check_indexes();
        // A backup no entry names is a partial one: taken out again.
        for (const std::string& b : log_backups())
            EXPECT_TRUE(backups_before.count(b) || logged_backups().count(b))
                << "backup " << b << " without an entry";
        if (c.check) c.check(stop);
        if (marked) {
            // Each stop's mark gets one kind of damage, in turn.
            const MarkDamage& damage =
                kMarkDamages[static_cast<std::size_t>(stops) % std::size(kMarkDamages)];
            stopped.put_back();
            check_damaged_mark(before, after, damage);
            // Without any copy of the names the LOG copies' counts are lost too.
            for (const std::string& b : log_backups())
                EXPECT_TRUE(damage.list_lost || backups_before.count(b) ||
                            logged_backups().count(b))
                    << "backup " << b << " without an entry, the mark damaged";
        }
        ++stops;
        if (::testing::Test::HasFailure()) break;
    }
    dbase::detail::skip_flushes(false);
    start.put_back();
    return stops;
}

}  // namespace type_crash
