// The type text through the real program: Utility Select exports every type
// to V7export.txt with its companion, and imports a type from a text file
// into the reference tables with an entry in the change log; a type deleted
// and imported again judges a unit as before.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "program_run.h"

namespace {

// The first file of that name below the station folder, relative to it. The
// program makes and removes its work files meanwhile: a listing cut short by
// one finds nothing this time.
std::string find_below(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name)
            return std::filesystem::relative(it->path(), dir).string();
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
    const std::string script = steps::start(60) + steps::into_utility() +
                               R"(click ids::utility_select::kExportReference
wait "Type list - Export"
click ids::util_export_list::kAll
wait "Save Exported Data to File"
key Enter
wait "Convert Data - Text string Format"
click ids::line_delim::kAccept
wait "Utility Select"
touch ")" + prog.signal_path("exported") +
                               R"("
wait-file ")" + prog.signal_path("edited") +
                               R"("
idle
click ids::utility_select::kImportReference
wait "Open File to Import"
key Ctrl+A
type "V7IMPORT.TXT"
key Enter
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ASSERT_TRUE(prog.start(script));
    ASSERT_TRUE(prog.wait_until(
        [&] { return std::filesystem::exists(prog.signal_path("exported")); }, 60000));
    const std::string exported = find_below(prog.station.home, "V7export.txt");
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(prog.station.exists(exported.substr(0, exported.size() - 3) + "tai"));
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

// The verdicts of each unit in V7M_STAT.DAT, one character a test ('1'
// failed). The result block follows version, length, type, stamp, three
// words, the serial block and its length word.
std::vector<std::string> verdicts(const std::string& bytes) {
    constexpr std::size_t kResult = 2 + 2 + 12 + 12 + 6 + 17 + 2;
    static const int kVerdictBytes[] = {11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
                                        21,  22,  92,  93,  94,  95,  96,  97,  98,  99,
                                        100, 131, 132, 133, 147, 148, 155, 156, 177, 178};
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                                   static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (length < kResult + 179 || at + length > bytes.size()) break;
        std::string unit;
        for (int v : kVerdictBytes) unit += bytes[at + kResult + v];
        out.push_back(unit);
        at += length;
    }
    return out;
}

constexpr int kUnits = 4;

// Units tested in Run one after the other, from the main window to the way
// out; the station's stored type chosen.
std::string units_in_run(const ProgramRun& prog) {
    std::string script = R"(key Alt+M
key R
wait "Available Setup's"
key Enter
wait "Run Mode"
)";
    for (int n = 1; n <= kUnits; ++n)
        script +=
            "key 1\nwait-file \"" + prog.signal_path("unit" + std::to_string(n)) + "\"\nidle\n";
    return script + R"(key E
)" + steps::exit_program();
}

// Runs the script on the simulated production, flat out, letting it go on
// after each unit's record; the units' verdicts.
std::vector<std::string> judged(ProgramRun& prog, const std::string& script) {
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";
    EXPECT_TRUE(prog.start(script));
    bool tested = true;
    for (int n = 1; n <= kUnits && tested; ++n) {
        tested = prog.wait_until(
            [&] { return static_cast<int>(verdicts(st.get(dat)).size()) >= n; }, 60000);
        prog.signal("unit" + std::to_string(n));
    }
    ProgramResult r = prog.finish();
    EXPECT_TRUE(tested) << r.errors;
    EXPECT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    return verdicts(st.get(dat));
}

TEST(TransferProgram, ATypeDeletedAndImportedAgainJudgesUnitsAsBefore) {
    // The same units of the simulated production, judged by the shipped type
    // and by the type after its way through the text.
    ProgramRun before;
    const std::vector<std::string> shipped =
        judged(before, steps::start(60) + steps::into_run() + R"(key E
wait " Z950  sn 210001"
)" + units_in_run(before));
    ASSERT_EQ(shipped.size(), static_cast<std::size_t>(kUnits));

    ProgramRun prog;
    const std::string script =
        steps::start(60) + steps::into_utility() + R"(click ids::utility_select::kExportReference
wait "Type list - Export"
click ids::util_export_list::kAll
wait "Save Exported Data to File"
key Enter
wait "Convert Data - Text string Format"
click ids::line_delim::kAccept
wait "Utility Select"
click ids::utility_select::kCopyReference
wait "Reference Utility - Select "
click ids::util_copy::kDelete
wait "Divuva Devaruv"
key Enter
wait "Type list - Select Type to Delete"
type "SPEAKER-DEMO"
click ids::util_type_list2::kOk
wait "Delete Type"
click ui::IDYES
wait "Reference Utility - Select "
key Escape
wait "Utility Select"
click ids::utility_select::kImportReference
wait "Open File to Import"
key Ctrl+A
type "V7export.txt"
key Enter
wait "Utility Select"
click ids::utility_select::kExit
wait " Z950  sn 210001"
)" + units_in_run(prog);
    EXPECT_EQ(judged(prog, script), shipped);
    const std::string log = prog.station.get(find_below(prog.station.home, "V7_LOG.TXT"));
    EXPECT_NE(log.find("Current Type Deleted"), std::string::npos);
    EXPECT_NE(log.find("Current Type imported from the V7EXPORT.TXT file"), std::string::npos);
    EXPECT_NE(prog.station.get("drives/c/V7/REF/V7SETUP.DBF").find("SPEAKER-DEMO"),
              std::string::npos);
}

}  // namespace
