// The type text through the real program: Utility Select exports every type
// to V7export.txt with its companion, and imports a type from a text file
// into the reference tables with an entry in the change log.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

// The first file of that name below the station folder, relative to it.
std::string find_below(const std::filesystem::path& dir, const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() == name)
            return std::filesystem::relative(e.path(), dir).string();
    return {};
}

// The first type block of an export, under another name.
std::string first_block_as(const std::string& text, const std::string& name12) {
    const std::size_t first = text.find("\"Type:\"");
    const std::size_t next = text.find("\"Type:\"", first + 1);
    std::string block =
        text.substr(first, next == std::string::npos ? std::string::npos : next - first);
    const std::size_t value = block.find('"', 8) + 1;
    block.replace(value, 12, name12);
    return block;
}

TEST(TransferProgram, AllTypesGoOutAndAnEditedTypeComesBackIn) {
    ProgramRun prog;
    const std::string script = R"(wait " Z950  sn 210001"
timeout 60
menu 32973
wait "Divuva Devaruv"
key Enter
wait "CREATE V7STAT DATABASE FILE"
click 6
wait "CREATE DATABASE FILE"
click 6
wait "Utility Select"
click 2048
wait "Type list - Export"
click 1333
wait "Save Exported Data to File"
key Enter
wait "Convert Data - Text string Format"
click 1310
wait "Utility Select"
wait-file ")" + prog.signal_path("edited") +
                               R"("
idle
click 2049
wait "Open File to Import"
key Ctrl+A
type "V7IMPORT.TXT"
key Enter
wait "Utility Select"
click 2051
wait " Z950  sn 210001"
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";
    ASSERT_TRUE(prog.start(script));
    std::string exported;
    ASSERT_TRUE(prog.wait_until(
        [&] {
            exported = find_below(prog.station.home, "V7export.txt");
            return !exported.empty() &&
                   prog.station.exists(exported.substr(0, exported.size() - 3) + "tai");
        },
        60000));
    prog.wait_until([] { return false; }, 2000);
    const std::string text = prog.station.get(exported);
    EXPECT_EQ(text.rfind("\"Export Utility ver. 3.9\"\r\n\r\n\"Type:\",", 0), 0u);
    const std::string folder = std::filesystem::path(exported).parent_path().string();
    const std::string import = (folder.empty() ? "" : folder + "/") + "V7IMPORT.TXT";
    prog.station.put(import,
                     "\"Export Utility ver. 3.9\"\r\n\r\n" + first_block_as(text, "IMPORTED    "));
    prog.signal("edited");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_NE(prog.station.get("drives/c/V7/REF/V7SETUP.DBF").find("IMPORTED    "),
              std::string::npos);
    EXPECT_NE(prog.station.get("drives/c/V7/REF/V7CURVE.DBF").find("uaIMPORTED    "),
              std::string::npos);
    const std::string log = prog.station.get(find_below(prog.station.home, "V7_LOG.TXT"));
    EXPECT_NE(log.find("Current Type imported from the V7EXPORT.TXT file"), std::string::npos);
}

}  // namespace
