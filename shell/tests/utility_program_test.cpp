// The Utility mode through the real program: Menu > Utility opens Utility
// Select behind the Setup code; a type's records are deleted from a
// statistics file and the file left behind holds exactly the others.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adaptive/tables.h"
#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "typedb/curve_text.h"
#include "utility/testing/stat_file_builder.h"

namespace {

using namespace stat_testing;

// The type names of the records of a statistics file, read from its bytes.
std::vector<std::string> record_types(const std::string& b) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at + 16 <= b.size();) {
        const unsigned kind =
            static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
        const unsigned length =
            static_cast<unsigned char>(b[at + 2]) | static_cast<unsigned char>(b[at + 3]) << 8;
        if (kind != 32 || length == 0) break;
        names.push_back(b.substr(at + 4, 12));
        at += length;
    }
    return names;
}

// From the main window to the list of the types of the statistics file.
std::string to_the_type_list() {
    return steps::start(60) + steps::into_utility() + R"(click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
key Enter
wait "List Data File"
)";
}

// The chosen type deleted over its whole ranges, `after` answering what the
// delete shows, then out of Utility Select and the program.
std::string delete_the_chosen_type(const std::string& after = "") {
    return R"(wait "Statistical Data - Select Menu"
click ids::how_to_process::kDelete
wait "Delete Data - Number Field Select"
click ids::ask_number::kOk
wait "Delete Data - Date Field"
click ids::list_date::kOk
wait "Statistical Data - Delete Type"
click ids::del_stat::kDelete
)" + after +
           R"(wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
}

TEST(UtilityProgram, DeletingATypeFromTheStatisticsFileKeepsEveryOtherRecord) {
    ProgramRun prog;
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    prog.station.put(dat, two_types_file(6, 0).str());
    const std::string script = to_the_type_list() + R"(# the first line of the sorted list: TWEETER
key End
key Home
click ids::util_list::kOk
)" + delete_the_chosen_type();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::vector<std::string> left = record_types(prog.station.get(dat));
    EXPECT_EQ(left.size(), 3u);
    for (const std::string& name : left) EXPECT_EQ(name, "WOOFER      ");
}

// A keyboard user takes the one type of the list, which has the focus and
// so Ok on: Space or Down chooses it and Enter presses Ok; the delete goes on
// as after a click on the line and on Ok, and leaves no record of it.
TEST(UtilityProgram, ATypeChosenByTheKeysGoesOnAsOneChosenByAClick) {
    for (const char* keys : {"key Space\nkey Enter\n", "key Down\nkey Enter\n"}) {
        SCOPED_TRACE(keys);
        ProgramRun prog;
        FileBuilder f;
        for (const char* day : {"01", "02"})
            f.add(production_record("SPEAKER-DEMO", std::string("03") + day + "24100000", 10, 900));
        const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
        prog.station.put(dat, f.str());
        const std::string script = to_the_type_list() + keys + delete_the_chosen_type();
        ProgramResult r = prog.run(script);
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(record_types(prog.station.get(dat)), std::vector<std::string>{});
    }
}

// A WOOFER record cut short at 300 bytes between whole records, as a crash
// of the run leaves it: the list offers the two types, and deleting WOOFER
// tells of the damage before the file is replaced, takes the two whole
// WOOFER records and keeps every other byte, the torn one included.
TEST(UtilityProgram, ATornRecordCostsNoOtherTypesRecords) {
    ProgramRun prog;
    std::string source, expected;
    int v = 900;
    for (const auto& [type, cut] : std::vector<std::pair<const char*, std::size_t>>{
             {"WOOFER", 0}, {"WOOFER", 300}, {"TWEETER", 0}, {"TWEETER", 0}, {"WOOFER", 0}}) {
        const Bytes b = record_bytes(production_record(type, "030124100000", 40, v += 10));
        const std::string record(b.begin(), b.end());
        const std::string piece = cut ? record.substr(0, cut) : record;
        source += piece;
        if (cut || std::string(type) != "WOOFER") expected += piece;
    }
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    prog.station.put(dat, source);
    const std::string script = to_the_type_list() + R"(# TWEETER, WOOFER: the last line
key End
click ids::util_list::kOk
)" + delete_the_chosen_type("wait \"Warning\"\nclick ids::error_box::kOk\n");
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get(dat), expected);
}

