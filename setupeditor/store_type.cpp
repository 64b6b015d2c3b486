// Storing and deleting the type loaded in system 0.
//
// A save asks every question before its first table write. Each save and
// delete is one change of the type (typedb/type_change.h): a write that
// fails, or a crash, leaves the type as it was before the change.

#include "setupeditor/store_type.h"
#include "app/dialog_resource.h"
#include "setupeditor/links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "curves/curves_state.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "setupeditor/state.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace {

using namespace ids::save_file;
using namespace ids::delete_parameters;

constexpr int kPoints = 500;
constexpr int kReasonSave = 0, kReasonMaster = 2, kReasonBestFit = 3, kReasonDelete = 10,
              kReasonCompensation = 20;

const char* name(const LoadedType& loaded) {
    return loaded.type_name[0];
}
SetupEditorLinks& links() {
    return g_setup_editor_links;
}

// The curves a change-log entry may overwrite while it reads the stored
// type, in the order they are kept.
std::vector<std::int16_t*> working_curves(const LoadedType& loaded) {
    std::vector<std::int16_t*> curves;
    for (int ch = 0; ch < 4; ++ch) {
        curves.push_back(loaded.curves.upper_limit_x + limit_channel_offset(0, ch));
        curves.push_back(loaded.curves.lower_limit_x + limit_channel_offset(0, ch));
    }
    curves.push_back(loaded.curves.co_out_curve);
    curves.push_back(loaded.curves.master_ref_test);
    curves.push_back(loaded.curves.master_co_curve);
    curves.push_back(loaded.curves.co_curve);
    curves.push_back(loaded.curves.master_ref_curve);
    for (int block : {limit_band2_offset(0), limit_band3_offset(0), LIMIT_C2}) {
        curves.push_back(loaded.curves.upper_limit_x + block);
        curves.push_back(loaded.curves.lower_limit_x + block);
    }
    return curves;
}

// The change under way: a fatal write failure puts the type back first.
class ChangeUnderWay;
ChangeUnderWay* g_change = nullptr;

// One box says what failed first (the file and the system's reason), what
// was not done and where the type stands; the engine's own reports wait.
class ChangeUnderWay {
  public:
    // `not_done`: what the box says when the change is not made ("Type X
    // was not saved").
    ChangeUnderWay(ChangeKind kind, TypeScope scope, std::string not_done)
        : change_(kind, std::move(scope)), not_done_(std::move(not_done)) {
        if (change_.begun()) g_change = this;
    }
    ~ChangeUnderWay() { g_change = nullptr; }
    ChangeUnderWay(const ChangeUnderWay&) = delete;
    ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;
    bool begun() const { return change_.begun(); }
    void finish() {
        change_.tell_failure_myself();
        if (!change_.finish()) change_.show_not_made("", not_done_);
    }
    // The box of a write whose failure ends the program unless the type is
    // back as it was.
    void end_with(const char* fatal_message) {
        change_.show_not_made(fatal_message, not_done_, true);
    }
    // What failed first, for the box of a failure the change goes on after.
    std::string failure() {
        const std::string first = change_.take_failure();
        return first.empty() ? first : "\n" + first;
    }

  private:
    TypeChange change_;
    std::string not_done_;
};

// A fatal write failure: the old type back, its box, and no further writes.
bool written(std::int16_t result, const char* fatal_message) {
    if (result == 0) return true;
    if (g_change)
        g_change->end_with(fatal_message);
    else
        show_fatal_error(fatal_message);
    return false;
}

// The box of a failure after which the change goes on.
void show_write_error(const char* message) {
    show_error(std::string(message) + (g_change ? g_change->failure() : std::string()));
}

bool curve_written(const LoadedType& loaded, int index, const char* fatal_message) {
    // The record reaches the file with the flush.
    const bool ok = data_base_curve(name(loaded), 0, index, 1) == 0 &&
                    g_typedb.tables.curve.table &&
                    !dbase::failed(g_typedb.tables.curve.table->flush());
    return written(ok ? 0 : 1, fatal_message);
}

