// A save of the setup editor in the real program writes back only what the
// engineer changed: Setup, OK and Save as Reference with nothing edited
// leave every table of the type as it was, and a change of the points moves
// the fields they bound as a read would, logged with the values the type
// held and holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adaptive/tables.h"
#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"
#include "typedb/fave_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"

namespace {

const std::string kRef = "drives/c/V7/REF/";
const char* const kTables[] = {"V7SETUP",  "V7CURVE",  "V7F_AVE",  "V7S_AVE",
                               "PH_SETUP", "PH_CURVE", "AI_SETUP", "AI_CURVE"};

// The indexes take their tables' times: an index older than its table by
// more than the start's rule allows would be rebuilt on entry.
void index_times_as_tables(const StationCopy& st) {
    for (const auto& entry : std::filesystem::directory_iterator(st.dir / kRef)) {
        auto mdx = entry.path();
        if (mdx.extension() != ".DBF") continue;
        mdx.replace_extension(".MDX");
        if (std::filesystem::exists(mdx))
            std::filesystem::last_write_time(mdx, std::filesystem::last_write_time(entry.path()));
    }
}

// Every file of the reference folder, by name.
std::map<std::string, std::string> reference_files(const StationCopy& st) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(st.dir / kRef)) {
        const std::string name = entry.path().filename().string();
        files[name] = st.get(kRef + name);
    }
    return files;
}