// Extracting a type's records by stepping through them: two included, the
// statistics window shown on them, and the target holds exactly those two.
TEST(UtilityProgram, SteppingExtractsTheIncludedRecordsAndShowsTheirStatistics) {
    ProgramRun prog;
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    const FileBuilder f = two_types_file(4, 10);
    const std::string source = f.str();
    prog.station.put(dat, source);
    const std::string script = steps::start(60) + steps::into_utility() +
                               steps::into_channel_choice(true) +
                               steps::step_all_channels_by_hand() +
                               R"(key S
key X
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get(dat), source);
    // The default name where the dialog opens: the folder of the file just
    // opened.
    const std::string target = "drives/c/V7/DATA/v7m_xtr.dat";
    EXPECT_EQ(prog.station.get(target), source.substr(f.records[0].first, f.records[0].second) +
                                            source.substr(f.records[2].first, f.records[2].second));
}

// The Convert's file dialog takes a name from the folder it shows and
// returns the program's path: choosing the statistics file itself, the
// question and the refusal name it as C:\V7\DATA\..., and the default name
// goes where the dialog opens, the folder of the file just opened.
TEST(UtilityProgram, TheConvertNamesItsFilesByTheProgramsPaths) {
    ProgramRun prog;
    FileBuilder f;
    for (int i = 0; i < 2; ++i)
        f.add(production_record(i % 2 ? "WOOFER" : "TWEETER", "030124100000", 10, 900));
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    prog.station.put(dat, f.str());
    const std::string convert = R"(click ids::utility_select::kConvertStat
wait "Open Statistical Data File"
key Enter
wait "List Data File"
# A line picked, as the list asks even for every type.
key End
key Home
click ids::util_list1::kUseAll
wait "Convert Data - Text string Format"
click ids::line_delim::kAccept
wait "Save Converted Data to File"
)";
    const std::string script = steps::start(60) + steps::into_utility() + convert +
                               R"(key Ctrl+A
type "V7M_STAT.DAT"
key Enter
wait-text "C:\\V7\\DATA\\v7m_stat.dat already exists."
click ui::IDYES
wait "Error"
wait-text "cannot be the statistical data file:"
wait-text "C:\\V7\\DATA\\v7m_stat.dat"
click ids::error_box::kOk
wait "Utility Select"
)" + convert + R"(key Enter
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get(dat), f.str());
    const std::string text = prog.station.get("drives/c/V7/DATA/V7DAT.txt");
    EXPECT_NE(text.find("TWEETER"), std::string::npos);
    EXPECT_NE(text.find("WOOFER"), std::string::npos);
    EXPECT_FALSE(prog.station.exists("V7DAT.txt"));
}