struct DemoRow {
    int flag;
    const char* type;
    int channel;
    int index;
};
constexpr DemoRow kDemoRows[] = {
    {0, "DEMO0", 0, 13}, {1, "DEMO1", 1, 14}, {2, "DEMO2", 2, 15},   {3, "DEMO3", 3, 16},
    {9, "DEMO4", 4, 12}, {4, "DEMO5", 2, 34}, {5, "DEMO6", 2, 35},   {6, "DEMO7", 2, 36},
    {7, "DEMO8", 1, 37}, {8, "DEMO9", 1, 38}, {10, "DEMO10", 1, 39}, {11, "DEMO11", 1, 40},
};

bool demo_condition(const LoadedType& loaded, int flag) {
    const auto on = [](const auto& v) { return v[0][0] == 1; };
    const auto channel = [&](int g) { return loaded.setup.group_enabled[0][g] == 1; };
    switch (flag) {
        case 0:
        case 1:
        case 2:
        case 3:
            return channel(flag);
        case 9:
            return channel(0) && on(loaded.setup.PULS_ON);
        case 4:
            return channel(2) && loaded.setup.filter_type[0][2] > 0;
        case 5:
            return on(loaded.setup.P_ON);
        case 6:
            return on(loaded.setup.T_ON);
        case 7:
            return on(loaded.setup.N_ON);
        case 8:
            return on(loaded.setup.B_ON);
        case 10:
            return on(loaded.setup.H_ON);
        case 11:
            return on(loaded.setup.R23_ON);
        default:
            return false;
    }
}

void store_demo_curves(const LoadedType& loaded) {
    bool any = false, failed = false;
    for (const DemoRow& row : kDemoRows) {
        if (g_typedb.manager.demo_data_kinds[row.flag] != 1 || !demo_condition(loaded, row.flag))
            continue;
        failed = data_base_curve(row.type, row.channel, row.index, 1) != 0 || failed;
        any = true;
    }
    if (failed || (any && (!g_typedb.tables.curve.table ||
                           dbase::failed(g_typedb.tables.curve.table->flush()))))
        show_write_error("ERROR in write V7CURVE.DBF file");
}

// What a save writes: the type, and the demo curves it stores.
TypeScope save_scope(const LoadedType& loaded) {
    TypeScope scope{{name(loaded)}, {}};
    for (const DemoRow& row : kDemoRows) {
        if (g_typedb.manager.demo_data_kinds[row.flag] == 1 && demo_condition(loaded, row.flag))
            scope.names.push_back(row.type);
    }
    return scope;
}

// Each value the load read as its design reads it, to open a type Run
// refuses, is written as shown: the change log names it with what the file
// held.
void log_mended_values(const LoadedType& loaded) {
    if (!loaded.as_read) return;
    std::vector<std::string> lines;
    for (const MendedValue& m : loaded.as_read->mends)
        if (m.read)
            lines.push_back("Type " + shown_type_name(name(loaded)) + " in " +
                            m.where.substr(0, m.where.find('\n')) + ": " + m.what + "; saved as " +
                            std::to_string(*m.read));
    log_record_repairs(lines);
}

// Steps of a type save up to its first write of the type's own records:
// smoothing, demo curves and the change-log entry, which leaves the working
// curves as they were.
bool log_type_save(LoadedType& loaded, int reason) {
    for (int g = 0; g < GROUP_COUNT; ++g)
        loaded.setup.smooth_r[0][0][g] = g_curves.group_smoothing[g];
    store_demo_curves(loaded);
    keep_working_curves(loaded);
    const bool logged = links().write_change_log(loaded, name(loaded), reason, "", 0, 0);
    restore_working_curves(loaded);
    if (logged) log_mended_values(loaded);
    return logged;
}

bool write_setup_or_fatal(const LoadedType& loaded) {
    return written(write_setup_record(name(loaded)),
                   "-spar 1, ERROR in write V7SETUP.DBF file !!!");
}

std::string type_question(const LoadedType& loaded, const char* format) {
    char text[200];
    std::snprintf(text, sizeof text, format, shown_type_name(name(loaded)).c_str(),
                  loaded.setup.MEMO[0]);
    return text;
}

