#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "changelog/change_log.h"
#include "changelog/clean_up.h"
#include "changelog/recovery.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_lock.h"
#include "platform/sys/paths.h"
#include "platform/sys/timing.h"
#include "run/result_repair.h"
#include "run/run_snapshot.h"
#include "run/unit_stores.h"
#include "settings/calibration.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/read_repairs.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "transfer/media_set.h"
#include "typedb/typedb_state.h"
#include "utility/stat_job_mark.h"

InstrumentSteps g_instrument_steps;

void install_instrument_steps(const InstrumentSteps& steps) {
    g_instrument_steps = steps;
}

std::vector<std::string> missing_instrument_steps() {
    const InstrumentSteps& steps = g_instrument_steps;
    // A new entry must be listed below before this builds again.
    static_assert(sizeof(InstrumentSteps) == 8 * sizeof(void*));
    std::vector<std::string> missing;
#define Z950_CHECK(entry) \
    if (!link_installed(steps.entry)) missing.push_back(#entry)
    Z950_CHECK(open_instrument_audio);
    Z950_CHECK(close_instrument_audio);
    Z950_CHECK(init_instrument_outputs);
    Z950_CHECK(set_input_range);
    Z950_CHECK(allocate_sample_buffers);
    Z950_CHECK(free_sample_buffers);
    Z950_CHECK(send_data_block);
    Z950_CHECK(control_panel);
#undef Z950_CHECK
    return missing;
}

namespace {

void error_message(const char* text) {
    message_box(text, "Error Message", BoxIcon::Error);
}

// The driver's own words on why it failed follow the message.
void driver_error_message(const char* text) {
    std::string shown = text;
    const auto& why = engine_state.asio_host.driver_info.error_message;
    if (why[0] != '\0') shown += "\n" + std::string(why.data());
    message_box(shown, "Error Message", BoxIcon::Error);
}

std::string in_home(std::string_view home, std::string_view name) {
    return std::string(home) + "\\" + std::string(name);
}

constexpr const char* kFolderLockFile = "Z950.LCK";

// The work files the program removes when it ends.
constexpr const char* kExitWorkFiles[] = {"V7M_STAT.$$$", "V7M_FIND._$$", "V7M_TMP._$$",
                                          "V7V_DSPL.$$$", "V7M_STAT._$$", "V7M_BACK.$$$",
                                          "TEMP.$$$",     "V7V_DSPL.$",   "V7DAT.$$$"};

// Which of the start-up's recoveries came to an end: the work files of an
// operation go only then, so none that a recovery still reads is lost.
struct Recovered {
    bool change_log = false;
    bool type_change = false;
    bool unit_stores = false;
    bool stat_jobs = false;
};

// The work files a stop of the program leaves behind: each is read only by
// the operation that wrote it, which the recoveries finished or undid.
std::vector<std::string> left_over_work_files(std::string_view home, const Recovered& done) {
    std::vector<std::string> files;
    if (done.change_log) {
        for (std::string_view name :
             {changelog::kGlobalWorkFile, changelog::kTypeWorkFile, changelog::kNoteWorkFile})
            files.push_back(in_home(home, name));
    }
    if (done.type_change) {
        // The temporary indexes of a copy from a media set, and what a pack
        // of a reference table or a LOG copy wrote beside it.
        for (int kind = 0; kind < MEDIA_KINDS; ++kind)
            files.push_back(
                in_home(home, std::string("TEMP") + media_index_extension(MediaKind(kind))));
        for (const std::string& folder :
             {std::string(g_settings.ref_path), sys::join(home, changelog::kLogFolder)}) {
            if (folder.empty()) continue;
            for (const std::string& name : sys::list_dir(folder))
                if (dbase::is_table_work_file(name)) files.push_back(sys::join(folder, name));
        }
    }
    if (done.unit_stores) {
        for (const char* name : {kUnitStoresFile, kRunSnapshotFile})
            files.push_back(settings::replacement_file(home, name));
    }
    if (done.stat_jobs) {
        files.push_back(settings::replacement_file(home, kStatJobMark));
        // The exit that the stop skipped.
        for (const char* name : kExitWorkFiles) files.push_back(in_home(home, name));
    }
    return files;
}

// One entry in the change log names every file removed.
void remove_left_over_work_files(std::string_view home, const Recovered& done) {
    std::string removed;
    for (const std::string& path : left_over_work_files(home, done)) {
        if (!sys::file_exists(path) || sys::remove_file(path) != 0) continue;
        if (!removed.empty()) removed += "\n";
        removed += "Left-over work file removed at start-up: " + path;
    }
    if (!removed.empty()) changelog::write_log_note(home, removed);
}

}  // namespace

bool hold_program_folder(sys::FolderLock& lock, std::string_view home) {
    if (lock.take(std::string(home), kFolderLockFile) != sys::FolderLock::Outcome::held)
        return true;
    const std::string text = "The Z950 program is already running in this folder (process " +
                             std::to_string(lock.holder()) + ").";
    error_message(text.c_str());
    return false;
}

void start_up_settings(std::string_view home) {
    engine_state.asio_setup_done = 0;
    g_typedb.manager.reindex_at_startup = 0;
    for (int& kind : g_typedb.manager.demo_data_kinds) kind = 0;
    set_setup_start_values();
    g_settings.multi_system = 0;
    read_sw_config(home);
    derive_font_size_values(g_settings.font_size_setting);
    FontSizeValues v = font_size_values(g_settings.font_size_setting);
    g_graph.char_width = v.cell_width;
    g_graph.char_height = v.cell_height;
}

bool read_instrument_before_mode() {
    send_i2c_enable_begin();
    if (read_instrument_inputs() == -1) {
        error_message("Z950 I/O Timeout");
        end_program(1);
        return false;
    }
    take_ext_amplifier(engine_state.instrument_status.load());
    return true;
}

int open_instrument_link() {
    int result = g_instrument_steps.open_instrument_audio();
    if (result == 1) result = g_instrument_steps.open_instrument_audio();
    return result;
}

bool start_up_instrument(std::string_view home) {
    read_hw_config_file(home);
    read_calibration_file(home);
    switch (open_instrument_link()) {
        case 0:
            // A driver that opened but could not use all of its settings says
            // which (the simulator: the first line of simulator.txt it skipped).
            if (const char* note = engine_state.asio_host.driver_info.error_message.data();
                note[0] != '\0')
                message_box(note, "WARNING Message", BoxIcon::Warning);
            break;
        case 2:
            driver_error_message("Could not Init Find USB miniDSP Sound Driver");
            return false;
        default:
            driver_error_message("Could not Open or Find USB miniDSP Sound Driver");
            return false;
    }
    g_instrument_steps.init_instrument_outputs();
    sys::sleep_ms(10);
    g_instrument_steps.set_input_range(-1, 0);
    switch (g_instrument_steps.allocate_sample_buffers()) {
        case 0:
            break;
        case 1:
            error_message("ERROR not enough memory to init InLeft!!!");
            return false;
        case 2:
            error_message("ERROR not enough memory to init InRight!!!");
            return false;
        default:
            error_message("ERROR not enough memory to init the sample buffers!!!");
            return false;
    }
    changelog::make_log_dir(home);
    Recovered done;
    // A crash may have cut the last entry or record short: mend that before
    // anything appends to them.
    done.change_log = changelog::repair_change_log(home);
    // What the settings readers took otherwise than their files say.
    settings::write_repair_notes(home);
    // A change of types that a crash cut short is undone before any mode
    // reads the tables.
    done.type_change = changelog::finish_unfinished_change(home);
    repair_result_files();
    done.unit_stores = !sys::file_exists(settings::home_file(home, kUnitStoresFile));
    done.stat_jobs = recover_stat_jobs();
    remove_left_over_work_files(home, done);
    g_instrument_steps.send_data_block();
    make_program_fonts();
    return true;
}

void shut_down(std::string_view home) {
    g_instrument_steps.close_instrument_audio();
    g_instrument_steps.free_sample_buffers();
    write_hw_config_file(home);
    write_sw_config(home);
    delete_temp_files(home);
}

void delete_temp_files(std::string_view home) {
    for (const char* name : kExitWorkFiles) {
        std::string path = in_home(home, name);
        if (sys::file_exists(path)) sys::remove_file(path);
    }
}
