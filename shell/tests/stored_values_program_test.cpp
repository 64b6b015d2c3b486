// Values the shipped type stores beyond what the editor lets a user type, on
// the real program: each is read as the design reads it. Run takes the type,
// Setup opens it and saves it back as it holds it, and a media set carries it
// there and back; only a value the design reads otherwise is named in the
// change log, once. A sweep the instrument cannot play at the station's rate
// is refused by Run with one box, and Setup still opens the type.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"
#include "stored_verdicts.h"

namespace {

// One stored value: the table and field of the shipped type's record (a
// curve's first point where the field is DATA1), the characters put there,
// which the record holds again after the program read it, saved it unedited
// and carried it through a media set, and the change-log line that names
// how it is read (empty: none, it is read as it stands).
struct StoredValue {
    const char* table;
    const char* key;  // the record: the type, or a curve's tag and the type
    const char* field;
    const char* stored;
    const char* line;
};

constexpr const char* kType = "SPEAKER-DEMO";
// clang-format off
const StoredValue kValues[] = {
    // Limits and frequencies of the sensitivity, average and slope tests
    // are read with no range check and no default.
    {"V7S_AVE", "SPEAKER-DEMO", "LOWER_1", "-20000", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "LOW_AVE_1", "-20000", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "FREQ_1", "6000000", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "SEN_1", "2", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "SLP_START", "0", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "SLP_END", "60000", ""},
    {"V7S_AVE", "SPEAKER-DEMO", "SLP_HZPTS", "3", ""},
    // The setup's fields without a read rule are taken as stored.
    {"V7SETUP", "SPEAKER-DEMO", "AVE_LOW", "-15000", ""},
    {"V7SETUP", "SPEAKER-DEMO", "Q_LOW", "-5", ""},
    {"V7SETUP", "SPEAKER-DEMO", "Q_TYPE", "7", ""},
    {"V7SETUP", "SPEAKER-DEMO", "F_VALUE", "20000", ""},
    {"V7SETUP", "SPEAKER-DEMO", "F_TOL", "150", ""},
    {"V7SETUP", "SPEAKER-DEMO", "SEN_FREQ", "25000", ""},
    {"V7SETUP", "SPEAKER-DEMO", "D_SMOOTH_A", "8", ""},
    {"V7SETUP", "SPEAKER-DEMO", "D_MUX", "0", ""},
    {"V7SETUP", "SPEAKER-DEMO", "FAVE_END", "600", ""},
    // Its read rules: 0 ohm is 0.01 ohm, a pulse position of 2 and more the
    // tone burst, a sweep speed other than 0..3 neither flag.
    {"V7SETUP", "SPEAKER-DEMO", "Q_RE", "0", "V7SETUP.DBF: Q_RE 0 is read as 1"},
    {"V7SETUP", "SPEAKER-DEMO", "PULS_POS", "5", "V7SETUP.DBF: PULS_POS 5 is read as 2"},
    {"V7SETUP", "SPEAKER-DEMO", "SWEEPSLOW", "5", "V7SETUP.DBF: SWEEPSLOW 5 is read as 0"},
    // The phase-family table's fields without a rule; "*" in R23_ON and
    // R23_CH, which an older table's upgrade leaves, reads as 0.
    {"V7F_AVE", "SPEAKER-DEMO", "TOL_1", "-5", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "P_SMOOTH_D", "9", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "B_GAIN", "5", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "R_MODE", "2", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "R_HIGH", "-5", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "R_START", "-5", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "QR_HIGH", "-5", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "N_IN", "14", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "WAKEUP", "6000", ""},
    {"PH_SETUP", "SPEAKER-DEMO", "R23_ON", "*", "PH_SETUP.DBF: R23_ON \"*\" is read as 0"},
    {"PH_SETUP", "SPEAKER-DEMO", "R23_CH", "*", "PH_SETUP.DBF: R23_CH \"*\" is read as 0"},
    // Curve points are stored as read, past the code scale included.
    {"V7CURVE", "ucSPEAKER-DEMO", "DATA1", "5000", ""},
    {"PH_CURVE", "puSPEAKER-DEMO", "DATA1", "6143", ""},
};
// clang-format on

std::string ref(const char* table) {
    return std::string("C:\\V7\\REF\\") + table;
}

// The record of `key` in the table, as the engine reads it.
dbase::Table* seek(dbase::Context& c, const char* table, const std::string& key) {
    dbase::Table* t = c.open(ref(table));
    EXPECT_TRUE(t) << table;
    for (long r = 1; t && r <= t->record_count(); ++r) {
        if (t->go(r) != dbase::Code::ok || t->deleted()) continue;
        const std::string k = t->field("TYPE")->text();
        if (k.substr(0, k.find_last_not_of(' ') + 1) == key) return t;
    }
    ADD_FAILURE() << key << " not in " << table;
    return nullptr;
}

// The characters of the value's field (a curve's first point: its four).
std::string held(const StoredValue& v) {
    dbase::Context c;
    dbase::Table* t = seek(c, v.table, v.key);
    if (!t) return {};
    std::string text = t->field(v.field)->text();
    if (std::string_view(v.field) == "DATA1") return text.substr(0, 4);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

void put_values() {
    for (const StoredValue& v : kValues) {
        dbase::Context c;
        dbase::Table* t = seek(c, v.table, v.key);
        ASSERT_TRUE(t);
        dbase::Field* f = t->field(v.field);
        ASSERT_TRUE(f) << v.field;
        std::string text = v.stored;
        if (std::string_view(v.field) == "DATA1") {
            text = f->text();
            text.replace(0, 4, std::string(v.stored) + std::string(4 - std::strlen(v.stored), ' '));
        } else {
            text = std::string(static_cast<std::size_t>(f->width()) - text.size(), ' ') + text;
        }
        ASSERT_EQ(f->assign(text), dbase::Code::ok) << v.field;
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
}

// Run, Setup and the media set there and back, one after the other.
TEST(StoredValuesProgram, EachValueIsReadAsTheDesignReadsItByEveryWayIn) {
    ProgramRun prog;
    put_values();
    const std::string script = steps::start(60) + steps::into_run() + "key E\n" +
                               steps::main_window() + steps::into_setup(false) +
                               R"(click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::main_window() + steps::into_reference_utility(false) +
                               steps::every_type_to_media() +
                               steps::every_type_from_media(
                                   "wait \"Overwrite / Rename\"\n"
                                   "click ids::util_overwrite::kOverwrite\n",
                                   true) +
                               steps::out_of_reference_utility();
    ProgramResult r = prog.run(script, 150000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    const std::string log = prog.station.get("LOG/V7_LOG.TXT");
    for (const StoredValue& v : kValues) {
        SCOPED_TRACE(std::string(v.table) + " " + v.field + " " + v.stored);
        EXPECT_EQ(held(v), v.stored);
        const std::string named = std::string(v.field) + " ";
        if (*v.line) {
            EXPECT_NE(log.find(v.line), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(": " + named + v.stored + " is read as"), std::string::npos) << log;
        }
    }
}

// At 192 kHz a sweep of 32 s after a delay of 10 s does not fit the capture:
// Run refuses the type with one box that names it and what does not fit,
// and Setup opens it to be mended with the same words in its box; nothing
// is stored and the program goes on.
TEST(StoredValuesProgram, ASweepTheCaptureCannotHoldIsRefusedAtRunAndOpensInSetup) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("Z950-HW.CFG", replaced(st.get("Z950-HW.CFG"), "p15 = 0", "p15 = 2"));
    {
        dbase::Context c;
        dbase::Table* t = seek(c, "V7SETUP", kType);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->field("SWEEP_TIME")->assign_long(320), dbase::Code::ok);
        ASSERT_EQ(t->field("DELAY_TIME")->assign_long(9999), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    const std::string stored = st.get("drives/c/V7/REF/V7SETUP.DBF");
    const std::string script =
        steps::start(60) + "key Alt+M\nkey R\n" + steps::create_tables() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"The sweep of type \\\"SPEAKER-DEMO\\\" cannot be played at 192000 Hz:\"\n"
        "key Enter\nwait \"Available Setup's\"\nkey Escape\n" +
        steps::main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"The type SPEAKER-DEMO holds values that Run refuses:\"\n"
        "wait-text \"The sweep of type \\\"SPEAKER-DEMO\\\" cannot be played at 192000 Hz:\"\n"
        "key Enter\nwait \"Setup Of Parameters\"\nclick ids::setup::kExit\n" +
        steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("drives/c/V7/REF/V7SETUP.DBF"), stored);
    EXPECT_FALSE(st.exists("drives/c/V7/DATA/V7M_STAT.DAT") &&
                 !st.get("drives/c/V7/DATA/V7M_STAT.DAT").empty());
}

// Units judged by the shipped type with limits at the edges of what its
// tables hold: a Sen-1 and an Ave-1 test of 1 kHz down to -200 dB and a
// band average over the whole sweep down to -150 dB, below every level
// channel A shows, pass each unit; a slope span of 5..60000 Hz takes the
// whole sweep. Every stored verdict and value is the one the rules give.
TEST(StoredValuesProgram, UnitsJudgedWithLimitsAtTheEdgesGetTheVerdictsOfTheRules) {
    constexpr int kUnits = 4;
    ProgramRun prog;
    {
        dbase::Context c;
        dbase::Table* s_ave = seek(c, "V7S_AVE", kType);
        ASSERT_TRUE(s_ave);
        for (auto [field, value] :
             {std::pair{"SEN_1", 1L}, std::pair{"SEN_OK_1", 1L}, std::pair{"FREQ_1", 100000L},
              std::pair{"UPPER_1", 2000L}, std::pair{"LOWER_1", -20000L}, std::pair{"AVE_1A", 1L},
              std::pair{"AVE_OK_1", 1L}, std::pair{"UP_AVE_1", 2000L},
              std::pair{"LOW_AVE_1", -20000L}, std::pair{"SLP_START", 5L},
              std::pair{"SLP_END", 60000L}, std::pair{"SLP_HZPTS", 2L}, std::pair{"SLP_SPAN", 0L},
              std::pair{"SLP_UPPER", 50000L}, std::pair{"SLP_LOWER", -50000L}})
            ASSERT_EQ(s_ave->field(field)->assign_long(value), dbase::Code::ok) << field;
        dbase::Table* setup = seek(c, "V7SETUP", kType);
        ASSERT_TRUE(setup);
        for (auto [field, value] : {std::pair{"AVE_HIGH", 2000L}, std::pair{"AVE_LOW", -15000L},
                                    std::pair{"FAVE_START", 0L}, std::pair{"FAVE_END", 600L}})
            ASSERT_EQ(setup->field(field)->assign_long(value), dbase::Code::ok) << field;
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    const std::vector<std::string> verdicts = run_units::judged(
        prog, steps::start(60) + run_units::units_in_run(prog, kUnits, "key Enter\n", true),
        kUnits);
    ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(kUnits));
    // The band average, Ave1, Sen1 and the slope, in the data record's order.
    for (const std::string& v : verdicts)
        for (int test : {12, 14, 16, 25}) EXPECT_EQ(v[test], '0') << test << " " << v;
    // The rules judge by the values as stored, whatever the read made of them.
    auto as_stored = [](TypeSetup& t) {
        t.sen_freq[0][0][0] = 1000;
        t.sen_lower[0][0][0] = t.sen_lower[0][0][5] = -200;
        t.sen_upper[0][0][0] = t.sen_upper[0][0][5] = 20;
        t.AVE_LOW[0][0] = -150, t.AVE_HIGH[0][0] = 20;
        t.FAVE_START[0][0] = 0, t.FAVE_END[0][0] = 600;
        t.SLP_START[0][0] = 5, t.SLP_END[0][0] = 60000;
        t.SLP_HZPTS[0][0] = 2, t.SLP_SPAN[0][0] = 0;
        t.SLP_UPPER[0][0] = 50, t.SLP_LOWER[0][0] = -50;
    };
    for (const std::string& d : verdicts_the_rules_deny(prog.station, kUnits, as_stored))
        ADD_FAILURE() << d;
}

}  // namespace
