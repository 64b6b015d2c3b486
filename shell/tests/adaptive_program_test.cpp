// A type with adaptive limits through the real program: units tested in the
// Run mode move the type's running averages, and the AI tables hold what an
// independent reader of V7M_STAT.DAT computes from the units stored there.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "adaptive/tables.h"
#include "platform/dbase/dbase.h"
#include "program_run.h"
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

// The running average as a reader computes it: the mean of the units so far,
// rounded to the nearest.
std::vector<std::int16_t> running_average(const std::vector<std::vector<std::int16_t>>& units) {
    std::vector<std::int16_t> r;
    for (std::size_t n = 0; n < units.size(); ++n) {
        if (r.empty()) r.assign(units[n].size(), 0);
        for (std::size_t i = 0; i < r.size(); ++i) {
            const std::int64_t sum = static_cast<std::int64_t>(r[i]) * n + units[n][i];
            const std::int64_t d = static_cast<std::int64_t>(n) + 1;
            r[i] = static_cast<std::int16_t>((sum + d / 2) / d);
        }
    }
    return r;
}

TEST(AdaptiveProgram, RunningAveragesOfTheUnitsReachTheAiTables) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::string sw = st.get("Z950-SW.CFG");
    // The shipped station stores every unit and counts it; the start is external.
    st.put("Z950-SW.CFG", replaced(sw, "p04 = KEY", "p04 = EXT"));
    std::string sim = st.get("simulator.txt");
    sim = replaced(sim, "pacing = realtime", "pacing = fast");
    sim = replaced(sim, "start_presses = 0", "start_presses = 20");
    sim = replaced(sim, "start_press_gap = 500", "start_press_gap = 10");
    // Good units only: the averages follow approved units.
    sim = replaced(sim, "defect_rate = 10", "defect_rate = 0");
    st.put("simulator.txt", sim);

    // The station's type with adaptive limits on for channels A..D, each
    // with a reference average in the middle of its limits, so that the
    // limits follow the units without rejecting them.
    std::string type;
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        dbase::Table* limits = c.open("C:\\V7\\REF\\V7CURVE");
        ASSERT_TRUE(setup && limits);
        ASSERT_EQ(setup->go(1), dbase::Code::ok);
        type = setup->field("TYPE")->text();
        const int points = setup->field("POINT")->to_int();
        auto curve = [&](const std::string& tag) {
            std::vector<std::int16_t> v(points);
            EXPECT_EQ(limits->seek(tag + type), dbase::Code::found) << tag;
            for (int i = 0; i < points; ++i)
                v[i] = point_from_field(limits->field(data_field_name(i / 50))->text(), i);
            return v;
        };
        dbase::Table* ai =
            c.create("C:\\V7\\REF\\AI_SETUP", field_infos(ai_setup_fields()), type_tag_list());
        dbase::Table* averages = c.create(
            "C:\\V7\\REF\\AI_CURVE", field_infos(ai_curve_table_info().fields), type_tag_list());
        ASSERT_TRUE(ai && averages);
        ai->append_start();
        ai->blank();
        ai->field("TYPE")->assign(type);
        ai->field("AI_ON")->assign_long(1);
        for (int k = 0; k < 4; ++k) {
            const std::string d = std::to_string(k), ch(1, static_cast<char>('a' + k));
            ai->field("AI_C" + d + "R")->assign_long(1);
            ai->field("AI_C" + d + "X")->assign_long(1);
            ai->field("AI_NX" + d)->assign_long(1);
            const std::vector<std::int16_t> upper = curve("u" + ch), lower = curve("l" + ch);
            std::vector<std::int16_t> middle(points);
            for (int i = 0; i < points; ++i)
                middle[i] = static_cast<std::int16_t>((upper[i] + lower[i]) / 2);
            for (const char* which : {"a", "r"}) {
                averages->append_start();
                averages->blank();
                averages->field("TYPE")->assign(which + d + type);
                const auto fields = encode_curve_text(middle.data(), points);
                for (std::size_t f = 0; f < fields.size(); ++f)
                    averages->field(data_field_name(static_cast<int>(f)))->assign(fields[f]);
                ASSERT_EQ(averages->append(), dbase::Code::ok);
            }
        }
        ASSERT_EQ(ai->append(), dbase::Code::ok);
        ASSERT_EQ(c.close_all(), dbase::Code::ok);
    }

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
    ASSERT_TRUE(prog.start(script));
    const bool all_tested =
        prog.wait_until([&] { return stored_units(st.get(dat)).size() >= 20; }, 60000);
    prog.signal("done");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(all_tested) << stored_units(st.get(dat)).size() << " units\n" << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    const auto units = stored_units(st.get(dat));
    ASSERT_EQ(units.size(), 20u) << "every unit approved and stored";
    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\AI_SETUP");
    dbase::Table* curves = c.open("C:\\V7\\REF\\AI_CURVE");
    ASSERT_TRUE(setup && curves);
    ASSERT_EQ(setup->seek(type), dbase::Code::found);
    int kinds = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        std::vector<std::vector<std::int16_t>> measured;
        for (const auto& u : units)
            if (u.count(k)) measured.push_back(u.at(k));
        const long count = setup->field("AI_NR" + std::to_string(k))->to_long();
        if (measured.empty()) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ++kinds;
        EXPECT_EQ(count, 20);
        const std::vector<std::int16_t> expected = running_average(measured);
        ASSERT_EQ(curves->seek("r" + std::to_string(k) + type), dbase::Code::found);
        std::vector<std::int16_t> stored(expected.size());
        for (std::size_t i = 0; i < stored.size(); ++i)
            stored[i] =
                point_from_field(curves->field(data_field_name(static_cast<int>(i / 50)))->text(),
                                 static_cast<int>(i % 50));
        EXPECT_EQ(stored, expected);
    }
    EXPECT_GT(kinds, 0) << "the station's type measures a channel";
}

}  // namespace
