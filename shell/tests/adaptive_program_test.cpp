// A type with adaptive limits through the real program: units tested in the
// Run mode move the type's running averages, and the AI tables hold what an
// independent reader of V7M_STAT.DAT computes from the units stored there,
// on whichever scale the type shows its channels.

#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "adaptive/tables.h"
#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "run_units.h"
#include "stored_verdicts.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"

namespace {

unsigned word(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::int16_t value(const std::string& b, std::size_t at) {
    return static_cast<std::int16_t>(word(b, at));
}

// The channel curves (ids 1..4) of every unit in V7M_STAT.DAT, in file order.
std::vector<std::map<int, std::vector<std::int16_t>>> stored_units(const std::string& b) {
    std::vector<std::map<int, std::vector<std::int16_t>>> units;
    for (std::size_t at = 0; at + 278 <= b.size();) {
        const std::size_t length = word(b, at + 2);
        if (word(b, at) != 32 || length < 278 || at + length > b.size()) break;
        const unsigned points = word(b, at + 274), blocks = word(b, at + 276);
        std::map<int, std::vector<std::int16_t>> curves;
        std::size_t p = at + 278;
        for (unsigned n = 0; n < blocks && p + 20 <= at + length; ++n) {
            const unsigned id = word(b, p), smoothed = word(b, p + 6);
            std::vector<std::int16_t> v;
            for (unsigned i = 0; i < points; ++i) v.push_back(value(b, p + 20 + 2 * i));
            if (id >= 1 && id <= 4) curves[id - 1] = v;
            p += 20 + 2 * points * (smoothed != 0 ? 2 : 1);
        }
        units.push_back(curves);
        at += length;
    }
    return units;
}

// The running average as a reader computes it: the mean of the `count`
// units it holds (`from`, none when empty) and the units after them,
// rounded to the nearest.
std::vector<std::int16_t> running_average(const std::vector<std::vector<std::int16_t>>& units,
                                          std::vector<std::int16_t> from = {}, long count = 0) {
    std::vector<std::int16_t> r = std::move(from);
    for (std::size_t u = 0; u < units.size(); ++u, ++count) {
        if (r.empty()) r.assign(units[u].size(), 0);
        for (std::size_t i = 0; i < r.size(); ++i) {
            const std::int64_t sum = static_cast<std::int64_t>(r[i]) * count + units[u][i];
            const std::int64_t d = count + 1;
            r[i] = static_cast<std::int16_t>((sum + d / 2) / d);
        }
    }
    return r;
}

// The points of a curve record.
std::vector<std::int16_t> points_of(dbase::Table* t, std::size_t n) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = point_from_field(t->field(data_field_name(static_cast<int>(i / 50)))->text(),
                                static_cast<int>(i % 50));
    return v;
}

// The station's type with adaptive limits on for channels A..D, each with
// a reference average in the middle of its limits holding `count` units,
// so that the limits follow the units without rejecting them; the record
// `left_out` (a tag and kind: "r1") is not stored. The type's name and its
// reference averages by kind.
std::pair<std::string, std::vector<std::vector<std::int16_t>>> make_adaptive_type(
    long count, const std::string& left_out = {}) {
    std::string type;
    std::vector<std::vector<std::int16_t>> middles;
    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
    dbase::Table* limits = c.open("C:\\V7\\REF\\V7CURVE");
    EXPECT_TRUE(setup && limits);
    if (!setup || !limits) return {};
    EXPECT_EQ(setup->go(1), dbase::Code::ok);
    type = setup->field("TYPE")->text();
    const auto points = static_cast<std::size_t>(setup->field("POINT")->to_int());
    auto curve = [&](const std::string& tag) {
        EXPECT_EQ(limits->seek(tag + type), dbase::Code::found) << tag;
        return points_of(limits, points);
    };
    dbase::Table* ai =
        c.create("C:\\V7\\REF\\AI_SETUP", field_infos(ai_setup_fields()), type_tag_list());
    dbase::Table* averages = c.create("C:\\V7\\REF\\AI_CURVE",
                                      field_infos(ai_curve_table_info().fields), type_tag_list());
    EXPECT_TRUE(ai && averages);
    if (!ai || !averages) return {};
    ai->append_start();
    ai->blank();
    ai->field("TYPE")->assign(type);
    ai->field("AI_ON")->assign_long(1);
    for (int k = 0; k < 4; ++k) {
        const std::string d = std::to_string(k), ch(1, static_cast<char>('a' + k));
        ai->field("AI_C" + d + "R")->assign_long(1);
        ai->field("AI_C" + d + "X")->assign_long(1);
        ai->field("AI_NX" + d)->assign_long(1);
        ai->field("AI_NR" + d)->assign_long(count);
        const std::vector<std::int16_t> upper = curve("u" + ch), lower = curve("l" + ch);
        std::vector<std::int16_t> middle(points);
        for (std::size_t i = 0; i < points; ++i)
            middle[i] = static_cast<std::int16_t>((upper[i] + lower[i]) / 2);
        middles.push_back(middle);
        for (const char* which : {"a", "r"}) {
            if (which + d == left_out) continue;
            averages->append_start();
            averages->blank();
            averages->field("TYPE")->assign(which + d + type);
            const auto fields = encode_curve_text(middle.data(), static_cast<int>(points));
            for (std::size_t f = 0; f < fields.size(); ++f)
                averages->field(data_field_name(static_cast<int>(f)))->assign(fields[f]);
            EXPECT_EQ(averages->append(), dbase::Code::ok);
        }
    }
    EXPECT_EQ(ai->append(), dbase::Code::ok);
    EXPECT_EQ(c.close_all(), dbase::Code::ok);
    return {type, middles};
}

// `count` good units tested one after the other in Run with the station's
// type, their start external; the units as stored.
std::vector<std::map<int, std::vector<std::int16_t>>> test_good_units(ProgramRun& prog, int count) {
    StationCopy& st = prog.station;
    st.put("Z950-SW.CFG", replaced(st.get("Z950-SW.CFG"), "p04 = KEY", "p04 = EXT"));
    std::string sim = st.get("simulator.txt");
    sim = replaced(sim, "pacing = realtime", "pacing = fast");
    sim = replaced(sim, "start_presses = 0", "start_presses = " + std::to_string(count));
    sim = replaced(sim, "start_press_gap = 500", "start_press_gap = 10");
    // Good units only: the averages follow approved units.
    sim = replaced(sim, "defect_rate = 10", "defect_rate = 0");
    st.put("simulator.txt", sim);

    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";
    const std::string done = prog.signal_path("done");
    const std::string script = R"(wait " Z950  sn 210001"
timeout 60
key Alt+M
key R
wait "CREATE V7STAT DATABASE FILE"
click ui::IDYES
wait "Available Setup's"
key Enter
wait "Run Mode"
timeout 90
wait-file ")" + done + R"("
idle
timeout 60
key S
wait "Run Statistics"
key E
wait "Run Mode"
key E
)" + steps::exit_program();
    EXPECT_TRUE(prog.start(script));
    const auto size = static_cast<std::size_t>(count);
    const bool all_tested =
        prog.wait_until([&] { return stored_units(st.get(dat)).size() >= size; }, 60000);
    prog.signal("done");
    ProgramResult r = prog.finish();
    EXPECT_TRUE(all_tested) << stored_units(st.get(dat)).size() << " units\n" << r.errors;
    EXPECT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    return stored_units(st.get(dat));
}

