// The program's file dialogs on the real program follow the folder rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

// A network or host path typed into the export's save dialog is refused with
// the rule's reason, never read as a folder of drive C: of that name, though
// one is there; nothing is exported.
TEST(FileDialogProgram, APathWithoutADriveIsNoFolderOfDriveC) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::filesystem::create_directories(st.dir / "drives/c/srv/s");
    ProgramResult r = prog.run(steps::start(60) + steps::into_utility() +
                               R"(click ids::utility_select::kExportReference
wait "Type list - Export"
click ids::util_export_list::kAll
wait "Save Exported Data to File"
key Ctrl+A
type "\\\\srv\\s\\V7export.txt"
key Enter
wait-text "\\\\srv\\s\\V7export.txt"
wait-text "The path is a network folder, not one on a drive."
key Enter
wait "Save Exported Data to File"
key Ctrl+A
type "/srv/s/V7export.txt"
key Enter
wait-text "The path names no drive."
key Enter
wait "Save Exported Data to File"
key Escape
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(std::filesystem::is_empty(st.dir / "drives/c/srv/s"));
    for (const auto& e : std::filesystem::recursive_directory_iterator(st.dir.path()))
        EXPECT_NE(e.path().filename(), "V7export.txt") << e.path();
}

}  // namespace