// The V7CURVE indexes of a type's own curves: compensation, output
// compression, the channel limits, master, master test and compensation,
// best fit, the bands and C2, and Hi-2.
constexpr int kTypeCurveIndexes[] = {0,  1,  4,  5,  6,  7,  8,  9,  10, 11, 17,
                                     18, 19, 22, 28, 29, 30, 31, 32, 33, 41, 42};

void report_delete(std::int16_t result) {
    // A missing record answers with a positive seek code; only the engine's
    // failures are negative.
    if (result < 0) show_write_error("ERROR in delete V7CURVE.DBF file");
}

std::string type_words(const LoadedType& loaded, const char* what) {
    return "Type " + shown_type_name(name(loaded)) + " " + what;
}

// The tables of the type the editor's values go to, with what their rules
// need of the station.
struct EditedTables {
    SetupReadContext setup{max_frequency(), system_select_per_type()};
    int phase_base = phase_delay_base();

    struct Table {
        std::span<const FieldDef> fields;
        const void* station;
    };
    std::vector<Table> all() const {
        return {{setup_fields(), &setup},
                {fave_fields(), nullptr},
                {s_ave_fields(), nullptr},
                {ph_setup_fields(), &phase_base},
                {links().ai_setup_fields(), nullptr}};
    }
};

// The values the load left to choose that a save would still leave as the
// table holds them: the writers' record then has the value it had when the
// type was read.
std::vector<const MendedValue*> values_left_to_choose(LoadedType& loaded) {
    std::vector<const MendedValue*> left;
    TypeAsRead* kept = loaded.as_read;
    if (!kept || std::all_of(kept->mends.begin(), kept->mends.end(),
                             [](const MendedValue& m) { return m.read.has_value(); }))
        return left;
    TypeAsRead now;
    const auto setup = std::make_unique<TypeSetup>(loaded.setup);
    loaded.as_read = &now;
    take_as_read(now, [&] { write_editor_tables(loaded); });
    loaded.as_read = kept;
    loaded.setup = *setup;
    for (const MendedValue& m : kept->mends) {
        if (m.read) continue;
        for (const auto& [key, record] : kept->records) {
            if (record.where != m.where) continue;
            const auto then = record.fields.find(m.field);
            const auto it = now.records.find(key);
            if (then == record.fields.end() || it == now.records.end()) continue;
            const auto written = it->second.fields.find(m.field);
            if (written != it->second.fields.end() && written->second == then->second)
                left.push_back(&m);
        }
    }
    return left;
}

}  // namespace

bool type_fit_to_store(LoadedType& loaded) {
    // A value Run refuses that the load left to choose, and that the save
    // would still write as the table holds it, keeps the type from Run.
    for (const MendedValue* m : values_left_to_choose(loaded)) {
        show_warning(nullptr, type_words(loaded, "was not saved") + ":\n" + m->what +
                                  ".\nRun refuses it: choose its value.");
        return false;
    }
    const EditedTables tables;
    // Judged whole before anything moves: a refused save leaves the type as
    // it was, in memory and in the tables.
    for (const EditedTables::Table& t : tables.all()) {
        for (const FieldValue& v : held_faults(t.fields, {&loaded, 0, 0, t.station})) {
            if (!v.refused()) continue;
            show_warning(nullptr, type_words(loaded, "was not saved") + ":\n" + describe(v) +
                                      ".\nA read of the type would refuse it.");
            return false;
        }
    }
    // A value another one bounds (a test point past the points once POINT
    // went down) is moved as a read moves it: the log names the move, and
    // the tables hold what Run reads.
    for (const EditedTables::Table& t : tables.all())
        (void)follow_held_bounds(t.fields, {&loaded, 0, 0, t.station});
    return true;
}

