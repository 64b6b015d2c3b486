// A value read or mended keeps what it means, on the real program: a unit
// tested with a code stored past its list gets the verdicts of a unit tested
// with the code the design reads it as, and a curve point Setup mends from
// its characters gets the verdicts of the point its digits say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"

namespace {

constexpr const char* kType = "SPEAKER-DEMO";

// Sets a field of the shipped type's record in a table, right-aligned as a
// number is stored.
void store(const char* table, const std::string& key, const char* field, const std::string& text) {
    dbase::Context c;
    dbase::Table* t = c.open(std::string("C:\\V7\\REF\\") + table);
    ASSERT_TRUE(t) << table;
    t->open_index(std::string("C:\\V7\\REF\\") + table);
    ASSERT_EQ(t->seek(key), dbase::Code::found) << table << " " << key;
    dbase::Field* f = t->field(field);
    ASSERT_TRUE(f) << field;
    std::string value = text;
    if (std::string(field).rfind("DATA", 0) == 0) {
        value = f->text();
        value.replace(0, text.size(), text);
    } else if (static_cast<int>(value.size()) < f->width()) {
        value.insert(0, static_cast<std::size_t>(f->width()) - value.size(), ' ');
    }
    ASSERT_EQ(f->assign(value), dbase::Code::ok) << field;
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// The verdicts of one unit tested in Run with the type's field stored as
// `text`.
std::string unit_with(const char* field, const std::string& text) {
    ProgramRun prog;
    store("V7SETUP", kType, field, text);
    const auto units = run_units::judged(
        prog, steps::start(60) + run_units::units_in_run(prog, 1, "key Enter\n", true), 1);
    return units.size() == 1 ? units[0] : std::string("no unit");
}

// An output word past its five bits is 24, both outputs playing unmuted; a
// pulse time not listed is 75 ms; an input range code past the 18 ranges is
// the instrument's code-3 state.
TEST(MendMeaningProgram, AUnitIsJudgedByWhatAStoredCodeMeans) {
    const struct {
        const char* field;
        const char* stored;
        const char* means;
    } cases[] = {
        {"OUT_MUTE", "40", "24"},
        {"PULS_FREQ", "7", "0"},
        {"A_GAIN", "20", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        const std::string meant = unit_with(c.field, c.means);
        ASSERT_EQ(meant.size(), 30u) << meant;
        EXPECT_EQ(unit_with(c.field, c.stored), meant);
    }
}

// A limit point Run refuses ("12ab", which is no number) opens in Setup as
// the 12 its digits say; saved with nothing edited, it is stored as 12,
// named in the change log, and the next unit gets the verdicts of a type
// that stored 12 there.
TEST(MendMeaningProgram, AMendedLimitPointJudgesAsItsDigitsSay) {
    std::string meant;
    {
        ProgramRun prog;
        store("V7CURVE", std::string("ua") + kType, "DATA1", "12  ");
        const auto units = run_units::judged(
            prog, steps::start(60) + run_units::units_in_run(prog, 1, "key Enter\n", true), 1);
        ASSERT_EQ(units.size(), 1u);
        meant = units[0];
    }
    ProgramRun prog;
    StationCopy& st = prog.station;
    store("V7CURVE", std::string("ua") + kType, "DATA1", "12ab");
    const std::string script =
        steps::start(60) + "key Alt+M\nkey R\n" + steps::create_tables() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"ua point 1 (DATA1) holds \\\"12ab\\\", which is not a number\"\n"
        "key Enter\nwait \"Available Setup's\"\nkey Escape\n" +
        steps::main_window() + "key Alt+M\nkey S\n" + steps::code_prompt() +
        "wait \"Available Setup's\"\nkey Enter\n"
        "wait-text \"ua point 1 (DATA1) holds \\\"12ab\\\", which is not a number; Setup reads it "
        "as 12.\"\n"
        "key Enter\nwait \"Setup Of Parameters\"\n"
        "click ids::setup::kSaveExit\nwait \"Save File\"\nclick ids::save_file::kSaveReference\n" +
        steps::exit_program();
    const ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("V7CURVE.DBF: ua point 1 (DATA1) holds \"12ab\", which is not a number; "
                       "saved as 12\r\n"),
              std::string::npos)
        << log;
    const auto units =
        run_units::judged(prog, steps::start(60) + run_units::units_in_run(prog, 1), 1);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], meant);
}

}  // namespace