// The curves of channel `k` of the units.
std::vector<std::vector<std::int16_t>> measured_on(
    const std::vector<std::map<int, std::vector<std::int16_t>>>& units, int k) {
    std::vector<std::vector<std::int16_t>> measured;
    for (const auto& u : units)
        if (u.count(k)) measured.push_back(u.at(k));
    return measured;
}

TEST(AdaptiveProgram, RunningAveragesOfTheUnitsReachTheAiTables) {
    ProgramRun prog;
    const std::string type = make_adaptive_type(0).first;
    ASSERT_FALSE(type.empty());
    const auto units = test_good_units(prog, 20);
    ASSERT_EQ(units.size(), 20u) << "every unit approved and stored";
    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\AI_SETUP");
    dbase::Table* curves = c.open("C:\\V7\\REF\\AI_CURVE");
    ASSERT_TRUE(setup && curves);
    ASSERT_EQ(setup->seek(type), dbase::Code::found);
    int kinds = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto measured = measured_on(units, k);
        const long count = setup->field("AI_NR" + std::to_string(k))->to_long();
        if (measured.empty()) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ++kinds;
        EXPECT_EQ(count, 20);
        const std::vector<std::int16_t> expected = running_average(measured);
        ASSERT_EQ(curves->seek("r" + std::to_string(k) + type), dbase::Code::found);
        EXPECT_EQ(points_of(curves, expected.size()), expected);
    }
    EXPECT_GT(kinds, 0) << "the station's type measures a channel";
}

