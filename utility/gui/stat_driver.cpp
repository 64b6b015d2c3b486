#include "utility/gui/stat_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "adaptive/tables.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/file_dialogs.h"
#include "curves/curves_state.h"
#include "graph/graph_state.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/worker.h"
#include "settings/settings_state.h"
#include "typedb/as_read.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_table.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/gui/collect_dialogs.h"
#include "utility/gui/select_dialogs.h"
#include "utility/gui/stat_windows.h"
#include "utility/gui/stat_work_box.h"
#include "utility/save_type.h"
#include "utility/select_rules.h"
#include "utility/stat_io.h"
#include "utility/stat_job_mark.h"
#include "utility/stat_reader.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

void repaint(ui::Window* main) {
    if (main) main->update_window();
}

// What reading records or a job changes in the loaded set-up and settings,
// put back when it ends.
class KeptSensitivities {
  public:
    KeptSensitivities() { std::memcpy(mic_, g_settings.mic_sensitivity, sizeof mic_); }
    ~KeptSensitivities() { std::memcpy(g_settings.mic_sensitivity, mic_, sizeof mic_); }
    KeptSensitivities(const KeptSensitivities&) = delete;
    KeptSensitivities& operator=(const KeptSensitivities&) = delete;

  private:
    double mic_[8];
};

// False when the type could not be read (system 0 then holds the defaults).
bool load_stat_type_setup() {
    const char* name = g_typedb.loaded.type_name[0];
    if (read_setup_of_type(name, 0, 0) != 0) {
        set_setup_defaults();
        return false;
    }
    read_curves_of_type(name, 0, 0, 0);
    read_ph_setup_record(name, 0, 0);
    read_ph_curves(name, 0);
    // A Save Type keeps the adaptive data of the kinds it does not reset.
    read_ai_setup_record(g_typedb.loaded, name, 0);
    read_ai_curves(g_typedb.loaded, name, 0);
    return true;
}

// 'C' a type was chosen (now g_typedb.loaded.type_name of system 0), 'A' every listed
// type, 'X' nothing.
char choose_stat_type(int count, int mode) {
    W3UtilList list(mode == kConvertStatistics, count);
    list.run_modal();
    const int answer = list.answer();
    const std::string& name = list.selected_name();
    if (name.empty()) return 'X';
    if (answer != 1 && !(mode == kConvertStatistics && answer == 3)) return 'X';
    std::memset(g_typedb.loaded.type_name[0], 0, NAME_SIZE);
    std::strncpy(g_typedb.loaded.type_name[0], name.c_str(), NAME_SIZE - 1);
    return answer == 3 ? 'A' : 'C';
}

bool first_record_found() {
    std::int64_t next = 0, record = 0, section = 0;
    if (find_first_stat_record(g_typedb.loaded, u.stat_file, next, record, 0, section) >= 0)
        return true;
    show_error("No record found");
    return false;
}

void ask_smoothing_choice() {
    u.no_smoothing = 0;
    if (!stat_smoothing_choice_needed()) return;
    W3UtilSmooth smooth;
    smooth.run_modal();
    u.no_smoothing = static_cast<std::int16_t>(smooth.answer());
}

// The extraction target chosen and ready to be appended to, or with
// `overwrite` to be replaced when the job ends; empty when the engineer
// cancelled or chose the statistics file itself.
std::string open_extract_file(ui::Window* main, const std::string& stat_path, bool& overwrite) {
    overwrite = false;
    W3SaveFile save("Select destination file", "v7m_xtr.dat", "Z2xx Data Files(*.dat)|*.dat||",
                    main);
    // Overwrite or append is asked below.
    save.set_overwrite_prompt(false);
    const bool chosen = save.run_modal() == ui::IDOK;
    repaint(main);
    sys::set_current_dir(g_app.home_path);
    if (!chosen) return {};
    const std::string path = save.path();
    // Before "Overwrite" could empty it.
    if (same_stat_file(path, stat_path)) {
        show_error("The destination file cannot be the statistical data file:\n" + path);
        return {};
    }
    if (sys::file_exists(path)) {
        W3UtilOverWrite ask(path);
        ask.run_modal();
        if (ask.answer() == 2) return {};
        // Its records stay until those of the job are whole beside them.
        overwrite = ask.answer() == 0;
    } else if (!sys::write_all(path, "")) {
        show_open_error(path, errno);
        return {};
    }
    return path;
}

