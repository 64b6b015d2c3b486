#include "transfer/import.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "adaptive/text.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "changelog/backup.h"
#include "changelog/change_log.h"
#include "curves/display.h"
#include "engine/engine_state.h"
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"
#include "run/run_state.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "transfer/export.h"
#include "transfer/field_domains.h"
#include "transfer/import_lookups.h"
#include "transfer/state.h"
#include "transfer/type_values.h"
#include "typedb/as_read.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kReasonImport = 13;

std::string format(const char* f, const std::string& a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a.c_str());
    return buf;
}

int line_number(std::string_view text, std::size_t offset) {
    return 1 + sys::count_line_ends(text.substr(0, offset));
}

struct BlockStart {
    std::size_t at = 0;
    int line = 1;  // counted from 1
};

// Where each type block starts: the lines labelled exactly "Type:", so that
// the Q and EBP test types are not taken for one.
std::vector<BlockStart> block_starts(std::string_view text) {
    std::vector<BlockStart> starts;
    int number = 1;
    for (auto line = sys::line_at(text, 0); line; line = sys::line_at(text, line->next), ++number)
        if (bare_label(line_fields(line->text)[0]) == "type:")
            starts.push_back({line->begin, number});
    return starts;
}

// The question that lets a type be imported with lines missing, naming them
// (the first few, then how many more).
std::string missing_lines_question(const std::string& name,
                                   const std::vector<std::string>& missing) {
    constexpr std::size_t kNamed = 6;
    std::string text = "Type " + shown_type_name(name) + " lacks " +
                       std::to_string(missing.size()) + (missing.size() == 1 ? " line" : " lines") +
                       " of the type text:\n";
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i)
        text += "\"" + missing[i] + "\"\n";
    if (missing.size() > kNamed)
        text += "and " + std::to_string(missing.size() - kNamed) + " more\n";
    return text + "Import it, with the values it starts from in their place?";
}

// The change log names the lines the block lacks and where their values
// came from.
std::vector<std::string> missing_lines_notes(const std::vector<std::string>& missing,
                                             bool defaults) {
    std::vector<std::string> notes;
    if (missing.empty()) return notes;
    notes.emplace_back(defaults ? "Lines not in the file, from the default setup:\n"
                                : "Lines not in the file, kept from the present type:\n");
    for (const std::string& label : missing) notes.push_back("    \"" + label + "\"\n");
    return notes;
}

bool valid_name(const std::string& name) {
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u >= 32 && u < 127 && !std::strchr("\\/:*?\"<>|", ch);
    });
}

// Everything of system 0 that the look-ups may change, so that a refused
// type leaves it as it was and the change log sees the stored state.
struct HeldState {
    std::unique_ptr<TypeSetup> setup = std::make_unique<TypeSetup>();
    std::vector<std::vector<std::int16_t>> buffers;
    std::int16_t flags[6][CHAIN_STEPS][SYSTEM_COUNT] = {};
    std::int16_t best_fit = 0, comp_lin_log = 0, comp_max = 0;
    std::int16_t c2_available[SYSTEM_COUNT] = {};
    char name[NAME_SIZE] = {};
    double offsets[7] = {};
    char chain[kGlobalFieldSize] = {};
    double ext_rs = 0;
    double sensitivities[6] = {};

    // Type is LoadedType, const or not.
    template <typename Type>
    static auto flag_arrays(Type& loaded) {
        return std::array{loaded.has_comp_curve,   loaded.has_out_comp_curve,
                          loaded.has_master_curve, loaded.has_master_test,
                          loaded.has_master_comp,  loaded.extra_limits_on};
    }

