#include "run/ave_log.h"

#include <string>

#include "app/boxes.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "run/whole_appends.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

bool log_on() {
    return g_settings.hw_config[18] == 1;
}

std::string ave_log_path() {
    return std::string(g_settings.stat_path) + kAveLogName;
}

}  // namespace

void open_ave_log() {
    if (!log_on() || run_state.ave_log_file) return;
    const std::string path = ave_log_path();
    run_state.ave_log_file = sys::open_file(path, "a");
    if (!run_state.ave_log_file) {
        if (std::FILE* f = sys::open_file(path, "w")) std::fclose(f);
        run_state.ave_log_file = sys::open_file(path, "a");
    }
}

void write_ave_log_line(const LoadedType& loaded, float level, int group, int system) {
    if (!log_on() || !run_state.ave_log_file || system < 0 || system >= SYSTEM_COUNT) return;
    char line[128];
    // The text stream's line end, written as one record with the line.
    std::snprintf(line, sizeof line, "\"%.12s\",\"%.12s\",%6.2f,%2d\r\n", loaded.type_name[system],
                  sys::g_date_stamp, static_cast<double>(level), group);
    const std::string path = ave_log_path();
    std::uint64_t at = 0;
    // The unit's line is on the disk before its verdict is shown.
    int err = 0;
    const UnitAppend result = append_unit_record(run_state.ave_log_file, path, line, at, err);
    if (result == UnitAppend::written) return;
    show_error("V7_AVE.TXT could not be written: " + path + sys::reason_line(err) +
               (result == UnitAppend::torn ? "\n" + torn_store_message(path) : std::string()));
}

void close_ave_log() {
    if (!run_state.ave_log_file) return;
    std::fclose(run_state.ave_log_file);
    run_state.ave_log_file = nullptr;
}
