// A type runs as it is stored, on the real program: what one type's Setup
// saved never reaches another type's Run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"

namespace {

constexpr const char* kDemo = "SPEAKER-DEMO";
constexpr const char* kOther = "WOOFER      ";

// Every record of the shipped type in the six tables of a type, copied under
// another name.
void copy_demo_type(const std::string& name) {
    for (const char* table : {"V7SETUP", "V7CURVE", "V7F_AVE", "V7S_AVE", "PH_SETUP", "PH_CURVE"}) {
        dbase::Context c;
        const std::string path = std::string("C:\\V7\\REF\\") + table;
        dbase::Table* t = c.open(path);
        ASSERT_TRUE(t) << table;
        // The index the type choice and the readers seek in takes the copies.
        if (t->index_count() == 0) {
            ASSERT_TRUE(t->open_index(path)) << table;
        }
        std::vector<std::vector<std::string>> copies;
        for (long r = 1; r <= t->record_count(); ++r) {
            ASSERT_EQ(t->go(r), dbase::Code::ok);
            const std::string key = t->field("TYPE")->text();
            const std::size_t at = key.find(kDemo);
            if (t->deleted() || at == std::string::npos) continue;
            std::vector<std::string> fields{key.substr(0, at) + name};
            for (int i = 2; i <= t->field_count(); ++i) fields.push_back(t->field(i)->text());
            copies.push_back(fields);
        }
        for (const auto& fields : copies) {
            ASSERT_EQ(t->append_start(), dbase::Code::ok);
            t->blank();
            for (int i = 1; i <= t->field_count(); ++i)
                ASSERT_EQ(t->field(i)->assign(fields[static_cast<std::size_t>(i - 1)]),
                          dbase::Code::ok);
            ASSERT_EQ(t->append(), dbase::Code::ok);
        }
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
}

// The stored output word of each type: name -> OUT_MUTE.
std::map<std::string, long> stored_words() {
    std::map<std::string, long> words;
    dbase::Context c;
    dbase::Table* t = c.open("C:\\V7\\REF\\V7SETUP");
    for (long r = 1; t && r <= t->record_count(); ++r)
        if (t->go(r) == dbase::Code::ok && !t->deleted())
            words[t->field("TYPE")->text()] = t->field("OUT_MUTE")->to_long();
    c.close_all();
    return words;
}

// The station with a second type beside the shipped one, neither muted.
void add_second_type() {
    copy_demo_type(kOther);
    dbase::Context c;
    dbase::Table* t = c.open("C:\\V7\\REF\\V7SETUP");
    ASSERT_TRUE(t);
    for (long r = 1; r <= t->record_count(); ++r) {
        ASSERT_EQ(t->go(r), dbase::Code::ok);
        ASSERT_EQ(t->field("OUT_MUTE")->assign_long(8), dbase::Code::ok);
    }
    ASSERT_EQ(c.close_all(), dbase::Code::ok);
}

// Mute Out set and saved on the shipped type (the shipped station has no
// sound monitor), then Run of the other type: its units are judged as when it
// runs on its own, its stored word stays, and only the shipped type's save is
// named in the change log.
TEST(TypeReadProgram, AMuteSavedWithOneTypeDoesNotReachTheNextOne) {
    constexpr int kUnits = 2;
    const std::string other_in_run = "type \"WOOFER\"\nkey Enter\n";

    ProgramRun alone;
    add_second_type();
    const std::vector<std::string> own = run_units::judged(
        alone, steps::start(60) + run_units::units_in_run(alone, kUnits, other_in_run, true),
        kUnits);
    ASSERT_EQ(own.size(), static_cast<std::size_t>(kUnits));

    ProgramRun prog;
    add_second_type();
    const std::string script = steps::start(60) + steps::into_setup() +
                               R"(click ids::setup::kMuteOut
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::main_window() + run_units::units_in_run(prog, kUnits, other_in_run);
    EXPECT_EQ(run_units::judged(prog, script, kUnits), own);
    EXPECT_EQ(prog.station.get("drives/c/V7/DATA/V7M_STAT.DAT").substr(4, 12), kOther);
    const std::map<std::string, long> words = stored_words();
    EXPECT_EQ(words.at(kDemo), 10) << "the mute saved with its type";
    EXPECT_EQ(words.at(kOther), 8);
    const std::string log = prog.station.get("LOG/V7_LOG.TXT");
    const std::string mute = "Monitor Out Mute";
    EXPECT_NE(log.find(mute), std::string::npos) << log;
    EXPECT_EQ(log.find(mute), log.rfind(mute)) << log;
}

}  // namespace