// Sets fields of the type's record in a table of the station.
void store(const char* table, const std::string& key,
           const std::vector<std::pair<const char*, std::string>>& values) {
    dbase::Context c;
    dbase::Table* t = c.open(std::string("C:\\V7\\REF\\") + table);
    ASSERT_TRUE(t) << table;
    t->open_index(std::string("C:\\V7\\REF\\") + table);
    ASSERT_EQ(t->seek(key), dbase::Code::found) << table << " " << key;
    for (const auto& [field, value] : values)
        ASSERT_EQ(t->field(field)->assign(value), dbase::Code::ok) << field;
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// The adaptive tables, empty or holding the type with adaptive limits on
// channels A..C and running averages taken from its limits.
void make_adaptive_tables(const std::string& type, bool with_type) {
    dbase::Context c;
    dbase::Table* setup =
        c.create("C:\\V7\\REF\\AI_SETUP", field_infos(ai_setup_fields()), type_tag_list());
    dbase::Table* averages = c.create("C:\\V7\\REF\\AI_CURVE",
                                      field_infos(ai_curve_table_info().fields), type_tag_list());
    dbase::Table* limits = c.open("C:\\V7\\REF\\V7CURVE");
    ASSERT_TRUE(setup && averages && limits);
    limits->open_index("C:\\V7\\REF\\V7CURVE");
    if (with_type) {
        setup->append_start();
        setup->blank();
        setup->field("TYPE")->assign(type);
        setup->field("AI_ON")->assign_long(1);
        for (int k = 0; k < 3; ++k) {
            const std::string d = std::to_string(k), ch(1, static_cast<char>('a' + k));
            setup->field("AI_C" + d + "R")->assign_long(1);
            setup->field("AI_C" + d + "X")->assign_long(1);
            setup->field("AI_NX" + d)->assign_long(20 + k);
            setup->field("AI_NR" + d)->assign_long(35 + k);
            ASSERT_EQ(limits->seek("u" + ch + type), dbase::Code::found) << ch;
            for (const char* which : {"a", "r"}) {
                averages->append_start();
                averages->blank();
                averages->field("TYPE")->assign(which + d + type);
                for (int f = 1; f <= 10; ++f) {
                    const std::string data = "DATA" + std::to_string(f);
                    averages->field(data)->assign(limits->field(data)->text());
                }
                ASSERT_EQ(averages->append(), dbase::Code::ok);
            }
        }
        // A count the read takes as 0 is kept as stored.
        setup->field("AI_NR8")->assign_long(-3);
        ASSERT_EQ(setup->append(), dbase::Code::ok);
    }
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// The shipped type with every table filled: its own curves of every kind,
// adaptive limits, the averages, and values its reads repair.
void fill_every_table(const std::string& type) {
    {
        dbase::Context c;
        dbase::Table* curves = c.open("C:\\V7\\REF\\V7CURVE");
        ASSERT_TRUE(curves);
        curves->open_index("C:\\V7\\REF\\V7CURVE");
        ASSERT_EQ(curves->seek("ua" + type), dbase::Code::found);
        std::map<std::string, std::string> data;
        for (int f = 1; f <= 10; ++f) {
            const std::string name = "DATA" + std::to_string(f);
            data[name] = curves->field(name)->text();
        }
        // Compensation, output compression, master, master test and
        // compensation, best fit.
        for (const char* tag : {"dc", "oc", "ma", "ml", "mc", "bm"}) {
            curves->append_start();
            curves->blank();
            curves->field("TYPE")->assign(tag + type);
            for (const auto& [name, text] : data) curves->field(name)->assign(text);
            if (std::string(tag) == "oc") {
                curves->field("LIN_LOG")->assign_long(0);
                curves->field("MAX")->assign_long(3000);
            }
            ASSERT_EQ(curves->append(), dbase::Code::ok);
        }
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    store("V7SETUP", type,
          {{"RES_START", "400"},
           {"RES_END", "450"},
           {"Q_HIGH", "300"},
           {"Q_LOW", "100"},
           {"FAVE_START", "400"},
           {"FAVE_END", "450"},
           {"FAVE_REF", "2047"},
           {"C_REF_CH", "1"},
           // The read takes a sweep time of 0 as 4.2 s.
           {"SWEEP_TIME", "0"},
           // Values the read takes that the editor would not let be typed.
           {"P_DELAY", "6000"},
           {"SEN_FREQ", "25000"}});
    store("PH_SETUP", type,
          {{"P_ON", "1"},
           {"B_ON", "1"},
           {"R_START", "400"},
           {"R_END", "450"},
           {"R23_ON", "1"},
           {"WAKEUP", "6000"}});
    store("V7S_AVE", type, {{"SEN_1", "1"}, {"FREQ_1", "100000"}, {"UPPER_1", "300"}});
    std::vector<std::pair<const char*, std::string>> tolerances;
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= 30; ++i) n.push_back("TOL_" + std::to_string(i));
        return n;
    }();
    for (int i = 0; i < 30; ++i)
        tolerances.push_back({kNames[i].c_str(), std::to_string(i < 15 ? 2300 + i : 1800 - i)});
    store("V7F_AVE", type, tolerances);
    make_adaptive_tables(type, true);
}

// From the main window into the setup dialog of the station's type, its
// adaptive tables made before: only the result table is asked for.
std::string into_setup() {
    return steps::main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
           "wait \"CREATE V7STAT DATABASE FILE\"\nclick ui::IDYES\n"
           "wait \"Available Setup's\"\nkey Enter\nwait \"Setup Of Parameters\"\n";
}

const std::string kSaveAsReference =
    "click ids::setup::kSaveExit\nwait \"Save File\"\nclick ids::save_file::kSaveReference\n";

// The change-log entries that name the type.
std::vector<std::string> entries_of(const std::string& log, const std::string& type) {
    std::vector<std::string> found;
    const std::string stars(77, '*');
    for (size_t at = log.find("Type: " + type); at != std::string::npos;
         at = log.find("Type: " + type, at + 1)) {
        const size_t end = log.find(stars, at);
        found.push_back(log.substr(at, end == std::string::npos ? end : end - at));
    }
    return found;
}

TEST(SetupSaveProgram, SaveWithNothingEditedLeavesEveryTableAsItWas) {
    const struct {
        const char* what;
        bool filled;
    } cases[] = {{"the shipped type", false},
                 {"a type with adaptive limits and every table filled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        const std::string type = "SPEAKER-DEMO";
        if (c.filled)
            fill_every_table(type);
        else
            make_adaptive_tables(type, false);
        index_times_as_tables(st);
        const auto before = reference_files(st);
        for (const char* table : kTables)
            ASSERT_TRUE(before.count(std::string(table) + ".DBF")) << table;

        const ProgramResult r = prog.run(into_setup() + kSaveAsReference + steps::exit_program());
        ASSERT_TRUE(r.finished) << r.errors;
        ASSERT_EQ(r.exit_code, 0) << r.errors;

        const auto after = reference_files(st);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == bytes) << name << " was written";
        }
        // Nothing changed, so nothing is logged.
        EXPECT_TRUE(entries_of(st.get("LOG/V7_LOG.TXT"), type).empty()) << st.get("LOG/V7_LOG.TXT");
    }
}

