#include "run/unit_stores.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/sync_batch.h"
#include "platform/sys/text_lines.h"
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

// The record count of a table as the engine opens it (mending it first).
std::optional<std::uint64_t> opened_table_count(const std::string& path) {
    dbase::Context ctx;
    ctx.set_error_hook([](const std::string&) {});
    dbase::Table* t = ctx.open(path);
    if (!t) return std::nullopt;
    const auto count = static_cast<std::uint64_t>(t->record_count());
    (void)ctx.close_all();
    return count;
}

std::string file_name(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Syncs the unit's records flushed so far (side by side) and reports a file
// whose sync failed.
void finish_unit_syncs() {
    for (const std::string& path : sys::finish_open_batch())
        show_error(std::filesystem::path(path).filename().string() +
                   " could not be written: " + path);
}

}  // namespace

void begin_unit_stores(const LoadedType& loaded, const UnitRecord& rec, bool data_due) {
    // The records before are on the disk before a new mark says where the
    // next ones begin.
    finish_unit_syncs();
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
    if (!any) return;
    if (run_counts_kept()) {
        keep_run_counts(loaded);
        const int k = std::clamp<int>(rec.stat_step, 0, CHAIN_STEPS - 1);
        text += "System=" + std::to_string(s) + "\nStep=" + std::to_string(k) +
                "\nVerdict=" + (rec.rejected == 1 ? "R" : "A") +
                "\nCounted=" + std::to_string(run_state.run_stats.unit_count[k][s][0]) + "\n";
    }
    settings::replace_file_in_home(g_app.home_path, kUnitStoresFile, text, "w");
}

void end_unit_counts(const LoadedType& loaded) {
    finish_unit_syncs();
    if (g_app.home_path[0] == '\0') return;
    keep_run_counts(loaded);
    // The next start cuts a tail that could not be cut now, from the mark.
    if (!run_state.torn_stores.empty()) return;
    const std::string path = settings::home_file(g_app.home_path, kUnitStoresFile);
    if (sys::file_exists(path)) sys::remove_file(path);
}

namespace {

struct UnitMark {
    std::string type, time;
    std::vector<UnitStoreFile> files;
    UnitCount count;
    bool countable = false;  // marks of older versions carry no counts
};

std::optional<UnitMark> read_unit_mark(std::string_view home) {
    const std::optional<std::string> text =
        sys::read_all(settings::home_file(home, kUnitStoresFile));
    if (!text) return std::nullopt;
    UnitMark mark;
    for (const std::string_view view : sys::text_lines(*text)) {
        const std::string line(view);
        if (line.rfind("Type=", 0) == 0) mark.type = line.substr(5);
        if (line.rfind("Time=", 0) == 0) mark.time = line.substr(5);
        if (line.rfind("System=", 0) == 0) mark.count.system = std::atoi(line.c_str() + 7);
        if (line.rfind("Step=", 0) == 0) mark.count.step = std::atoi(line.c_str() + 5);
        if (line.rfind("Verdict=", 0) == 0) mark.count.rejected = line.substr(8) == "R";
        if (line.rfind("Counted=", 0) == 0) {
            mark.count.counted_before = std::atoi(line.c_str() + 8);
            mark.countable = true;
        }
        const bool result = line.rfind("Result=", 0) == 0;
        if (!result && line.rfind("Data=", 0) != 0) continue;
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::string number = line.substr(result ? 7 : 5, bar - (result ? 7 : 5));
        mark.files.push_back(
            {result, std::strtoull(number.c_str(), nullptr, 10), line.substr(bar + 1)});
    }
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
    std::vector<std::string> in, out;
    for (const UnitStoreFile& m : mark->files) {
        const bool table = m.result && m.path.ends_with(".DBF");
        const std::uint64_t now =
            table ? opened_table_count(m.path).value_or(0) : sys::file_size(m.path).value_or(0);
        (now > m.before ? in : out).push_back(file_name(m.path) + " (" + m.path + ")");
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