    void take(const LoadedType& loaded) {
        *setup = loaded.setup;
        buffers.clear();
        const CurveBufferSpec* table = curve_buffer_table();
        for (int i = 0; i < CURVE_BUFFER_COUNT; ++i) {
            std::int16_t* b = *table[i].slot;
            buffers.emplace_back(b ? std::vector<std::int16_t>(b, b + table[i].elements)
                                   : std::vector<std::int16_t>());
        }
        auto arrays = flag_arrays(loaded);
        for (int i = 0; i < 6; ++i) std::memcpy(flags[i], arrays[i], sizeof flags[i]);
        best_fit = loaded.has_best_fit;
        std::memcpy(c2_available, loaded.c2_available, sizeof c2_available);
        comp_lin_log = loaded.out_comp_lin_log[0];
        comp_max = loaded.out_comp_max[0];
        std::memcpy(name, loaded.type_name[0], NAME_SIZE);
        std::memcpy(offsets, run_state.curve_unit_offset[0], sizeof offsets);
        std::memcpy(chain, g_settings.global_settings[11], sizeof chain);
        ext_rs = g_settings.ext_amp_rs;
        std::memcpy(sensitivities, g_transfer.spl_sensitivity_import, sizeof sensitivities);
    }

    void put_back(LoadedType& loaded) const {
        loaded.setup = *setup;
        const CurveBufferSpec* table = curve_buffer_table();
        for (int i = 0; i < CURVE_BUFFER_COUNT && i < static_cast<int>(buffers.size()); ++i)
            if (std::int16_t* b = *table[i].slot; b && buffers[i].size() == table[i].elements)
                std::copy(buffers[i].begin(), buffers[i].end(), b);
        auto arrays = flag_arrays(loaded);
        for (int i = 0; i < 6; ++i) std::memcpy(arrays[i], flags[i], sizeof flags[i]);
        loaded.has_best_fit = best_fit;
        std::memcpy(loaded.c2_available, c2_available, sizeof c2_available);
        loaded.out_comp_lin_log[0] = comp_lin_log;
        loaded.out_comp_max[0] = comp_max;
        std::memcpy(loaded.type_name[0], name, NAME_SIZE);
        std::memcpy(run_state.curve_unit_offset[0], offsets, sizeof offsets);
        std::memcpy(g_settings.global_settings[11], chain, sizeof chain);
        g_settings.ext_amp_rs = ext_rs;
        std::memcpy(g_transfer.spl_sensitivity_import, sensitivities, sizeof sensitivities);
        init_osc_PC_setup(loaded, loaded.setup.START_FREQ[0], loaded.setup.END_FREQ[0],
                          loaded.setup.POINT[0], 0);
    }
};

// What the tables hold of a type: nothing, the type, or a type that cannot
// be read whole (its reader refuses it, or a channel limit curve is
// missing). The last is overwritten only as any stored type is, and nothing
// of it can stand for the present type.
enum class Stored { none, whole, unreadable };

// The stored type into system 0: its setup and curves, and the records the
// existence check leaves out, so that "present" means the stored type.
Stored load_stored(const char* name) {
    if (!seek_type(g_typedb.tables.setup.table, name)) return Stored::none;
    if (read_setup_of_type(name, 0, 0) != 0) return Stored::unreadable;
    if (read_curves_of_type(name, 0, 0, 0) != 0) return Stored::unreadable;
    read_fave_record(name, 0, 0);
    read_s_ave_record(name, 0, 0);
    read_ph_setup_record(name, 0, 0);
    read_ph_curves(name, 0);
    return Stored::whole;
}

