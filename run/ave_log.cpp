#include "run/ave_log.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/boxes.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "run/test_conditions.h"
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
    // Appending makes a missing log; any other failure leaves the log as it
    // is, and a log another program holds is not written.
    int err = 0;
    if (sys::file_exists(path)) {
        err = sys::append_open_error(path);
        if (err == 0) err = sys::file_held_by_another(path);
    }
    if (err == 0) {
        run_state.ave_log_file = sys::open_file(path, "a");
        if (!run_state.ave_log_file) err = errno;
    }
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
    if (result == UnitAppend::written) {
        // A sync that fails as the pass ends takes it back with the others.
        run_state.unit_stored.push_back({UnitStored::average_line, path, at, std::strlen(line),
                                         system, run_state.capture_step});
        return;
    }
    show_unit_not_stored(
        loaded, system,
        "V7_AVE.TXT could not be written: " + path + sys::reason_line(err) +
            (result == UnitAppend::torn ? "\n" + torn_store_message(path) : std::string()));
}

std::string ave_log_line_due(const LoadedType& loaded, int system, int step) {
    if (!log_on() || !run_state.ave_log_file || system < 0 || system >= SYSTEM_COUNT || step < 0 ||
        step >= CHAIN_STEPS)
        return {};
    // As the band average classifies the unit.
    if (!band_average_defined(loaded, system, step) || loaded.setup.FAVE_REF[step][system] < 0)
        return {};
    return ave_log_path();
}

void close_ave_log() {
    if (!run_state.ave_log_file) return;
    std::fclose(run_state.ave_log_file);
    run_state.ave_log_file = nullptr;
}