// The fields of a record, as stored.
std::map<std::string, std::string> stored_record(const std::string& table, const std::string& key) {
    std::map<std::string, std::string> fields;
    dbase::Context c;
    dbase::Table* t = c.open("C:\\V7\\REF\\" + table);
    if (!t) return fields;
    t->open_index("C:\\V7\\REF\\" + table);
    if (t->seek(key) == dbase::Code::found) {
        for (int i = 1; i <= t->field_count(); ++i)
            fields[t->field(i)->name()] = t->field(i)->text();
    }
    c.close_all();
    return fields;
}

// Channel A's limits of a type with adaptive limits on, changed in the Edit
// mode, are saved as reference only after a question naming the kind: Setup
// reads the type's adaptive records as it opens it. No saves nothing and
// logs nothing; Yes saves the limits and logs the save.
TEST(SetupSaveProgram, SaveAsReferenceAsksBeforeChangedAdaptiveLimitsAreSaved) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ProgramRun prog;
        StationCopy& st = prog.station;
        const std::string type = "SPEAKER-DEMO";
        make_adaptive_tables(type, true);
        index_times_as_tables(st);
        const auto before = reference_files(st);
        const std::string log_before = st.get("LOG/V7_LOG.TXT");

        const std::string script = "timeout 90\n" + into_setup() + R"(click ids::setup::kReference
wait " Z950 - Reference  Mode"
menu 32800
wait " Z950 - Edit Mode"
mouse 200 100
key 9
key 9
key 9
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
)" + kSaveAsReference + "wait-text \"Warning - ChA Upper and/or Lower curve are changed.\"\n" +
                                   (yes ? "click ui::IDYES\n" : "click ui::IDNO\n") +
                                   steps::exit_program();
        const ProgramResult r = prog.run(script, 120000);
        ASSERT_TRUE(r.finished) << r.errors;
        ASSERT_EQ(r.exit_code, 0) << r.errors;

        const auto after = reference_files(st);
        const std::string log = st.get("LOG/V7_LOG.TXT").substr(log_before.size());
        if (!yes) {
            for (const auto& [name, bytes] : before)
                EXPECT_TRUE(after.at(name) == bytes) << name << " was written";
            EXPECT_TRUE(entries_of(log, type).empty()) << log;
        } else {
            EXPECT_FALSE(after.at("V7CURVE.DBF") == before.at("V7CURVE.DBF"));
            EXPECT_EQ(entries_of(log, type).size(), 1u) << log;
        }
    }
}

// Expects every table of the type as `before` holds it but V7SETUP, and each
// field of its setup record as `setup_before` holds it but those `changed`;
// the record as it is now.
std::map<std::string, std::string> expect_only_setup_changed(
    const StationCopy& st, const std::map<std::string, std::string>& before,
    const std::map<std::string, std::string>& setup_before, const std::string& type,
    std::initializer_list<std::string_view> changed) {
    const auto after = reference_files(st);
    for (const auto& [name, bytes] : before) {
        if (name.rfind("V7SETUP.", 0) == 0) continue;
        EXPECT_TRUE(after.at(name) == bytes) << name << " was written";
    }
    const auto setup_after = stored_record("V7SETUP", type);
    for (const auto& [field, text] : setup_before) {
        if (std::find(changed.begin(), changed.end(), field) != changed.end()) continue;
        EXPECT_EQ(setup_after.at(field), text) << field;
    }
    return setup_after;
}

// The fields of the type's tables whose domain the points bound, from the
// tables' field lists, by table.
std::vector<std::pair<const char*, std::string>> fields_the_points_bound() {
    const struct {
        const char* table;
        std::span<const FieldDef> fields;
    } tables[] = {{"V7SETUP", setup_fields()},
                  {"V7F_AVE", fave_fields()},
                  {"V7S_AVE", s_ave_fields()},
                  {"PH_SETUP", ph_setup_fields()}};
    std::vector<std::pair<const char*, std::string>> found;
    for (const auto& t : tables)
        for (const FieldDef& f : t.fields)
            if (f.bounds) found.push_back({t.table, f.name});
    return found;
}

// Lowering the points from 500 to 100 moves every field the points bound
// from the last point of 500 (499) to the last the type's test points allow
// up to 250 points (249), as a read moves it, and the entry names the moves;
// every other field of the type is as it was, every frequency the entry
// names lies in the sweep, and Run then takes the type with nothing to
// repair.
TEST(SetupSaveProgram, LoweredPointsMoveTheFieldsTheyBound) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string type = "SPEAKER-DEMO";
    fill_every_table(type);
    const auto bounded = fields_the_points_bound();
    ASSERT_FALSE(bounded.empty());
    for (const auto& [table, field] : bounded) store(table, type, {{field.c_str(), "499"}});
    index_times_as_tables(st);
    const auto before = reference_files(st);
    std::map<std::string, std::map<std::string, std::string>> records_before;
    for (const char* table : {"V7SETUP", "V7F_AVE", "V7S_AVE", "PH_SETUP"})
        records_before[table] = stored_record(table, type);
    ASSERT_EQ(records_before["V7SETUP"].at("POINT"), "500");

    // Start, Stop, Delay, then Points.
    const std::string script = into_setup() + R"(key Tab