// The setup of a new type and all curve flags; every limit of system 0 open
// (upper at the top, lower at the bottom), so that a limit the text does not
// carry (Hi-2, a channel or test that is off) judges nothing.
void new_type_defaults(LoadedType& loaded) {
    set_setup_defaults();
    if (loaded.curves.upper_limit_x && loaded.curves.lower_limit_x) {
        const int blocks[] = {limit_channel_offset(0, 0),
                              limit_channel_offset(0, 1),
                              limit_channel_offset(0, 2),
                              limit_channel_offset(0, 3),
                              limit_band2_offset(0),
                              limit_band3_offset(0),
                              limit_block_offset(LIMIT_C2, 0),
                              limit_block_offset(LIMIT_PHASE, 0),
                              limit_block_offset(LIMIT_THD, 0),
                              limit_block_offset(LIMIT_NOISE, 0),
                              limit_block_offset(LIMIT_BL, 0),
                              limit_block_offset(LIMIT_HI2, 0),
                              limit_block_offset(LIMIT_R23, 0)};
        for (int at : blocks) {
            std::fill_n(loaded.curves.upper_limit_x + at, MAX_POINTS, std::int16_t{CURVE_MAX});
            std::fill_n(loaded.curves.lower_limit_x + at, MAX_POINTS, std::int16_t{0});
        }
    }
    loaded.has_master_test[0][0] = loaded.has_master_comp[0][0] = 0;
    loaded.has_comp_curve[0][0] = loaded.has_out_comp_curve[0][0] = loaded.has_master_curve[0][0] =
        0;
    loaded.has_best_fit = 0;
    loaded.extra_limits_on[0][0] = 0;
    // What the setup defaults keep for the type loaded before is the new
    // type's own: it starts from the program's start values.
    TypeSetup& t = loaded.setup;
    t.HELP_FILE[0][0] = '\0';
    t.OUT_CH[0] = 0;
    t.C_REF_CH[0] = 0;
    t.SWEEP_REV[0] = t.sweep_slow[0] = 0;
    t.P_DELAY[0] = t.S_DELAY[0] = t.WAKEUP[0] = t.tone_burst[0] = 0;
    t.process_output[0] = 0;
    t.OUT_MUTE[0] = t.was_sound[0] = 0;
    // A record with neither output on plays on the left one.
    t.left_out_on[0] = 1;
    t.right_out_on[0] = 0;
}

// The V7CURVE records of the type by its flags, in the order written.
std::vector<int> written_curves(const LoadedType& loaded) {
    std::vector<int> curves;
    if (loaded.has_out_comp_curve[0][0] == 1) curves.push_back(1);
    if (loaded.has_master_curve[0][0] == 1) {
        curves.push_back(21);
        if (loaded.has_master_comp[0][0] == 1) curves.push_back(19);
        if (loaded.has_master_test[0][0] == 1) curves.push_back(18);
    }
    if (loaded.has_comp_curve[0][0] == 1) curves.push_back(20);
    if (loaded.has_best_fit == 1) curves.push_back(22);
    return curves;
}

// The records of the type; the error of the first write that failed (the
// writes end there), or nullptr.
const char* write_type(LoadedType& loaded, const char* name) {
    if (write_fave_record(name) == 1) return "ERROR in write V7F_AVE.DBF file";
    if (write_s_ave_record(name) == 1) return "ERROR in write V7S_AVE.DBF file";
    auto_range_channels(loaded, 0, 0);
    if (write_setup_record(name) == 1) return "ERROR in write V7SETUP.DBF file";
    if (write_limit_curves(name) == 1) return "ERROR in write V7LIMIT?.DBF file";
    for (int code : written_curves(loaded))
        if (data_base_curve(name, 0, code, 1) == 1) return "ERROR in write V7CURVE.DBF file";
    if (write_ph_setup_record(name) == 1) return "ERROR in write PH_SETUP.DBF file";
    if (write_ph_curves(name) == 1) return "ERROR in write PH_LIMIT.DBF file";
    return nullptr;
}

struct FileAnswers {
    bool asked_defaults = false;
    bool use_defaults = false;
    std::optional<bool> code_granted;
};

bool setup_code_granted(FileAnswers& a) {
    if (!a.code_granted) {
        g_settings.setup_access = 0;
        ask_setup_key_code(g_app.home_path);
        a.code_granted = g_settings.setup_access == 1;
        g_settings.setup_access = 0;
    }
    return *a.code_granted;
}

// `where` names the line and what is wrong there.
void refused(const std::string& name, const std::string& file, const std::string& where) {
    const std::string shown = shown_type_name(name);
    show_error((shown.empty() ? std::string("A type") : "Type " + shown) +
               " was not imported from " + file + ".\n" + where + ".");
}