// Automatic collection without the graph, suppressing every unit outside
// the station type's channel A limits: none is included, and the box that
// says so is captioned "Z950".
TEST(UtilityProgram, ABatchThatIncludesNothingSaysSo) {
    ProgramRun prog;
    std::string type;
    int points = 0;
    {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        ASSERT_TRUE(setup && setup->go(1) == dbase::Code::ok);
        type = setup->field("TYPE")->text();
        points = setup->field("POINT")->to_int();
    }
    FileBuilder f;
    // Channel A far below any limit.
    for (int i = 0; i < 3; ++i)
        f.add(production_record(type, "030" + std::to_string(i + 1) + "24100000", points, 5));
    const std::string dat = "drives/c/V7/DATA/v7m_stat.dat";
    prog.station.put(dat, f.str());
    const std::string script =
        steps::start(60) + steps::into_utility() + R"(click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
key Enter
wait "List Data File"
# The one type of the file, picked from the keyboard.
key Space
key Tab
click ids::util_list::kOk
wait "Statistical Data - Select Menu"
click ids::how_to_process::kProcess
wait "Utility - Record Select"
click ids::ask_stat::kOk
wait "Select Processing Ch"
click ids::ask_channel::kChannelA
wait "Statistical Data - Collect"
click ids::auto_step::kAutomatic
wait "Statistical Data - Collect"
# Channel A's suppress value 0: approved units only.
type "0"
key Tab
click ids::collect::kAccept
wait "Statistical Data - Display Collect"
click ids::display_collect::kReject
wait "Z950"
key Enter
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// A unit of V7M_STAT.DAT read from its bytes: the ids of its curve blocks
// and the values of each block's first set.
struct StoredUnit {
    std::string type;
    std::map<int, std::vector<std::int16_t>> curves;
};

std::vector<StoredUnit> stored_units(const std::string& b) {
    auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) |
                                     static_cast<unsigned char>(b[at + 1]) << 8);
    };
    std::vector<StoredUnit> units;
    for (std::size_t at = 0; at + 278 <= b.size();) {
        const std::size_t length = word(at + 2);
        if (word(at) != 32 || length < 278 || at + length > b.size()) break;
        const unsigned points = word(at + 274), blocks = word(at + 276);
        StoredUnit unit{b.substr(at + 4, 12), {}};
        std::size_t p = at + 278;
        for (unsigned n = 0; n < blocks && p + 20 <= at + length; ++n) {
            std::vector<std::int16_t> v;
            for (unsigned i = 0; i < points; ++i)
                v.push_back(static_cast<std::int16_t>(word(p + 20 + 2 * i)));
            unit.curves[static_cast<int>(word(p))] = v;
            p += 20 + 2 * points * (word(p + 6) != 0 ? 2 : 1);
        }
        units.push_back(unit);
        at += length;
    }
    return units;
}

std::string units_in_run(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "key 1\nidle\n";
    return keys;
}

// Units tested in Run; the Utility processes channel A of their statistics,
// new limits replace channel A's upper limit over a marked part with the
// mean + 3 sigma curve, and Save Type seeds channel A's adaptive averages
// from them. The type Run judges with next is the type as it was stored, with
// every channel it had and the new limits, and its averages are the mean of
// the units as a reader of the file makes it.
TEST(UtilityProgram, NewLimitsAndSaveTypeSeedTheTypeAndRunGoesOnWithTheWholeType) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::string sim = st.get("simulator.txt");
    const auto at = sim.find("pacing = realtime");
    ASSERT_NE(at, std::string::npos);
    sim.replace(at, 17, "pacing = fast");
    st.put("simulator.txt", sim);
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";
    constexpr int kUnits = 30, kMoreUnits = 3;
    // The station type's limit curve of channel A before the job.
    auto limit_curve = [](const char* tag) {
        dbase::Context c;
        dbase::Table* setup = c.open("C:\\V7\\REF\\V7SETUP");
        dbase::Table* limits = c.open("C:\\V7\\REF\\V7CURVE");
        std::vector<std::int16_t> v;
        if (!setup || !limits || setup->go(1) != dbase::Code::ok) return v;
        const std::string type = setup->field("TYPE")->text();
        v.resize(static_cast<std::size_t>(setup->field("POINT")->to_int()));
        if (limits->seek(tag + type) != dbase::Code::found) return std::vector<std::int16_t>{};
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] =
                point_from_field(limits->field(data_field_name(static_cast<int>(i / 50)))->text(),
                                 static_cast<int>(i % 50));
        return v;
    };
    const std::vector<std::int16_t> upper_before = limit_curve("ua"),
                                    lower_before = limit_curve("la");
    ASSERT_FALSE(upper_before.empty());

    const std::string script = steps::start(60) + steps::into_run() + units_in_run(kUnits) +
                               R"(key E
