#include "run/ave_log.h"

#include <string>

#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace {

bool log_on() {
    return g_hw_config[18] == 1;
}

}  // namespace

void open_ave_log() {
    if (!log_on() || run_state.ave_log_file) return;
    const std::string path = std::string(g_stat_path) + "V7_AVE.TXT";
    run_state.ave_log_file = sys::open_file(path, "a");
    if (!run_state.ave_log_file) {
        if (std::FILE* f = sys::open_file(path, "w")) std::fclose(f);
        run_state.ave_log_file = sys::open_file(path, "a");
    }
}

void write_ave_log_line(float level, int group, int system) {
    if (!log_on() || !run_state.ave_log_file || system < 0 || system >= SYSTEM_COUNT) return;
    std::fprintf(run_state.ave_log_file, "\"%.12s\",\"%.12s\",%6.2f,%2d\n", g_type_name[system],
                 sys::g_date_stamp, static_cast<double>(level), group);
    // The unit's line is on the disk before its verdict is shown.
    sys::flush_to_disk(run_state.ave_log_file);
}

void close_ave_log() {
    if (!run_state.ave_log_file) return;
    std::fclose(run_state.ave_log_file);
    run_state.ave_log_file = nullptr;
}
