#include "run/ave_log.h"

#include <cerrno>
#include <string>

#include "app/boxes.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "run/unit_stores.h"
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

bool open_ave_log() {
    if (!log_on() || run_state.ave_log_file) return true;
    const std::string path = ave_log_path();
    // Appending makes a missing log; any other failure leaves the log as it is.
    run_state.ave_log_file = sys::open_file(path, "a");
    int err = run_state.ave_log_file ? 0 : errno;
    if (err == 0 &&
        sys::free_space(g_settings.stat_path).value_or(kResultRecordRoom) < kResultRecordRoom)
        err = ENOSPC;
    if (err == 0) return true;
    close_ave_log();
    show_error(std::string(kAveLogName) + " cannot be written: " + path + sys::reason_line(err) +
               "\nThe Run mode logs the band-average group of every unit there and does not "
               "start without it.");
    return false;
}

void write_ave_log_line(const LoadedType& loaded, float level, int group, int system) {
    if (!log_on() || !run_state.ave_log_file || system < 0 || system >= SYSTEM_COUNT) return;
    // A file of this pass failed before: the unit goes into none of its files.
    if (run_state.unit_store_failed) return;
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
               (result == UnitAppend::torn ? "\n" + torn_store_message(path) : std::string()) +
               take_back_unit_stores(loaded));
}

void close_ave_log() {
    if (!run_state.ave_log_file) return;
    std::fclose(run_state.ave_log_file);
    run_state.ave_log_file = nullptr;
}