// The line of a refused block and its value as written, then why.
std::string refusal_place(const ImportContext& c) {
    if (c.refusal_at < 0) return "Line " + std::to_string(c.first_line) + ": " + c.refusal;
    return "Line " + std::to_string(file_line(c, c.refusal_at)) + ", " +
           line_as_written(c, c.refusal_at) + ": " + c.refusal;
}

// The type line of a block, which the look-ups start after; false when the
// block has none.
bool find_type_line(ImportContext& c) {
    return find_setup_line(c.block, c.place, c.line, 12, 0, LineWords{{"type"}, {"fil", "chain"}});
}

// The type of system 0 as the import's writers store it: each field of its
// records, each point of the curves they write, by table and name.
struct StoredForm {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, std::vector<std::int16_t>>> curves;
};

std::string shown_value(const RecordImage::Value& v) {
    switch (v.kind) {
        case RecordImage::Kind::number:
            return std::to_string(v.number);
        case RecordImage::Kind::text:
            return "\"" + v.text + "\"";
        case RecordImage::Kind::blank:
            break;
    }
    return "blank";
}

StoredForm stored_form(LoadedType& loaded, std::optional<long> stored_out_mute) {
    StoredForm form;
    const std::span<const HeldTable> tables = held_tables();
    const std::vector<RecordImage> images = held_records(loaded, stored_out_mute);
    for (std::size_t i = 0; i < images.size(); ++i)
        for (const auto& [name, value] : images[i].fields())
            form.fields.emplace_back(std::string(tables[i].table) + " " + name, shown_value(value));

    const int n = curve_points_of(loaded.setup, 0);
    const CurveBuffers& curves = loaded.curves;
    auto add = [&](const std::string& key, const std::int16_t* points) {
        if (points) form.curves.emplace_back(key, std::vector<std::int16_t>(points, points + n));
    };
    const bool save_upper = g_typedb.manager.save_upper_as_data == 1;
    auto add_v7 = [&](int index, int channel) {
        add(std::string("V7CURVE ") + curve_tag(index),
            curve_write_source(curves, index, channel, 0, save_upper));
    };
    const int channels[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 8; ++i) add_v7(LIMIT_CURVE_INDEXES[i], channels[i]);
    for (int index : {28, 29, 30, 31, 32, 33, 41, 42}) add_v7(index, 0);
    // The curves the type holds by its flags, as write_type writes them.
    for (const int code : written_curves(loaded)) {
        add_v7(code, 0);
        if (code != 1) continue;
        // The compressor's top and scale stand in its curve record.
        const std::string record = std::string("V7CURVE ") + curve_tag(1);
        form.fields.emplace_back(record + " MAX", std::to_string(loaded.out_comp_max[0]));
        form.fields.emplace_back(record + " LIN_LOG", std::to_string(loaded.out_comp_lin_log[0]));
    }
    for (int kind = 0; kind < PH_CURVE_KINDS; ++kind)
        add(std::string("PH_CURVE ") + ph_curve_tag(kind), ph_curve_block(curves, kind));
    // Both averages of each kind a load reads: its reference average kept
    // or its limits on.
    const std::span<const char* const> ai_tags = ai_curve_tags();
    for (int k = 0; k < AI_KINDS; ++k) {
        if (loaded.setup.ai_kind_available[0][k] != 1 && loaded.setup.ai_limits_on[0][k] != 1)
            continue;
        for (const auto& [tag, block] : {std::pair{ai_tags[2 * k], curves.ai_ave_U_data[0]},
                                         std::pair{ai_tags[2 * k + 1], curves.ai_ave_R_data[0]}})
            if (block) add(std::string("AI_CURVE ") + tag, block + k * AI_POINTS);
    }
    return form;
}