void write_editor_tables(LoadedType& loaded) {
    write_setup_record(name(loaded));
    write_limit_curves(name(loaded));
    const struct {
        std::int16_t has;
        int index;
    } curves[] = {{loaded.has_comp_curve[0][0], 20},
                  {loaded.has_out_comp_curve[0][0], 1},
                  {loaded.has_master_curve[0][0], 21},
                  {loaded.has_master_test[0][0], 18},
                  {loaded.has_master_comp[0][0], 19}};
    for (const auto& c : curves)
        if (c.has == 1) data_base_curve(name(loaded), 0, c.index, 1);
    write_fave_record(name(loaded));
    write_s_ave_record(name(loaded));
    write_ph_setup_record(name(loaded));
    write_ph_curves(name(loaded));
    links().write_ai_run_flags(loaded, name(loaded));
    links().write_ai_setup_record(loaded, name(loaded));
    links().write_ai_curves(loaded, name(loaded));
}

int save_dialog_resource() {
    return dialog_resource(ids::save_file::kDialog);
}
int delete_dialog_resource() {
    return dialog_resource(ids::delete_parameters::kDialog);
}

void take_measured_smoothing(const LoadedType& loaded) {
    for (int g = 0; g < 9; ++g) g_curves.group_smoothing[g] = loaded.setup.smooth_d[0][0][g];
}

void init_save_dialog(const LoadedType& loaded, DialogControls& c) {
    c.enable(kSaveMaster, loaded.has_master_curve[0][0] == 0);
}

void init_delete_dialog(const LoadedType& loaded, DialogControls& c) {
    c.enable(kDeleteCompensation, loaded.has_comp_curve[0][0] == 1);
    c.enable(kDeleteOutCompress, loaded.has_out_comp_curve[0][0] == 1);
    c.enable(kDeleteMaster,
             loaded.has_master_curve[0][0] == 1 && loaded.has_master_comp[0][0] == 0);
    c.enable(kDeleteMasterComp, loaded.has_master_comp[0][0] == 1);
    c.enable(kDeleteBestFit, loaded.has_best_fit == 1);
}

int limits_differ(const LoadedType& loaded) {
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, kPoints);
    return std::equal(loaded.curves.upper_limit_x, loaded.curves.upper_limit_x + n,
                      loaded.curves.lower_limit_x)
               ? 0
               : 1;
}

int ask_use_upper_curve() {
    return ask_yes_no(std::string("\nUpper and Lower reference NOT same type.\n") +
                          "Do You want to use the Upper reference curve ?",
                      "Save Type");
}

int ask_save_ai_changed(int kind) {
    static const char* const kKinds[] = {"ChA",   "ChB",         "ChC", "ChD", "ChC Current",
                                         "Phase", "Thd Current", "Bl",  "R-23"};
    const std::string text = std::string("\nWarning - ") + kKinds[std::clamp(kind, 0, 8)] +
                             " Upper and/or Lower curve are changed.\n" +
                             "Ai-mode is active and can have a influence in run-mode ?";
    return ask_yes_no(text, "Save Type");
}

void keep_working_curves(const LoadedType& loaded) {
    auto& kept = g_setup_editor.kept_curves;
    kept.clear();
    for (const std::int16_t* curve : working_curves(loaded))
        kept.insert(kept.end(), curve, curve + kPoints);
}

void restore_working_curves(LoadedType& loaded) {
    const auto& kept = g_setup_editor.kept_curves;
    const auto curves = working_curves(loaded);
    if (kept.size() != curves.size() * kPoints) return;
    for (size_t i = 0; i < curves.size(); ++i)
        std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(i * kPoints), kPoints, curves[i]);
}

bool save_type_setup(LoadedType& loaded, int reason) {
    return type_fit_to_store(loaded) && log_type_save(loaded, reason) &&
           write_setup_or_fatal(loaded);
}