wait " Z950  sn 210001"
menu 32973
wait "Divuva Devaruv"
key Enter
wait "Utility Select"
click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
# The file the Run wrote, by its own name.
key Ctrl+A
type "V7M_STAT.DAT"
key Enter
wait "List Data File"
# The one type of the file, picked from the keyboard.
key Space
key Tab
click ids::util_list::kOk
wait "Statistical Data - Select Menu"
click ids::how_to_process::kProcess
wait "Utility - Record Select"
click ids::ask_stat::kOk
wait "Select Processing Ch"
click ids::ask_channel::kChannelA
wait "Statistical Data - Collect"
click ids::auto_step::kAutomatic
wait "Statistical Data - Collect"
click ids::collect::kDisable
wait "Statistical Data - Display Collect"
click ids::display_collect::kReject
wait "Utility - Process Statistical Data"
# New limits: the part from the cursor to the next point, its upper limit
# replaced by the mean + 3 sigma curve (the fifth curve after the first).
key C
wait "Utility - Process Statistical Data"
key 1
key Right
key 2
key Up
key Up
key Up
key Up
key Up
key R
key X
wait "Utility - Process Statistical Data"
key V
wait "Save Type"
click ids::save_type::kSaveA
click ids::save_type::kOk
wait "Utility - Process Statistical Data"
key X
wait "Utility Select"
click ids::utility_select::kExit
wait " Z950  sn 210001"
key Alt+M
key R
wait "Available Setup's"
key Enter
wait "Run Mode"
)" + units_in_run(kMoreUnits) + R"(key E
)" + steps::exit_program();
    ProgramResult r = prog.run(script, 120000);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;

    const std::vector<StoredUnit> units = stored_units(st.get(dat));
    ASSERT_EQ(units.size(), static_cast<std::size_t>(kUnits + kMoreUnits));
    const std::string type = units[0].type;
    std::set<int> first_blocks, later_blocks;
    for (int i = 0; i < kUnits; ++i)
        for (const auto& [id, v] : units[i].curves) first_blocks.insert(id);
    for (int i = kUnits; i < kUnits + kMoreUnits; ++i) {
        EXPECT_EQ(units[i].type, type);
        for (const auto& [id, v] : units[i].curves) later_blocks.insert(id);
    }
    ASSERT_TRUE(first_blocks.count(1)) << "the type measures channel A";
    EXPECT_GT(first_blocks.size(), 1u) << "the type measures more than channel A";
    EXPECT_EQ(later_blocks, first_blocks);

    // Channel A's mean over the units, truncated, as the statistics take it.
    const std::size_t points = units[0].curves.at(1).size();
    std::vector<std::int16_t> mean(points);
    for (std::size_t i = 0; i < points; ++i) {
        std::int64_t sum = 0;
        for (int u = 0; u < kUnits; ++u) sum += units[u].curves.at(1)[i];
        mean[i] = static_cast<std::int16_t>(sum / kUnits);
    }
    // The upper limit changed on the marked part only, to the mean + 3 sigma
    // of the units there; the lower limit stayed.
    const std::vector<std::int16_t> upper_after = limit_curve("ua");
    ASSERT_EQ(upper_after.size(), points);
    EXPECT_EQ(limit_curve("la"), lower_before);
    int changed = 0;
    for (std::size_t i = 0; i < points; ++i) {
        if (upper_after[i] == upper_before[i]) continue;
        ++changed;
        double squares = 0;
        for (int u = 0; u < kUnits; ++u) {
            const double d = units[u].curves.at(1)[i] - mean[i];
            squares += d * d;
        }
        const double sigma = std::sqrt(squares / (kUnits - 1));
        EXPECT_EQ(upper_after[i], static_cast<int>(mean[i] + 3 * sigma)) << i;
    }
    EXPECT_GE(changed, 1);
    EXPECT_LE(changed, 2);

    dbase::Context c;
    dbase::Table* setup = c.open("C:\\V7\\REF\\AI_SETUP");
    dbase::Table* curves = c.open("C:\\V7\\REF\\AI_CURVE");
    ASSERT_TRUE(setup && curves);
    ASSERT_EQ(setup->seek(type), dbase::Code::found);
    EXPECT_EQ(setup->field("AI_ON")->to_long(), 0);
    EXPECT_EQ(setup->field("AI_C0X")->to_long(), 1);
    EXPECT_EQ(setup->field("AI_NX0")->to_long(), kUnits);
    EXPECT_EQ(setup->field("AI_NR0")->to_long(), kUnits);
    for (const char* tag : {"a0", "r0"}) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(curves->seek(tag + type), dbase::Code::found);
        std::vector<std::int16_t> stored(points);
        for (std::size_t i = 0; i < points; ++i)
            stored[i] =
                point_from_field(curves->field(data_field_name(static_cast<int>(i / 50)))->text(),
                                 static_cast<int>(i % 50));
        EXPECT_EQ(stored, mean);
    }
}

}  // namespace