// What the read gives back otherwise than the held type stores it.
std::vector<std::string> form_changes(const StoredForm& held, const StoredForm& read) {
    std::vector<std::string> changes;
    for (const auto& [key, value] : held.fields) {
        const auto it = std::find_if(read.fields.begin(), read.fields.end(),
                                     [&key = key](const auto& f) { return f.first == key; });
        const std::string back = it == read.fields.end() ? "none" : it->second;
        if (back != value)
            changes.push_back(key + " holds " + value + ", the text gives back " + back);
    }
    for (const auto& [key, points] : held.curves) {
        const auto it = std::find_if(read.curves.begin(), read.curves.end(),
                                     [&key = key](const auto& c) { return c.first == key; });
        if (it == read.curves.end()) {
            changes.push_back(key + " is stored, the text gives back none");
            continue;
        }
        std::size_t first = points.size(), differ = 0;
        for (std::size_t j = 0; j < points.size() && j < it->second.size(); ++j)
            if (points[j] != it->second[j]) {
                if (differ++ == 0) first = j;
            }
        if (differ == 0) continue;
        std::string line = key + " point " + std::to_string(first + 1) + " holds " +
                           std::to_string(points[first]) + ", the text gives back " +
                           std::to_string(it->second[first]);
        if (differ > 1) line += " (" + std::to_string(differ) + " points differ)";
        changes.push_back(line);
    }
    for (const auto& [key, points] : read.curves)
        if (std::none_of(held.curves.begin(), held.curves.end(),
                         [&key = key](const auto& c) { return c.first == key; }))
            changes.push_back(key + " is not stored, the text gives back one");
    return changes;
}

// The fields of the type's stored records that no writer writes and only a
// copy of a record carries: the text carries none of them, and the import's
// new record leaves them blank.
void add_copied_only(StoredForm& held, StoredForm& read, const char* type_name) {
    for (const RefTableInfo* info : type_table_infos()) {
        const std::span<const HeldTable> tables = held_tables();
        if (std::none_of(tables.begin(), tables.end(), [&](const HeldTable& h) {
                return std::string_view(h.table) == info->name;
            }))
            continue;
        dbase::Table* t = *info->main.table;
        if (!t || !seek_type(t, type_name)) continue;
        for (const FieldDef& f : info->fields) {
            if (f.member || f.write_hook || std::string_view(f.name) == "TYPE" || !t->field(f.name))
                continue;
            std::string text = t->field(f.name)->text();
            text.erase(0, text.find_first_not_of(' '));
            const std::string key = std::string(info->name) + " " + f.name;
            held.fields.emplace_back(key, text.empty() ? "blank" : text);
            read.fields.emplace_back(key, "blank");
        }
    }
}

}  // namespace

TextReadBack read_back_type_text(LoadedType& loaded, std::string_view text,
                                 std::string_view ai_text) {
    TextReadBack back;
    const std::vector<BlockStart> starts = block_starts(text);
    ImportContext c(loaded);
    if (!starts.empty()) {
        const std::size_t end = starts.size() > 1 ? starts[1].at : text.size();
        c.block = text.substr(starts[0].at, end - starts[0].at);
        c.first_line = starts[0].line;
    }
    if (starts.empty() || !find_type_line(c)) {
        back.refusal = "the text holds no \"Type:\" line";
        return back;
    }
    HeldState held;
    held.take(loaded);
    // Its writers settle members as they write: the held type is put back.
    // It was read from its record, whose output word it holds; the import
    // writes a new one.
    StoredForm before = stored_form(loaded, loaded.setup.OUT_MUTE[0]), copied;
    add_copied_only(before, copied, loaded.type_name[0]);
    held.put_back(loaded);
    new_type_defaults(loaded);
    if (!import_type_block(c)) {
        back.refusal =
            c.refusal_at < 0 ? c.refusal : line_as_written(c, c.refusal_at) + ": " + c.refusal;
    } else if (const auto faults = type_field_faults(loaded); !faults.empty()) {
        back.refusal = faults.front().what;
    } else if (const AiTextRead ai =
                   import_ai_text(loaded, AiTextFile::of_text(std::string(ai_text)), 1);
               !ai.refusal.empty()) {
        back.refusal = ai.refusal;
    } else {
        auto_range_channels(loaded, 0, 0);
        StoredForm read = stored_form(loaded, std::nullopt);
        read.fields.insert(read.fields.end(), copied.fields.begin(), copied.fields.end());
        // The import writes the averages of the kinds write_ai_curves
        // stores: one whose limits alone are on comes back without them, and
        // its load turns it off.
        const std::span<const char* const> ai_tags = ai_curve_tags();
        for (int k = 0; k < AI_KINDS; ++k)
            if (!ai_kind_written(loaded, k))
                std::erase_if(read.curves, [&](const auto& c) {
                    return c.first == std::string("AI_CURVE ") + ai_tags[2 * k] ||
                           c.first == std::string("AI_CURVE ") + ai_tags[2 * k + 1];
                });
        back.changed = form_changes(before, read);
    }
    held.put_back(loaded);
    return back;
}