void save_as_reference(LoadedType& loaded) {
    // The adaptive questions come before the entry: a No stores nothing, so
    // nothing may be logged either.
    if (loaded.setup.AI_ON[0] == 1) {
        keep_working_curves(loaded);
        const std::uint16_t changed = links().changed_ai_limit_kinds(loaded, name(loaded));
        restore_working_curves(loaded);
        int refused = 0;
        for (int kind = 0; kind < AI_KINDS; ++kind) {
            if ((changed >> kind & 1u) != 0 && ask_save_ai_changed(kind) != 0) ++refused;
        }
        if (refused > 0) return;
    }
    if (!type_fit_to_store(loaded)) return;
    ChangeUnderWay change(ChangeKind::save, save_scope(loaded),
                          type_words(loaded, "was not saved"));
    if (!change.begun() || !log_type_save(loaded, kReasonSave)) return;

    if (!write_setup_or_fatal(loaded)) return;
    if (!written(write_limit_curves(name(loaded)), "-spar 2, ERROR in write V7LIMIT?.DBF file !!!"))
        return;
    if (loaded.has_master_curve[0][0] == 1) {
        if (!curve_written(loaded, 21, "-spar 3, ERROR in write V7CURVE.DBF file !!!")) return;
        if (loaded.has_master_test[0][0] == 1 &&
            !curve_written(loaded, 18, "-spar 5, ERROR in write V7CURVE.DBF file !!!"))
            return;
        if (loaded.has_master_comp[0][0] == 1 &&
            !curve_written(loaded, 19, "-spar 6, ERROR in write V7CURVE.DBF file !!!"))
            return;
    }
    if (loaded.has_out_comp_curve[0][0] == 1 &&
        !curve_written(loaded, 1, "-spar 7, ERROR in write V7CURVE.DBF file !!!"))
        return;
    if (!written(write_fave_record(name(loaded)), "-spar 8, ERROR in write V7F_AVE.DBF file !!!"))
        return;
    if (!written(write_s_ave_record(name(loaded)), "-spar 20, ERROR in write V7S_AVE.DBF file !!!"))
        return;
    if (write_ph_setup_record(name(loaded)) != 0)
        show_write_error("-spar 21, ERROR in write PH_SETUP.DBF file");
    if (write_ph_curves(name(loaded)) != 0)
        show_write_error("-spar 22, ERROR in write PH_LIMIT.DBF file");
    links().take_over_ai_averages(loaded);
    if (!written(links().write_ai_run_flags(loaded, name(loaded)),
                 "-sparERROR in write AI_SETUP.DBF file !!!"))
        return;
    if (links().write_ai_setup_record(loaded, name(loaded)) != 0)
        show_write_error("ERROR in write AI_SETUP.DBF file");
    if (links().write_ai_curves(loaded, name(loaded)) != 0)
        show_write_error("ERROR in write AI_LIMIT.DBF file");
    change.finish();
}