// The type as stored, put back when a job ends: what a job switches off or
// takes from a record never outlives it. Groups its windows show at full
// scale stay so until then, for the windows opened later in the job.
class KeptStoredType {
  public:
    KeptStoredType() : stored_(std::make_unique<TypeSetup>(g_typedb.loaded.setup)) {
        u.stored_setup = stored_.get();
        std::copy(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), full_scale_);
    }
    ~KeptStoredType() {
        u.stored_setup = nullptr;
        g_typedb.loaded.setup = *stored_;
        std::copy(std::begin(full_scale_), std::end(full_scale_), g_curves.full_scale);
    }
    KeptStoredType(const KeptStoredType&) = delete;
    KeptStoredType& operator=(const KeptStoredType&) = delete;

  private:
    std::unique_ptr<TypeSetup> stored_;
    std::int16_t full_scale_[GROUP_COUNT];
};

// The panels the tests are drawn in, which a single-channel job restricts.
class KeptRestrictions {
  public:
    KeptRestrictions()
        : phase_(g_graph.phase_own_panel),
          thd_(g_graph.thd_own_panel),
          bl_(g_graph.bl_own_panel),
          r23_(g_graph.r23_own_panel),
          noise_(g_graph.display_select.noise) {}
    ~KeptRestrictions() {
        g_graph.phase_own_panel = phase_;
        g_graph.thd_own_panel = thd_;
        g_graph.bl_own_panel = bl_;
        g_graph.r23_own_panel = r23_;
        g_graph.display_select.noise = noise_;
    }
    KeptRestrictions(const KeptRestrictions&) = delete;
    KeptRestrictions& operator=(const KeptRestrictions&) = delete;

  private:
    int phase_, thd_, bl_, r23_, noise_;
};

std::string type_text() {
    return shown_type_name(
        {g_typedb.loaded.type_name[0], strnlen(g_typedb.loaded.type_name[0], NAME_SIZE)});
}

// The Record Select dialog over the full ranges.
void ask_record_selection() {
    set_full_number_range();
    set_full_date_range();
    u.select_verdict = 0;
    u.select_all_records = 1;
    UtilAskStat ask;
    ask.run_modal();
}

// Only the processing channel's group (and test) on, the others' tests off.
void apply_processing_channel(int channel) {
    auto& en = g_typedb.loaded.setup.group_enabled[0];
    auto& ds = g_graph.display_select;
    auto only = [&en](int g) {
        for (int i = 0; i < GROUP_COUNT; ++i) en[i] = static_cast<std::int16_t>(i == g);
    };
    en[GROUP_NOISE] = 0;
    if (channel >= GROUP_A && channel <= GROUP_D) {
        only(channel);
        int* shown[4] = {&ds.ch_a, &ds.ch_b, &ds.ch_c, &ds.ch_d};
        *shown[channel] = 2;
    } else if (channel == GROUP_C2) {
        only(GROUP_C);
        ds.c2 = 2;
    }
    if (channel < 0) return;
    struct Test {
        int group;
        StepInt* on;
        int* panel;
    };
    const Test tests[] = {{GROUP_PHASE, &g_typedb.loaded.setup.P_ON, &g_graph.phase_own_panel},
                          {GROUP_THD, &g_typedb.loaded.setup.T_ON, &g_graph.thd_own_panel},
                          {GROUP_BL, &g_typedb.loaded.setup.B_ON, &g_graph.bl_own_panel},
                          {GROUP_R23, &g_typedb.loaded.setup.R23_ON, &g_graph.r23_own_panel}};
    for (const Test& t : tests) {
        en[t.group] = 0;
        (*t.on)[0][0] = 0;
        *t.panel = 1;
    }
    for (const Test& t : tests)
        if (t.group == channel) {
            only(channel);
            (*t.on)[0][0] = 1;
            *t.panel = 2;
        }
}