std::vector<std::string> import_type_text_file(LoadedType& loaded, const std::string& path,
                                               const ImportProgress& progress) {
    std::vector<std::string> imported;
    const std::optional<std::string> read = sys::read_all(path);
    if (!read) return imported;
    const std::string& text = *read;
    const std::string companion = export_companion_path(path);

    // A file cut inside a line is not taken: its last type would be partial.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        char msg[400];
        std::snprintf(msg, sizeof msg, "The file %s ends inside line %d: nothing was imported.",
                      path.c_str(), line_number(text, text.size()));
        show_error(msg);
        return imported;
    }
    const std::vector<BlockStart> starts = block_starts(text);
    if (starts.empty()) {
        show_error(format("No type found in %s: nothing was imported.", path));
        return imported;
    }

    FileAnswers answers;
    std::vector<std::string> failure;
    std::vector<std::string> not_tried;
    // Read at the first type that wants its section, then searched by name.
    std::optional<AiTextFile> ai_file;
    for (std::size_t b = 0; b < starts.size(); ++b) {
        const std::size_t at = starts[b].at;
        const std::size_t end = b + 1 < starts.size() ? starts[b + 1].at : text.size();
        ImportContext c(loaded);
        c.block = std::string_view(text).substr(at, end - at);
        const int first_line = starts[b].line;
        if (!find_type_line(c)) continue;
        std::string name = c.line.value;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty() && name.back() == '"' && name.size() < 12) name.pop_back();
        name.resize(TYPE_NAME_LEN, ' ');
        if (!failure.empty()) {
            not_tried.push_back(shown_type_name(name));
            continue;
        }
        if (!valid_name(name)) {
            refused(name, path,
                    "Line " + std::to_string(first_line) + ": the type name is not valid");
            continue;
        }

        const Stored stored_type = load_stored(name.c_str());
        const bool exists = stored_type != Stored::none;
        if (exists) {
            if (ask_yes_no(format("Do you want to overwrite: %s", shown_type_name(name)),
                           "Overwrite Type") != 0)
                continue;
            if (!answers.asked_defaults) {
                answers.use_defaults =
                    ask_yes_no(
                        "Do you want to use default or present setup\nif parameters "
                        "not found\nYes for Present type",
                        "Overwrite Type") != 0;
                answers.asked_defaults = true;
            }
            if (!setup_code_granted(answers)) continue;
        }

        HeldState stored;
        stored.take(loaded);
        const bool from_defaults = stored_type != Stored::whole || answers.use_defaults;
        if (from_defaults) new_type_defaults(loaded);
        std::snprintf(loaded.type_name[0], NAME_SIZE, "%s", name.c_str());
        c.first_line = first_line;
        if (!import_type_block(c)) {
            stored.put_back(loaded);
            refused(name, path, refusal_place(c));
            continue;
        }
        // A value the tables could not take back as read, as the media copy
        // checks it.
        if (const auto faults = type_field_faults(loaded); !faults.empty()) {
            stored.put_back(loaded);
            refused(name, path, "Line " + std::to_string(first_line) + ": " + faults.front().what);
            continue;
        }
        // A new type that lacks lines (a file cut at a line end, a bare type
        // line) is not stored half made without a yes; an overwrite follows
        // the answer to the defaults question.
        if (!exists && !c.missing.empty() &&
            ask_yes_no(missing_lines_question(name, c.missing), "Import Type") != 0) {
            stored.put_back(loaded);
            continue;
        }
        // The adaptive section is read before anything is written: a count
        // the program does not keep refuses the type.
        if (!ai_file) ai_file.emplace(companion);
        const AiTextRead ai = import_ai_text(loaded, *ai_file, 1);
        if (!ai.refusal.empty()) {
            stored.put_back(loaded);
            refused(name, companion, ai.refusal);
            continue;
        }
        std::vector<std::string> notes;
        if (stored_type == Stored::unreadable)
            notes.emplace_back(
                "The stored type could not be read whole: the import starts from the default "
                "setup.\n");
        notes.insert(notes.end(), c.notes.begin(), c.notes.end());
        notes.insert(notes.end(), ai.notes.begin(), ai.notes.end());
        for (std::string& line : missing_lines_notes(c.missing, from_defaults))
            notes.push_back(std::move(line));

        // A type that fails to be stored stops the import: what kept it (a full
        // disk, a change log that cannot be written) keeps the types after it
        // too, and one box says it once.
        std::vector<std::string> said;
        bool done = false;
        {
            HeldErrorBoxes held;
            done = [&] {
                if (progress.show)
                    progress.show("\nPlease wait\nProcessing: " + shown_type_name(name));
                // The entry compares the stored records with the stored state.
                HeldState read_in;
                read_in.take(loaded);
                stored.put_back(loaded);
                // One change of the type: a crash part way leaves it as it was.
                TypeChange change(ChangeKind::import, {{name}, {}});
                bool logged = false;
                if (change.begun()) {
                    changelog::open_log_copies();
                    clear_ai_include_flags();
                    logged = changelog::write_change_log(loaded, name.c_str(), kReasonImport, "", 1,
                                                         0, notes);
                    changelog::close_log_copies();
                }
                read_in.put_back(loaded);
                if (!logged) {
                    // Not imported: the type in the program is the one before it, which
                    // the mode's end names in Z950-DEF.CFG.
                    stored.put_back(loaded);
                    if (progress.close) progress.close();
                    return false;
                }
                // From here one box says what failed and that the type was not imported.
                change.tell_failure_myself();
                const char* failed = write_type(loaded, name.c_str());
                if (progress.close) progress.close();

                // The run flags as well, as the setup editor stores them: the section
                // carries them and a media set copies them. One write of the record
                // holds both.
                if (!failed && ai.found) {
                    if (write_ai_setup_and_run_flags(loaded, name.c_str()) == 1)
                        failed = "ERROR in write AI_SETUP.DBF file";
                    else if (write_ai_curves(loaded, name.c_str()) == 1)
                        failed = "ERROR in write AI_LIMIT.DBF file";
                }
                // A type is imported whole or not at all, and one box says which.
                if (failed) change.undo();
                if (failed || !change.finish()) {
                    change.show_not_made(
                        failed ? failed : "",
                        "Type " + shown_type_name(name) + " was not imported from " + path);
                    stored.put_back(loaded);
                    return false;
                }
                return true;
            }();
            said = held.take();
        }
        if (!said.empty()) failure = std::move(said);
        if (done) imported.push_back(name);
    }
    if (!failure.empty()) {
        std::string rest;
        for (const std::string& n : not_tried) rest += (rest.empty() ? "" : ", ") + n;
        show_error(stopped_at_failure(
            failure, rest.empty() ? std::string()
                                  : "The types after it in " + path +
                                        " were not imported either: " + rest + "."));
    }
    return imported;
}