void save_curve_as(LoadedType& loaded, CurveChoice choice) {
    struct Messages {
        const char* limits;
        const char* out_comp;
        const char* curve;
    };
    static constexpr Messages kMessages[] = {
        {"-spar 9, ERROR in write V7LIMIT?.DBF file !!!",
         "-spar 10, ERROR in write V7CURVE.DBF file !!!",
         "-spar 11, ERROR in write V7CURVE.DBF file !!!"},
        {"-spar 12, ERROR in write V7LIMIT?.DBF file !!!",
         "-spar 13, ERROR in write V7CURVE.DBF file !!!",
         "-spar 14, ERROR in write V7CURVE.DBF file !!!"},
        {"-spar 17, ERROR in write V7LIMIT?.DBF file !!!",
         "-spar 18, ERROR in write V7CURVE.DBF file !!!",
         "-spar 19, ERROR in write V7CURVE.DBF file !!!"},
    };
    const Messages& m = kMessages[static_cast<int>(choice)];

    if (limits_differ(loaded) == 1 && ask_use_upper_curve() != 0) return;
    if (choice != CurveChoice::Compensation && !type_fit_to_store(loaded)) return;
    ChangeUnderWay change(
        ChangeKind::save,
        choice == CurveChoice::Compensation ? TypeScope{{name(loaded)}, {}} : save_scope(loaded),
        type_words(loaded, "was not saved"));
    if (!change.begun()) return;
    if (choice == CurveChoice::Compensation) {
        // The entry compares the stored compensation curve with system 0's:
        // it is given the curve about to be stored while it runs.
        std::int16_t* comp = loaded.curves.co_curve;
        std::vector<std::int16_t> kept(comp, comp + kPoints);
        std::copy_n(loaded.curves.upper_limit_x, kPoints, comp);
        const bool logged =
            links().write_change_log(loaded, name(loaded), kReasonCompensation, "", 0, 0);
        std::copy(kept.begin(), kept.end(), comp);
        if (!logged) return;
    } else if (!save_type_setup(loaded,
                                choice == CurveChoice::Master ? kReasonMaster : kReasonBestFit)) {
        return;
    }
    if (is_limit_curve_missing(name(loaded)) == 1) {
        show_warning(nullptr,
                     std::string("No Reference Curve stored under this type !!\n") +
                         (choice == CurveChoice::Compensation ? "Reference & Compensation = curve."
                                                              : "Reference & MASTER = curve."));
        if (!written(write_limit_curves(name(loaded)), m.limits)) return;
        if (loaded.has_out_comp_curve[0][0] == 1 && !curve_written(loaded, 1, m.out_comp)) return;
    }
    switch (choice) {
        case CurveChoice::Compensation:
            if (!curve_written(loaded, 0, m.curve)) return;
            break;
        case CurveChoice::Master:
            if (!curve_written(loaded, 17, m.curve)) return;
            if (loaded.has_master_test[0][0] == 1 &&
                !curve_written(loaded, 18, "-spar 15, ERROR in write V7CURVE.DBF file !!!"))
                return;
            if (loaded.has_out_comp_curve[0][0] == 1 &&
                !curve_written(loaded, 1, "-spar 16, ERROR in write V7CURVE.DBF file !!!"))
                return;
            break;
        case CurveChoice::BestFit:
            if (!curve_written(loaded, 22, m.curve)) return;
            break;
    }
    change.finish();
}

void delete_single_curve(LoadedType& loaded, int button_id) {
    struct Row {
        int id;
        const char* caption;
        int kind;
    };
    static constexpr Row kRows[] = {
        {kDeleteCompensation, "Delete only Compensation Curve", 20},
        {kDeleteOutCompress, "Delete only Output Compress Curve", 1},
        {kDeleteMaster, "Delete only Master Curve", 17},
        {kDeleteMasterComp, "Delete only Master Compensation Curve", 19},
        {kDeleteBestFit, "Delete only Best Fit Reference Curve", 22},
    };
    const Row* row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [&](const Row& r) { return r.id == button_id; });
    if (row == std::end(kRows)) return;
    if (ask_yes_no(type_question(loaded, "Do you really want to delete this record.\nType: %s"),
                   row->caption) != 0)
        return;
    if (button_id == kDeleteMaster && ask_master_key_code(g_app.home_path) != 1) return;

    std::int16_t& comp = loaded.has_comp_curve[0][0];
    std::int16_t& out_comp = loaded.has_out_comp_curve[0][0];
    std::int16_t& master = loaded.has_master_curve[0][0];
    std::int16_t& master_comp = loaded.has_master_comp[0][0];
    const std::int16_t flags[] = {comp, out_comp, master, master_comp, loaded.has_best_fit};
    switch (button_id) {
        case kDeleteCompensation:
            comp = 0;
            break;
        case kDeleteOutCompress:
            out_comp = 0;
            break;
        case kDeleteMaster:
            master = master_comp = 0;
            break;
        case kDeleteMasterComp:
            master_comp = 0;
            break;
        default:
            loaded.has_best_fit = 0;
            break;
    }
    ChangeUnderWay change(ChangeKind::save, {{name(loaded)}, {}},
                          type_words(loaded, "keeps its curve"));
    links().clear_ai_include_flags();
    if (!change.begun() ||
        !links().write_change_log(loaded, name(loaded), kReasonSave, "", 0, row->kind)) {
        // Not logged, not deleted: the type keeps its curve.
        comp = flags[0];
        out_comp = flags[1];
        master = flags[2];
        master_comp = flags[3];
        loaded.has_best_fit = flags[4];
        return;
    }
    switch (button_id) {
        case kDeleteCompensation:
            report_delete(delete_curve_record(name(loaded), 0));
            break;
        case kDeleteOutCompress:
            report_delete(delete_curve_record(name(loaded), 1));
            loaded.setup.C_REF_CH[0] = 0;
            written(write_setup_record(name(loaded)),
                    "-dpar 2, ERROR in write V7SETUP.DBF file !!!");
            break;
        case kDeleteMaster:
            report_delete(delete_curve_record(name(loaded), 17));
            if (loaded.has_master_test[0][0] == 1)
                report_delete(delete_curve_record(name(loaded), 18));
            report_delete(delete_curve_record(name(loaded), 19));
            break;
        case kDeleteMasterComp:
            report_delete(delete_curve_record(name(loaded), 19));
            break;
        default:
            report_delete(delete_curve_record(name(loaded), 22));
            break;
    }
    change.finish();
}