key Tab
key Tab
type "100"
key Tab
click ids::setup::kSaveExit
wait "Do You want to continue."
click ui::IDYES
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::exit_program();
    const ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;

    // Tables of no field the save changed are as they were.
    const auto after = reference_files(st);
    for (const auto& [name, bytes] : before) {
        if (name.rfind("V7SETUP.", 0) == 0 || name.rfind("PH_SETUP.", 0) == 0) continue;
        EXPECT_TRUE(after.at(name) == bytes) << name << " was written";
    }
    for (const auto& [table, fields] : records_before) {
        const auto stored = stored_record(table, type);
        for (const auto& [field, text] : fields) {
            const bool moved = std::any_of(bounded.begin(), bounded.end(),
                                           [&table = table, &field = field](const auto& b) {
                                               return table == b.first && field == b.second;
                                           });
            const std::string want = field == "POINT" ? "100" : moved ? "249" : text;
            const std::string got = stored.at(field);
            EXPECT_EQ(moved ? got.substr(got.find_first_not_of(' ')) : got, want)
                << table << " " << field;
        }
    }

    const auto entries = entries_of(st.get("LOG/V7_LOG.TXT"), type);
    ASSERT_EQ(entries.size(), 1u) << st.get("LOG/V7_LOG.TXT");
    const std::string& entry = entries[0];
    EXPECT_NE(entry.find("No of test points changed      from: 500\r\n"
                         "                                 to: 100\r\n"),
              std::string::npos)
        << entry;
    for (const char* item :
         {"Phase Scale x 2 Start", "Phase Scale x 4 Start", "Phase Start Freq.", "Phase End Freq.",
          "Bl Start Freq.", "Bl End Freq.", "R-23 Start Freq.", "R-23 End Freq."})
        EXPECT_NE(entry.find(item), std::string::npos) << item << "\n" << entry;
    for (const char* item :
         {"Resonance test", "Freq ave. test", "R Test", "Sweep time", "Sen-1", "AI "})
        EXPECT_EQ(entry.find(item), std::string::npos) << item << "\n" << entry;
    // The sweep runs from 20 Hz to 20 kHz on both sides.
    const std::regex hz(R"(([-0-9.]+) Hz)");
    for (auto it = std::sregex_iterator(entry.begin(), entry.end(), hz);
         it != std::sregex_iterator(); ++it) {
        const double f = std::atof((*it)[1].str().c_str());
        EXPECT_TRUE(f >= 20 && f <= 20000) << it->str() << "\n" << entry;
    }

    // Run reads the type as stored: nothing refused, no moved field repaired
    // (the values the fill keeps as stored are read as before).
    const std::string log_before_run = st.get("LOG/V7_LOG.TXT");
    const ProgramResult run =
        prog.run(steps::main_window() + steps::into_run(false) + "key E\n" + steps::exit_program());
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::string log = st.get("LOG/V7_LOG.TXT").substr(log_before_run.size());
    EXPECT_NE(log.find("SWEEP_TIME 0 is read as 42"), std::string::npos) << log;
    for (const auto& [table, field] : bounded)
        EXPECT_EQ(log.find(": " + field + " "), std::string::npos) << field << "\n" << log;
}