// 'A', 'B' (automatic within the suppress limits), 'M' or 'E' (cancel).
char ask_collect_mode(int channel) {
    const std::string channels = collect_channel_text(channel);
    W3UtilAutoStep step(type_text(), channels);
    step.run_modal();
    char mode = step.answer();
    if (mode == 'A') {
        bool judged =
            g_typedb.loaded.setup.P_ON[0][0] == 1 || g_typedb.loaded.setup.T_ON[0][0] == 1 ||
            g_typedb.loaded.setup.B_ON[0][0] == 1 || g_typedb.loaded.setup.R23_ON[0][0] == 1;
        for (int g = GROUP_A; g <= GROUP_D; ++g)
            if (g_typedb.loaded.setup.group_enabled[0][g] == 1 &&
                g_typedb.loaded.setup.lin_log[0][g] == 0)
                judged = true;
        if (channel_a_limits_usable() && judged) {
            W3UtilCollectC8 suppress(type_text(), channels, channel);
            suppress.run_modal();
            if (suppress.answer() == 1) mode = 'B';
        }
        W3UtilDisplay display;
        display.run_modal();
    } else if (mode == 'M') {
        UtilAskLimitGfx limits;
        limits.run_modal();
    }
    return mode;
}

// Jobs 0, 1 and 2: the records selected, collected or stepped through in
// the processing windows; jobs 1 and 2 extract the records taken, job 2
// also takes them out of the statistics file.
void process_records(ui::Window* main, int job, const std::string& path) {
    KeptSensitivities kept_mic;
    KeptRestrictions kept_panels;
    ask_record_selection();
    repaint(main);
    // A Save Type under the type's own name writes back only what changed
    // of the type as read.
    std::optional<KeptAsRead> as_read;
    if (load_stat_type_setup())
        as_read.emplace(g_typedb.loaded, [] { write_save_type_tables(g_typedb.loaded); });
    KeptStoredType kept_type;
    g_typedb.loaded.setup.FAVE_START[0][0] = g_typedb.loaded.setup.FAVE_END[0][0] =
        g_typedb.loaded.setup.FAVE_REF[0][0] = -1;
    if (!first_record_found()) return;
    std::string target;
    bool overwrite = false;
    if (job != 0) {
        target = open_extract_file(main, path, overwrite);
        if (target.empty()) return;
    }
    u.reject_graph = 0;
    W3UtilAskChC8 ask_channel;
    ask_channel.run_modal();
    int channel = ask_channel.answer();
    apply_processing_channel(channel);
    std::memcpy(u.stat_groups, g_typedb.loaded.setup.group_enabled[0], sizeof u.stat_groups);
    ask_smoothing_choice();
    repaint(main);
    const char mode = ask_collect_mode(channel);
    channel = std::max(channel, 0);
    repaint(main);
    if (mode == 'E') return;
    if (!open_stat_selection(path, job, mode, target, overwrite)) {
        u.stat_file.open(path);
        return;
    }
    open_stat_data_windows(main, channel, mode, job);
    u.stat_file.open(path);
}

// Job 5: the type's records in the chosen ranges copied to the target and
// taken out of the statistics file, without windows.
void copy_and_delete(ui::Window* main, const std::string& path) {
    KeptSensitivities kept_mic;
    u.select_verdict = 0;
    u.select_all_records = 0;
    UtilAskNumberField field_use;
    field_use.run_modal();
    if (field_use.answer() == 0) {
        set_full_number_range();
        u.select_all_records = 1;
    } else {
        UtilAskNumber number(5);
        number.run_modal();
        if (number.answer() != 0) return;
    }
    W3ListDate date(5);
    date.run_modal();
    repaint(main);
    if (date.answer() != 1) return;
    load_stat_type_setup();
    KeptStoredType kept_type;
    g_typedb.loaded.setup.FAVE_START[0][0] = g_typedb.loaded.setup.FAVE_END[0][0] =
        g_typedb.loaded.setup.FAVE_REF[0][0] = -1;
    if (!first_record_found()) return;
    bool overwrite = false;
    const std::string target = open_extract_file(main, path, overwrite);
    if (target.empty()) return;
    u.no_smoothing = 0;
    u.reject_graph = 1;
    if (!open_stat_selection(path, 5, 'A', target, overwrite)) {
        u.stat_file.open(path);
        return;
    }
    begin_stat_selection(g_typedb.loaded);
    // Stopped or not, what was taken so far is written whole.
    collect_under_work_box("\nV7M_STAT.DAT - Copy to File\nType: " + type_text(), main);
    finish_stat_selection(g_typedb.loaded);
    report_damaged_stat_records();
    close_stat_selection(g_typedb.loaded);
    u.stat_file.open(path);
}