// A kind whose running average is not stored (ChB without its r record) is
// off for the type and named once in the change log; every other kind goes
// on from its own reference average and count.
TEST(AdaptiveProgram, AKindWithoutItsAverageIsOffAndTheOthersFollowTheirOwn) {
    constexpr long kHeld = 5;
    ProgramRun prog;
    const auto [type, middles] = make_adaptive_type(kHeld, "r1");
    ASSERT_EQ(middles.size(), 4u);
    const auto units = test_good_units(prog, 4);
    ASSERT_EQ(units.size(), 4u);

    const std::string log = prog.station.get("LOG/V7_LOG.TXT");
    const std::string line = "r1 is missing: the adaptive limits of ChB are off";
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;

    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\AI_SETUP");
    dbase::Table* curves = c.open("C:\\V7\\REF\\AI_CURVE");
    ASSERT_TRUE(setup && curves);
    ASSERT_EQ(setup->seek(type), dbase::Code::found);
    EXPECT_NE(curves->seek("r1" + type), dbase::Code::found);
    int kinds = 0;
    for (int k : {0, 2, 3}) {
        SCOPED_TRACE(k);
        const auto measured = measured_on(units, k);
        if (measured.empty()) continue;
        ++kinds;
        EXPECT_EQ(setup->field("AI_NR" + std::to_string(k))->to_long(), kHeld + 4);
        const auto expected =
            running_average(measured, middles[static_cast<std::size_t>(k)], kHeld);
        ASSERT_EQ(curves->seek("r" + std::to_string(k) + type), dbase::Code::found);
        EXPECT_EQ(points_of(curves, expected.size()), expected);
    }
    EXPECT_GT(kinds, 0) << "the station's type measures a channel after ChB";
    EXPECT_EQ(setup->field("AI_NR1")->to_long(), kHeld);
}