bool confirm_delete_type(LoadedType& loaded) {
    if (!seek_type(g_typedb.tables.setup.table, name(loaded))) {
        message_box(type_question(loaded, "Type %s is not stored.\nThere is nothing to delete."),
                    "Delete Type", BoxIcon::Information);
        return false;
    }
    if (ask_yes_no(
            type_question(loaded, "Do you really want to delete this record.\nType: %s\nMemo: %s"),
            "Delete Type") != 0)
        return false;
    return loaded.has_master_curve[0][0] != 1 || ask_master_key_code(g_app.home_path) == 1;
}

void delete_whole_type(LoadedType& loaded) {
    ChangeUnderWay change(ChangeKind::del, {{name(loaded)}, {}},
                          type_words(loaded, "was not deleted"));
    if (!change.begun()) return;
    links().clear_ai_include_flags();
    const bool had_master = loaded.has_master_curve[0][0] == 1;
    const std::int16_t had_master_comp = loaded.has_master_comp[0][0];
    bool logged;
    if (had_master) {
        loaded.has_master_curve[0][0] = 0;
        loaded.has_master_comp[0][0] = 0;
        logged = links().write_change_log(loaded, name(loaded), kReasonSave, "", 0, 0);
    } else {
        logged = links().write_change_log(loaded, name(loaded), kReasonDelete, "", 0, 0);
    }
    if (!logged) {
        if (had_master) {
            loaded.has_master_curve[0][0] = 1;
            loaded.has_master_comp[0][0] = had_master_comp;
        }
        return;
    }
    if (!seek_type(g_typedb.tables.setup.table, name(loaded))) {
        written(1, "-dpar 1, ERROR in delete V7LIMIT?.DBF file !!!");
        return;
    }
    // Every record of the type, each table packed once: the setup, its
    // curves (limits, bands, C2, Hi-2, compensation, master and best fit),
    // the tolerances, the averages and the phase family.
    const std::string type = padded_type_name(name(loaded));
    std::vector<std::string> curves;
    for (int index : kTypeCurveIndexes) curves.push_back(curve_key(curve_tag(index), type));
    std::vector<std::string> ph_curves;
    for (int kind = 0; kind < PH_CURVE_KINDS; ++kind)
        ph_curves.push_back(curve_key(ph_curve_tag(kind), type));
    std::int16_t failed = delete_keyed_records(g_typedb.tables.setup.table, {type});
    failed |= delete_keyed_records(g_typedb.tables.curve.table, curves);
    failed |= delete_keyed_records(g_typedb.tables.f_ave.table, {type});
    failed |= delete_keyed_records(g_typedb.tables.s_ave.table, {type});
    if (!written(failed, "-dpar 1, ERROR in delete V7LIMIT?.DBF file !!!")) return;
    failed = delete_keyed_records(g_typedb.tables.ph_setup.table, {type});
    failed |= delete_keyed_records(g_typedb.tables.ph_curve.table, ph_curves);
    if (failed != 0) show_write_error("ERROR in delete PH_CURVE.DBF file");
    links().delete_ai_type(name(loaded));
    change.finish();
}
