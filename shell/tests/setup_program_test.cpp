// The setup editor in the real program: a type edited and saved, then the
// next start shows and stores the edits and tests a unit with them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "program_run.h"

namespace {

using steps::exit_program;
using steps::main_window;

// The record of a type in a dBase table, read from its bytes: field name to
// text.
std::map<std::string, std::string> dbf_record(const std::string& bytes, const std::string& type) {
    auto u16 = [&](size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                           << 8;
    };
    if (bytes.size() < 32) return {};
    const std::uint32_t count = static_cast<unsigned char>(bytes[4]) |
                                static_cast<unsigned char>(bytes[5]) << 8 |
                                static_cast<unsigned char>(bytes[6]) << 16;
    const size_t header = u16(8), length = u16(10);
    struct Field {
        std::string name;
        size_t at, width;
    };
    std::vector<Field> fields;
    size_t at = 1;
    for (size_t d = 32; d + 32 <= header && bytes[d] != 0x0D; d += 32) {
        std::string name = bytes.substr(d, 11);
        name = name.substr(0, name.find('\0'));
        const size_t width = static_cast<unsigned char>(bytes[d + 16]);
        fields.push_back({name, at, width});
        at += width;
    }
    for (std::uint32_t r = 0; r < count; ++r) {
        const size_t start = header + r * length;
        if (start + length > bytes.size() || bytes[start] == '*') continue;
        std::map<std::string, std::string> record;
        for (const Field& f : fields) {
            std::string v = bytes.substr(start + f.at, f.width);
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            record[f.name] = v;
        }
        if (record["TYPE"] == type) return record;
    }
    return {};
}

// START_FREQ, END_FREQ and POINT of each unit's record in V7M_STAT.DAT.
struct UnitSweep {
    int start, end, points;
};
std::vector<UnitSweep> unit_sweeps(const std::string& bytes) {
    auto word = [&](size_t i) {
        return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    };
    constexpr size_t kFixedLength = 278, kSweepAt = 270;
    std::vector<UnitSweep> units;
    size_t at = 0;
    while (at + kFixedLength <= bytes.size()) {
        const size_t length = word(at + 2);
        if (length < kFixedLength || at + length > bytes.size()) break;
        units.push_back({word(at + kSweepAt), word(at + kSweepAt + 2), word(at + kSweepAt + 4)});
        at += length;
    }
    return units;
}

const std::string kSetupTable = "drives/c/V7/REF/V7SETUP.DBF";

// The first entry of a new station makes its result and adaptive tables.
std::string open_setup(bool first = false) {
    return main_window() + steps::into_setup(first);
}

TEST(SetupProgram, EditsSavedInOneRunAreShownStoredAndTestedInTheNext) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    ASSERT_EQ(dbf_record(st.get(kSetupTable), "SPEAKER-DEMO")["END_FREQ"], "20000");

    // The dialog opens on "Start "; the stop frequency is next, the volts
    // five stops further (Delay, Points, Time, Output).
    const std::string edit = open_setup(true) + R"(
key Tab
type "12000"
key Tab
key Tab
key Tab
key Tab
key Tab
type "7"
key Tab
click ui::IDOK
wait "Save File"
click ids::save_file::kSaveReference
)" + exit_program();
    ProgramResult r = prog.run(edit);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    auto record = dbf_record(st.get(kSetupTable), "SPEAKER-DEMO");
    EXPECT_EQ(record["START_FREQ"], "20");
    EXPECT_EQ(record["END_FREQ"], "12000");
    EXPECT_EQ(record["OUT_LEVEL2"], "602");
    EXPECT_EQ(record["OUT_LEVEL"], "60");
    EXPECT_EQ(record["POINT"], "500");

    // The shipped station stores every unit's data; the edits shown again are
    // what "Save && exit" stores again, and the unit tested is measured on the
    // new sweep.
    std::string sim = st.get("simulator.txt");
    sim = replaced(sim, "pacing = realtime", "pacing = fast");
    st.put("simulator.txt", sim);
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";
    const std::string done = prog.signal_path("done");
    const std::string again = open_setup() + R"(
click ui::IDOK
wait "Save File"
click ids::save_file::kSaveReference
)" + main_window() + R"(
timeout 60
key Alt+M
key R
wait "Available Setup's"
key Enter
wait "Run Mode"
key 1
wait-file ")" + done + R"("
idle
key E
)" + exit_program();
    ASSERT_TRUE(prog.start(again));
    const bool tested = prog.wait_until([&] { return !unit_sweeps(st.get(dat)).empty(); }, 60000);
    prog.signal("done");
    r = prog.finish();
    ASSERT_TRUE(tested) << r.errors;
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    record = dbf_record(st.get(kSetupTable), "SPEAKER-DEMO");
    EXPECT_EQ(record["END_FREQ"], "12000");
    EXPECT_EQ(record["OUT_LEVEL2"], "602");
    const auto units = unit_sweeps(st.get(dat));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].start, 20);
    EXPECT_EQ(units[0].end, 12000);
    EXPECT_EQ(units[0].points, 500);
}

// A type made in the Setup dialog is stored whole and offered by the next
// run of the program.
TEST(SetupProgram, NewTypeSavedInSetupIsOfferedByRunAfterARestart) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    ASSERT_TRUE(dbf_record(st.get(kSetupTable), "T-NEW").empty());

    // A name typed into the type choice makes a new type.
    const std::string make = main_window() + R"(
key Alt+M
key S
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click ui::IDYES
wait "CREATE DATABASE FILE"
click ui::IDYES
wait "Available Setup's"
type "T-NEW"
key Enter
wait "CREATE NEW TYPE"
click ui::IDYES
wait "Setup Of Parameters"
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + exit_program();
    ProgramResult r = prog.run(make);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    auto record = dbf_record(st.get(kSetupTable), "T-NEW");
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record["END_FREQ"], "20000");
    EXPECT_FALSE(dbf_record(st.get(kSetupTable), "SPEAKER-DEMO").empty());
    const std::string curves = st.get("drives/c/V7/REF/V7CURVE.DBF");
    EXPECT_NE(curves.find("uaT-NEW"), std::string::npos);
    EXPECT_NE(curves.find("ldT-NEW"), std::string::npos);
    EXPECT_NE(st.get("drives/c/V7/REF/V7F_AVE.DBF").find("T-NEW"), std::string::npos);
    EXPECT_NE(st.get("LOG/V7_LOG.TXT").find("Type: T-NEW       \r\nChanges made by:"),
              std::string::npos);

    // The next start's Run lists it (after SPEAKER-DEMO) and runs it.
    const std::string run = main_window() + R"(
key Alt+M
key R
wait "Available Setup's"
key End
key Enter
wait "Run Mode"
key E
)" + exit_program();
    r = prog.run(run);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG").substr(0, 14), "T-NEW       \r\n");
}

}  // namespace