// A type Run refuses for values whose characters are no number is opened in
// Setup with each read as its design reads it: an input range code written
// "12x" as 12, a pulse time of asterisks (a number past its one place) as the
// 75 ms every code not listed is. Saved as shown, whether nothing was touched
// or the shown value was picked again, those values are written and named
// in the change log with what the file held; every other byte of the type
// stays, and Run takes the type and tests a unit with it.
TEST(SetupSaveProgram, ATypeRunRefusesIsSavedAsSetupShowsItAndRunTakesIt) {
    const struct {
        const char* what;
        const char* keys;
    } cases[] = {
        {"nothing touched", ""},
        // Negative set and cleared again, then past After to the pulse
        // time list: its last time, then its first again, the one shown.
        {"the pulse time shown picked again",
         "click ids::setup::kNegative\nclick ids::setup::kNegative\nkey Tab\nkey Tab\n"
         "key End\nkey Home\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        const std::string type = "SPEAKER-DEMO";
        store("V7SETUP", type, {{"D_GAIN", "12x"}, {"PULS_FREQ", "*"}});
        index_times_as_tables(st);
        const auto before = reference_files(st);
        const auto setup_before = stored_record("V7SETUP", type);

        const std::string script =
            steps::start(60) + "key Alt+M\nkey R\n" + steps::create_tables() +
            "wait \"Available Setup's\"\nkey Enter\n"
            "wait-text \"D_GAIN holds \\\"12x\\\", which is not a number.\"\n"
            "key Enter\nwait \"Available Setup's\"\nkey Escape\n" +
            steps::main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
            "wait \"Available Setup's\"\nkey Enter\n"
            "wait-text \"The type SPEAKER-DEMO holds values that Run refuses:\"\n"
            "key Enter\nwait \"Setup Of Parameters\"\n" +
            c.keys + kSaveAsReference + steps::exit_program();
        const ProgramResult r = prog.run(script);
        ASSERT_TRUE(r.finished) << r.errors;
        ASSERT_EQ(r.exit_code, 0) << r.errors;

        // The two values as shown; every other field and table as it was.
        const auto setup_after =
            expect_only_setup_changed(st, before, setup_before, type, {"D_GAIN", "PULS_FREQ"});
        EXPECT_EQ(setup_after.at("D_GAIN"), " 12");
        EXPECT_EQ(setup_after.at("PULS_FREQ"), "0");

        const std::string log = st.get("LOG/V7_LOG.TXT");
        for (const char* line :
             {"V7SETUP.DBF: D_GAIN holds \"12x\", which is not a number; saved as 12\r\n",
              "V7SETUP.DBF: PULS_FREQ holds \"*\", which is not a number; saved as 0\r\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

        // Run takes the type now and stores a unit tested with it.
        const auto units =
            run_units::judged(prog, steps::start(60) + run_units::units_in_run(prog, 1), 1);
        EXPECT_EQ(units.size(), 1u);
        EXPECT_EQ(stored_record("V7SETUP", type), setup_after);
    }
}

// A value no design reads (a start its 16-bit member cannot hold, a delay
// below 0) is named in Setup's box with the other values Run refuses and
// left to choose: a save that would keep it as the table holds it stores
// nothing and says which value to choose; once one is chosen the save goes
// on and Run takes the type.
TEST(SetupSaveProgram, AValueNoDesignReadsWaitsForTheUsersChoice) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string type = "SPEAKER-DEMO";
    store("V7SETUP", type, {{"START_FREQ", "40000"}, {"DELAY_TIME", "-5"}});
    index_times_as_tables(st);
    const auto before = reference_files(st);
    // Start, then Stop and Delay. The start is chosen first: the delay left
    // as stored stops the save; then both are.
    const std::string choose_start = "key Tab\nkey Shift+Tab\ntype \"20\"\nkey Tab\n";
    const std::string script =
        steps::start(60) + "key Alt+M\nkey S\n" + steps::code_prompt() + steps::create_tables() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"START_FREQ holds 40000, which does not fit its field (-32768..32767); "
        "choose its value.\"\n"
        "key Enter\nwait \"Setup Of Parameters\"\n" +
        choose_start + kSaveAsReference + "wait-text \"Run refuses it: choose its value.\"\n" +
        "key Enter\n" + steps::main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"DELAY_TIME holds -5, below 0; choose its value.\"\n"
        "key Enter\nwait \"Setup Of Parameters\"\n" +
        choose_start + "key Tab\ntype \"0\"\nkey Tab\n" + kSaveAsReference + steps::exit_program();
    const ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const auto setup = stored_record("V7SETUP", type);
    EXPECT_EQ(setup.at("START_FREQ"), "   20");
    EXPECT_EQ(setup.at("DELAY_TIME"), "   0");
    const auto after = reference_files(st);
    for (const auto& [name, bytes] : before) {
        if (name.rfind("V7SETUP.", 0) == 0) continue;
        EXPECT_TRUE(after.at(name) == bytes) << name << " was written";
    }
    const auto units =
        run_units::judged(prog, steps::start(60) + run_units::units_in_run(prog, 1), 1);
    EXPECT_EQ(units.size(), 1u);
}

}  // namespace
