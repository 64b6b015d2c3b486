#include "shell/startup.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/chosen_work.h"
#include "app/dir_files.h"
#include "app/read_repairs.h"
#include "changelog/change_log.h"
#include "changelog/clean_up.h"
#include "changelog/recovery.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/leftovers.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_lock.h"
#include "platform/sys/paths.h"
#include "platform/sys/timing.h"
#include "run/result_repair.h"
#include "run/run_snapshot.h"
#include "run/serial_memory.h"
#include "run/unit_stores.h"
#include "settings/access_codes.h"
#include "settings/calibration.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "settings/sw_triples.h"
#include "transfer/media_set.h"
#include "typedb/current_type.h"
#include "typedb/setup_table.h"
#include "typedb/type_change.h"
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

// The recovery that reads a work file, or none (a table's creation: what it
// left is read by nothing).
enum class Reader { none, change_log, type_change, unit_stores, stat_jobs };

struct WorkFile {
    std::string path;
    Reader reader = Reader::none;
    bool folder = false;
};

bool may_go(const WorkFile& f, const Recovered& done) {
    switch (f.reader) {
        case Reader::change_log:
            return done.change_log;
        case Reader::type_change:
            return done.type_change;
        case Reader::unit_stores:
            return done.unit_stores;
        case Reader::stat_jobs:
            return done.stat_jobs;
        case Reader::none:
            break;
    }
    return true;
}

// The work files a stop of the program leaves behind that are there now:
// each is read only by the operation that wrote it, which the recoveries
// finish or undo.
std::vector<WorkFile> work_files_left(std::string_view home) {
    std::vector<WorkFile> files;
    auto add = [&](std::string path, Reader reader) {
        if (sys::file_exists(path)) files.push_back({std::move(path), reader});
    };
    for (std::string_view name :
         {changelog::kGlobalWorkFile, changelog::kTypeWorkFile, changelog::kNoteWorkFile})
        add(in_home(home, name), Reader::change_log);
    // The temporary indexes of a copy from a media set with the work files
    // their making writes beside them, and what a pack of a reference table
    // or a LOG copy wrote beside it.
    for (int kind = 0; kind < MEDIA_KINDS; ++kind) {
        const std::string index =
            in_home(home, std::string("TEMP") + media_index_extension(MediaKind(kind)));
        add(index, Reader::type_change);
        add(dbase::work_file_of(index), Reader::type_change);
    }
    // The mark's own, and its list of names once the mark is gone.
    for (std::string& name : change_mark_work_files()) add(std::move(name), Reader::type_change);
    const std::string log = sys::join(home, changelog::kLogFolder);
    const std::string ref = folder_to_mend(g_settings.ref_path).value_or("");
    // The Data folder too: the Run entry's probe of whether V7M_STAT.DAT can
    // be made there.
    std::vector<std::string> table_folders{ref, log,
                                           folder_to_mend(g_settings.stat_path).value_or(""),
                                           folder_to_mend(g_settings.curve_file_path).value_or("")};
    for (const std::string& folder : {ref, log}) {
        if (folder.empty()) continue;
        for (const std::string& name : sys::list_dir(folder))
            if (dbase::is_table_work_file(name)) add(sys::join(folder, name), Reader::type_change);
    }
    for (const char* name : {kUnitStoresFile, kRunSnapshotFile})
        add(settings::replacement_file(home, name), Reader::unit_stores);
    // The files rewritten whole beside themselves that no recovery reads:
    // the old one stays in place until the new one is.
    for (const std::string& name :
         {std::string(settings::kSwConfigFile), std::string(kHwConfigFile),
          calibration_file_name(g_app.instrument_serial), std::string(kManagerCodeFile),
          std::string(kAccessCodeFile), std::string(kSerialMemoryFile),
          std::string(kDefaultTypesFile)})
        add(settings::replacement_file(home, name), Reader::none);
    add(settings::replacement_file(home, "V7V_DSPL.$$$"), Reader::none);
    // Beside a file the operator chose, wherever it lies: the list names
    // them, and goes with them.
    for (std::string& path : chosen_work_files(home)) add(std::move(path), Reader::none);
    add(in_home(home, kChosenWorkList), Reader::none);
    add(in_home(home, std::string(kChosenWorkList) + "~"), Reader::none);
    add(changelog::log_file_path(home, "V7_LOG.BIN~"), Reader::none);
    add(settings::replacement_file(home, kStatJobMark), Reader::stat_jobs);
    // The exit that the stop skipped.
    for (const char* name : kExitWorkFiles) add(in_home(home, name), Reader::stat_jobs);
    // Where a table was being created: the reference and LOG folders, the
    // Results folder and every stored type's own.
    for (const std::string& folder : stored_result_folders())
        table_folders.push_back(completed_config_path(folder));
    // Each folder once, however many types name it and however they spell it.
    std::set<sys::FileKey> seen;
    for (const std::string& folder : table_folders) {
        const auto key = folder.empty() ? std::nullopt : sys::file_key(folder);
        if (!key || !seen.insert(*key).second) continue;
        for (const std::string& name : sys::list_dir(folder)) {
            if (dbase::is_create_work_folder(name) && sys::dir_exists(sys::join(folder, name)))
                files.push_back({sys::join(folder, name), Reader::none, true});
            // The probe of whether a table can be made there.
            else if (name == kCreateProbeName)
                files.push_back({sys::join(folder, name), Reader::none});
        }
    }
    return files;
}

// One entry in the change log names every file removed: those left at the
// start (`before`, taken before the recoveries) that a recovery removed on
// its way, and those that go now because their operation came to an end.
void remove_left_over_work_files(std::string_view home, const std::vector<WorkFile>& before,
                                 const Recovered& done) {
    std::vector<WorkFile> files = work_files_left(home);
    for (const WorkFile& f : before) {
        if (std::none_of(files.begin(), files.end(),
                         [&](const WorkFile& now) { return now.path == f.path; }))
            files.push_back(f);
    }
    std::string removed;
    for (const WorkFile& f : files) {
        const bool there = f.folder ? sys::dir_exists(f.path) : sys::file_exists(f.path);
        if (there) {
            if (!may_go(f, done)) continue;
            if (f.folder ? !dbase::remove_work_folder(f.path) : sys::remove_file(f.path) != 0)
                continue;
        }
        if (!removed.empty()) removed += "\n";
        removed += std::string(f.folder ? "Left-over work folder" : "Left-over work file") +
                   " removed at start-up: " + station_file_name(home, f.path);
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
    // Before any reader: what the readers take otherwise than their files
    // hold goes into the change log, also when the start ends early.
    changelog::make_log_dir(home);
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
    const std::vector<WorkFile> left = work_files_left(home);
    Recovered done;
    // A crash may have cut the last entry or record short: mend that before
    // anything appends to them.
    done.change_log = changelog::repair_change_log(home);
    // What the readers took otherwise than their files say.
    changelog::write_repair_notes(home);
    // A change of types that a crash cut short is undone before any mode
    // reads the tables.
    done.type_change = changelog::finish_unfinished_change(home);
    repair_result_files();
    done.unit_stores = !sys::file_exists(settings::home_file(home, kUnitStoresFile));
    done.stat_jobs = recover_stat_jobs();
    remove_left_over_work_files(home, left, done);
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