// Job 3: a number and a date range of the type's records deleted.
void delete_type_records(const std::string& path) {
    UtilAskNumber number(kDeleteSelection);
    number.run_modal();
    if (number.answer() != 0) return;
    W3ListDate date(kDeleteSelection);
    date.run_modal();
    if (date.answer() != 1) return;
    W3UtilDelStat del(u.stat_file, path, padded_type_name(g_typedb.loaded.type_name[0]));
    del.run_modal();
}

void process_stat_type(ui::Window* main, int job, const std::string& path) {
    switch (job) {
        case 3:
            delete_type_records(path);
            break;
        case 5:
            copy_and_delete(main, path);
            break;
        case 0:
        case 1:
            process_records(main, job, path);
            break;
        case 2:
            if (ask_yes_no("\nWarning - do you want to delete:\nSelected file: " + path +
                               "\nSelected type: " + type_text(),
                           "Statistical Data - Delete Menu") == 0)
                process_records(main, job, path);
            break;
        default:
            break;
    }
}

void run_convert_utility(ui::Window* main, char choice, const std::string& type_arg) {
    int format = 0;
    if (choice == 'C') {
        ask_smoothing_choice();
        UtilLineRow line_row;
        line_row.run_modal();
        format = line_row.answer();
        repaint(main);
    }
    if (format != 0 && format != 1) return;
    UtilLineDelim delim(format != 0);
    delim.run_modal();
    if (delim.answer() != 0) return;
    repaint(main);
    W3SaveFile save("Save Converted Data to File", "V7DAT.txt", "Data Files(*.txt)|*.txt||", main);
    if (save.run_modal() != ui::IDOK) return;
    const std::string out = save.path();
    if (convert_target_refused(out, u.stat_file.path())) return;
    convert_under_progress(u.stat_file, out, format, delim.delimiter(), delim.line_length(),
                           type_arg, choice == 'A' ? std::string("All Types") : type_arg, main);
}

void convert_selected_type(ui::Window* main, const std::string& type_arg) {
    W3ListDate date(0);
    date.run_modal();
    repaint(main);
    set_full_number_range();
    u.select_all_records = 1;
    if (date.answer() != 1) return;
    load_stat_type_setup();
    if (!first_record_found()) return;
    run_convert_utility(main, 'C', type_arg);
}

}  // namespace

void run_stat_data_utility(ui::Window* main, int mode) {
    // What an earlier job left unfinished is undone before this one.
    if (!recover_stat_jobs()) return;
    KeptSensitivities kept_mic;
    const std::int16_t gain_c = g_typedb.loaded.setup.channel_gain[0][2];
    const std::string start_name = default_stat_file_name(g_settings.curve_file_path);
    u.stat_curves.assign(kStatCurveCount, 0);
    W3ReadFile open("Open Statistical Data File", start_name, "Z380 Data Files(*.dat)|*.dat||",
                    main);
    const bool chosen = open.run_modal() == ui::IDOK;
    repaint(main);
    if (chosen) {
        const std::string path = open.path();
        errno = 0;
        if (!u.stat_file.open(path)) {
            show_open_error(path, errno);
        } else {
            int count = 0;
            // A year's file takes minutes: off this thread, stoppable.
            run_stoppable_job(
                "\nPlease wait - working",
                [&count](StatJobControl& job) {
                    count = list_stat_types(u.stat_file, [&job](int percent) {
                        job.percent.store(percent);
                        return !job.stop.load();
                    });
                },
                main);
            const char choice = choose_stat_type(count, mode);
            repaint(main);
            std::string type_arg = padded_type_name(g_typedb.loaded.type_name[0]);
            if (choice == 'C' && mode == kConvertStatistics) {
                convert_selected_type(main, type_arg);
            } else if (choice == 'C') {
                W3HowToProcess how;
                how.run_modal();
                repaint(main);
                process_stat_type(main, how.answer(), path);
            } else if (choice == 'A') {
                type_arg[0] = static_cast<char>(kConvertAllTypes);
                run_convert_utility(main, 'A', type_arg);
            }
            u.stat_file.close();
        }
    }
    sys::set_current_dir(g_app.home_path);
    u.stat_curves.assign(kStatCurveCount, 0);
    g_typedb.loaded.setup.channel_gain[0][2] = gain_c;
}
