// The Edit mode's limit tools in the real program: a reference unit
// measured and included, then the Curve Editor, Freq. Jitter and the
// Convert, Scale Window and Tolerance windows, and a tolerance pair saved
// into the library.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

using steps::main_window;

TEST(LimitSubmodesProgram, EditToolsOpenWorkAndSaveATolerancePair) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::string sim = st.get("simulator.txt");
    const auto at = sim.find("pacing = realtime");
    ASSERT_NE(at, std::string::npos);
    sim.replace(at, 17, "pacing = fast");
    st.put("simulator.txt", sim);
    const std::string curve_table = "drives/c/V7/REF/V7CURVE.DBF";
    ASSERT_EQ(st.get(curve_table).find("auWIDE"), std::string::npos);

    const std::string script =
        steps::start(90) + steps::into_edit_with_measurement() + R"(menu 33173
menu 33175
wait "Reference Curve Editor"
click ids::curve_list::kLoad
click ids::curve_list::kReplace
wait " Z950 - Edit Mode"
menu 32823
wait " Z950 - Edit - Convert Mode"
key 3
key E
wait " Z950 - Edit Mode"
menu 32824
wait " Z950 - Edit - Scale  Window mode"
key 1
key E
wait " Z950 - Edit Mode"
menu 32825
wait " Z950 - Edit - Tolerance Mode"
menu 32861
wait "Save / List Tolerance Curve"
type "WIDE"
click ui::IDOK
wait " Z950 - Edit - Tolerance Mode"
key E
wait " Z950 - Edit Mode"
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::exit_program();
    ProgramResult r = prog.run(script, 120000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string curves = st.get(curve_table);
    EXPECT_NE(curves.find("auWIDE        "), std::string::npos);
    EXPECT_NE(curves.find("alWIDE        "), std::string::npos);
}

}  // namespace
