// The setup modes in the real program: from the setup dialog into the
// Reference window, a reference unit measured on the simulated station and
// included, the Edit window opened over it and closed, and back through
// each level to the setup dialog, which stores the type.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

std::string main_window() {
    return "wait \" Z950  sn 210001\"\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The V7SETUP record of a type as its raw bytes (empty when absent).
std::string setup_record(const std::string& dbf, const std::string& type) {
    if (dbf.size() < 32) return {};
    const size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9])
                                                                   << 8;
    const size_t width = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11])
                                                                   << 8;
    for (size_t at = header; width > 0 && at + width <= dbf.size(); at += width)
        if (dbf[at] != '*' && dbf.compare(at + 1, type.size(), type) == 0)
            return dbf.substr(at, width);
    return {};
}

TEST(ModesProgram, ReferenceMeasureIncludeEditAndBackToTheSetupDialog) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    const std::string setup_table = "drives/c/V7/REF/V7SETUP.DBF";
    const std::string before = setup_record(st.get(setup_table), "SPEAKER-DEMO");
    ASSERT_FALSE(before.empty());
    const std::string curve_table = "drives/c/V7/REF/V7CURVE.DBF";
    const std::string curves_before = st.get(curve_table);

    const std::string script = main_window() + R"(
timeout 90
key Alt+M
key S
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Available Setup's"
key Enter
wait "Setup Of Parameters"
click 1116
wait " Z950 - Reference  Mode"
menu 32796
idle
menu 32797
wait "Include Measurement to Limits"
click 1424
wait " Z950 - Reference  Mode"
menu 32800
wait " Z950 - Edit Mode"
key 9
menu 35608
key 8
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
click 1
wait "Save File"
click 1131
)" + main_window() + R"(
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ProgramResult r = prog.run(script, 240000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(setup_record(st.get(setup_table), "SPEAKER-DEMO").empty());
    // The included measurement moved the limits, and the save stored them.
    EXPECT_NE(st.get(curve_table), curves_before);
}

}  // namespace