// One production tested twice, channel A shown in dBV and then in dB SPL on
// its automatic range: the running averages are held on the stored scale,
// so the limits follow the same units by the same drift, every unit gets
// the same verdicts and the AI tables the same averages; and the rules
// alone, reading the stored files, give each verdict and those averages.
TEST(AdaptiveProgram, ChannelAInDbSplJudgesAndAveragesAsInDbv) {
    constexpr int kUnits = 12;
    std::vector<std::string> verdicts[2];
    std::vector<std::int16_t> averages[2];
    for (int spl = 0; spl < 2; ++spl) {
        SCOPED_TRACE(spl ? "dB SPL" : "dBV");
        ProgramRun prog;
        // Without noise a unit measures the same in either run.
        prog.station.put("simulator.txt", replaced(prog.station.get("simulator.txt"),
                                                   "noise_floor = -110", "noise_floor = -200"));
        const auto [type, middles] = make_adaptive_type(1);
        ASSERT_EQ(middles.size(), 4u);
        if (spl) {
            dbase::Context c;
            dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
            ASSERT_TRUE(setup);
            ASSERT_EQ(setup->seek(type), dbase::Code::found);
            ASSERT_EQ(setup->field("A_LIN_LOG")->assign_long(2), dbase::Code::ok);
            ASSERT_EQ(c.close_all(), dbase::Code::ok);
        }
        const auto units = test_good_units(prog, kUnits);
        ASSERT_EQ(units.size(), static_cast<std::size_t>(kUnits));
        verdicts[spl] = run_units::verdicts(prog.station.get("drives/c/V7/DATA/V7M_STAT.DAT"));

        dbase::Context c;
        dbase::Table* curves = c.open("C:\\V7\\REF\\AI_CURVE");
        ASSERT_TRUE(curves);
        ASSERT_EQ(curves->seek("r0" + type), dbase::Code::found);
        averages[spl] = points_of(curves, middles[0].size());
        ASSERT_EQ(c.close_all(), dbase::Code::ok);

        verdict_check::AdaptiveStart ai;
        ai.on = true;
        for (int k = 0; k < 4; ++k) {
            ai.kind_on[k] = true;
            ai.count[k] = 1;
            ai.reference[k].assign(middles[static_cast<std::size_t>(k)].begin(),
                                   middles[static_cast<std::size_t>(k)].end());
            ai.running[k] = ai.reference[k];
        }
        std::vector<std::vector<int>> running;
        for (const std::string& d :
             adaptive_verdicts_the_rules_deny(prog.station, kUnits, ai, &running))
            ADD_FAILURE() << d;
        ASSERT_EQ(running.size(), 4u);
        EXPECT_EQ(std::vector<std::int16_t>(running[0].begin(), running[0].end()), averages[spl]);
    }
    EXPECT_EQ(verdicts[0], verdicts[1]);
    ASSERT_EQ(averages[0].size(), averages[1].size());
    for (std::size_t i = 0; i < averages[0].size(); ++i)
        EXPECT_EQ(averages[1][i], averages[0][i]) << "point " << i;
    // Every unit approved: the limits follow the production, whatever it is
    // shown in.
    for (const std::string& v : verdicts[1]) EXPECT_EQ(v.find('1'), std::string::npos) << v;
}

