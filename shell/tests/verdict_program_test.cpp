// A unit's verdict on the real program: the units of the simulated
// production judged by the shipped type with R frequency limits below every
// unit's R point, and what the station stored read a second time by the rules
// alone (run/testing/verdict_checker.h).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"
#include "stored_verdicts.h"

namespace {

constexpr int kUnits = 8;

std::int32_t int32_at(const std::string& bytes, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// The R point, the impedance peak between 32 and 160 Hz, lies between 41 and
// 67 Hz for every unit of the production; its limits of 1 and 2 Hz reject
// each unit. Nothing in a record's field of its own says so: the R test of
// both records does, the Run window counts each unit rejected by R, and every
// other stored verdict stands as the rules give it.
TEST(VerdictProgram, RFrequencyLimitsBelowTheRPointRejectEveryUnitAndSayWhy) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    {
        dbase::Context c;
        dbase::Table* ph = c.open("C:\\V7\\REF\\PH_SETUP");
        ASSERT_TRUE(ph);
        ASSERT_EQ(ph->go(1), dbase::Code::ok);
        for (auto [field, value] : {std::pair{"R_START", 20}, std::pair{"R_END", 150},
                                    std::pair{"R_LOW", 10}, std::pair{"R_HIGH", 20}})
            ASSERT_EQ(ph->field(field)->assign_long(value), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }
    // The Run window's statistics are kept in V7S_RUN.BIN when it closes.
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p33 = OFF", "p33 = ON "));
    const std::vector<std::string> verdicts = run_units::judged(
        prog, steps::start(60) + run_units::units_in_run(prog, kUnits, "key Enter\n", true),
        kUnits);
    ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(kUnits));
    // The R test of the data record (position 156, the 28th character).
    for (const std::string& v : verdicts) EXPECT_EQ(v[27], '1') << v;

    // Chain step 0, system 1 of the statistics: approved, rejected, and the
    // units rejected by test 31, the R frequency limits.
    const std::string stats = st.get("V7S_RUN.BIN");
    ASSERT_GE(stats.size(), 4506u);
    EXPECT_EQ(int32_at(stats, 448), 0);
    EXPECT_EQ(int32_at(stats, 452), kUnits);
    EXPECT_EQ(int32_at(stats, 464 + 4 * 30), kUnits);

    for (const std::string& d : verdicts_the_rules_deny(st, kUnits)) ADD_FAILURE() << d;
}

}  // namespace