// The disk fills during Run after the first of three approved units, so
// that the second cannot be stored whole: in its records, or, stored there,
// in the adaptive tables, whose records lie further into their files. One
// box says what became of the unit, and Run goes on; the averages take
// only the units stored and taken in whole, the first and the third.
TEST(AdaptiveProgram, AUnitTheDiskCannotTakeIsOneBoxAndMovesNoAverage) {
    enum Full { records_full, averages_full };
    const struct Case {
        const char* what;
        Full full;
        std::string told;
        std::size_t stored;
    } cases[] = {
        {"its records cannot be written", records_full,
         "wait-text \"The unit of type SPEAKER-DEMO was not stored:\"\n"
         "wait-text \"V7STAT.DBF could not be written: C:\\\\V7\\\\DATA\\\\V7STAT.DBF\"\n",
         2},
        {"its averages cannot be written", averages_full,
         "wait-text \"The unit of type SPEAKER-DEMO was stored, but not taken into its "
         "adaptive averages:\"\n"
         "wait-text \"C:\\\\V7\\\\REF\\\\AI_CURVE.DBF could not be written:\"\n"
         "wait-text \"File too large\"\n"
         "wait-text \"The adaptive averages and counts stay as they were before the unit.\"\n"
         "wait-text \"ERROR in write AI_LIMIT.DBF file\"\n",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        const std::string type = make_adaptive_type(0).first;
        ASSERT_FALSE(type.empty());
        std::string sim = st.get("simulator.txt");
        sim = replaced(sim, "pacing = realtime", "pacing = fast");
        sim = replaced(sim, "defect_rate = 10", "defect_rate = 0");
        st.put("simulator.txt", sim);
        prog.in_child = [] {
            ::signal(SIGXFSZ, SIG_IGN);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        };
        const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT",
                          table = "drives/c/V7/DATA/V7STAT.DBF",
                          averages = "drives/c/V7/REF/AI_CURVE.DBF";
        const std::string script =
            steps::start(60) + "key Alt+M\nkey R\nwait \"CREATE V7STAT DATABASE FILE\"\n" +
            "click ui::IDYES\nwait \"Available Setup's\"\nkey Enter\nwait \"Run Mode\"\nkey 1\n" +
            "wait-file \"" + prog.signal_path("full") + "\"\nidle\nkey 1\nwait \"Error\"\n" +
            c.told + "wait-text \"Run goes on with the next unit.\"\nkey Enter\n" +
            "wait \"Run Mode\"\nidle\ntouch \"" + prog.signal_path("told") + "\"\nwait-file \"" +
            prog.signal_path("room") + "\"\nkey 1\nwait-file \"" + prog.signal_path("third") +
            "\"\nidle\nkey E\n" + steps::exit_program();
        ASSERT_TRUE(prog.start(script));
        const bool first =
            prog.wait_until([&] { return stored_units(st.get(dat)).size() == 1; }, 60000);
        const std::size_t unit = st.get(dat).size();
        // records_full: no file may grow past what the results table holds
        // now; averages_full: the second unit's records fit, the running
        // average of channel D (the table's last record) does not.
        const rlim_t limit = c.full == records_full ? st.get(table).size()
                                                    : std::max(2 * unit, 2 * st.get(table).size());
        EXPECT_LT(limit + 2014, st.get(averages).size());
        const rlimit full{limit, RLIM_INFINITY};
        EXPECT_EQ(::prlimit(static_cast<pid_t>(prog.pid()), RLIMIT_FSIZE, &full, nullptr), 0);
        prog.signal("full");
        const bool told = prog.wait_until(
            [&] { return std::filesystem::exists(prog.signal_path("told")); }, 60000);
        const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        EXPECT_EQ(::prlimit(static_cast<pid_t>(prog.pid()), RLIMIT_FSIZE, &room, nullptr), 0);
        prog.signal("room");
        const bool third =
            prog.wait_until([&] { return stored_units(st.get(dat)).size() == c.stored; }, 60000);
        prog.signal("third");
        const ProgramResult r = prog.finish();
        ASSERT_TRUE(first) << r.errors;
        ASSERT_TRUE(told) << r.errors;
        ASSERT_TRUE(third) << r.errors;
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        const std::string boxes = prog.boxes();
        EXPECT_EQ(boxes_captioned(boxes, "Error"), 1u) << boxes;
        EXPECT_EQ(box_with_engine_text(boxes), "") << boxes;

        auto units = stored_units(st.get(dat));
        ASSERT_EQ(units.size(), c.stored);
        // The second unit, when stored, is in no average.
        if (c.full == averages_full) units.erase(units.begin() + 1);
        dbase::Context ctx;
        dbase::Table* setup = ctx.open("C:\\V7\\REF\\AI_SETUP");
        dbase::Table* curves = ctx.open("C:\\V7\\REF\\AI_CURVE");
        ASSERT_TRUE(setup && curves);
        ASSERT_EQ(setup->seek(type), dbase::Code::found);
        int kinds = 0;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const auto measured = measured_on(units, k);
            if (measured.empty()) continue;
            ++kinds;
            EXPECT_EQ(setup->field("AI_NR" + std::to_string(k))->to_long(), 2);
            const std::vector<std::int16_t> expected = running_average(measured);
            ASSERT_EQ(curves->seek("r" + std::to_string(k) + type), dbase::Code::found);
            EXPECT_EQ(points_of(curves, expected.size()), expected);
        }
        EXPECT_GT(kinds, 0) << "the station's type measures a channel";
    }
}

}  // namespace
