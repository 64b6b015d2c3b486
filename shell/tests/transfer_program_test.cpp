// The type text through the real program: Utility Select exports every type
// to V7export.txt with its companion, and imports a type from a text file
// into the reference tables with an entry in the change log; a type deleted
// and imported again judges a unit as before; the save dialog makes a new
// folder only under a name the station can hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "program_run.h"
#include "run_units.h"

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

// The program exports every type to V7export.txt, waits while the test
// writes V7IMPORT.TXT (and its companion) beside it, and imports that file,
// with the steps `during_import` while it imports. Started, the export's
// path below the station (empty when none came).
std::string export_then_import(ProgramRun& prog, const std::string& during_import = {}) {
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
)" + during_import + R"(wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    if (!prog.start(script) ||
        !prog.wait_until([&] { return std::filesystem::exists(prog.signal_path("exported")); },
                         60000))
        return {};
    return find_below(prog.station.home, "V7export.txt");
}

// The file to import beside the export.
std::string import_beside(const std::string& exported) {
    const std::string folder = std::filesystem::path(exported).parent_path().string();
    return (folder.empty() ? "" : folder + "/") + "V7IMPORT.TXT";
}

TEST(TransferProgram, AllTypesGoOutAndAnEditedTypeComesBackIn) {
    ProgramRun prog;
    const std::string exported = export_then_import(prog);
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(prog.station.exists(exported.substr(0, exported.size() - 3) + "tai"));
    const std::string text = prog.station.get(exported);
    EXPECT_EQ(text.rfind("\"Export Utility ver. 3.9\"\r\n\r\n\"Type:\",", 0), 0u);
    const std::string import = import_beside(exported);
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

// A type the import refuses is named in its box as the user knows it, not
// as the tables pad it, and nothing of it is stored.
TEST(TransferProgram, ARefusedImportNamesTheTypeAsTheUserKnowsIt) {
    ProgramRun prog;
    const std::string exported =
        export_then_import(prog, R"(wait-text "Type IMPORTED was not imported from "
key Enter
)");
    ASSERT_FALSE(exported.empty());
    std::string block = first_block_as(prog.station.get(exported), "IMPORTED    ");
    const std::string from = "\"Auto Data Path:\",\"";
    const std::size_t at = block.find(from);
    ASSERT_NE(at, std::string::npos);
    block.insert(at + from.size(), "..\\..\\");
    prog.station.put(import_beside(exported), "\"Export Utility ver. 3.9\"\r\n\r\n" + block);
    prog.signal("edited");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(prog.station.get("drives/c/V7/REF/V7SETUP.DBF").find("IMPORTED"), std::string::npos);
}

// The folders of that name below the station folder, relative to it.
std::vector<std::string> folders_below(const std::filesystem::path& dir, const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_directory(ec) && it->path().filename() == name)
            out.push_back(std::filesystem::relative(it->path(), dir).string());
    return out;
}

// A new folder in the save dialog, named by the keys: a name the station's
// files cannot hold is refused with a box and leaves no folder behind; a
// name it can hold is the folder's.
TEST(TransferProgram, ANewFolderIsMadeOnlyUnderANameTheStationCanHold) {
    ProgramRun prog;
    const std::string script = steps::start(60) + steps::into_utility() +
                               R"(click ids::utility_select::kExportReference
wait "Type list - Export"
click ids::util_export_list::kAll
wait "Save Exported Data to File"
key Ctrl+Shift+N
type "Łódź"
key Enter
wait-text "The station's file names cannot hold the character"
key Enter
wait "Save Exported Data to File"
key Ctrl+Shift+N
type "RESULTS"
key Enter
idle
key Escape
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ASSERT_TRUE(prog.start(script));
    ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(folders_below(prog.station.home, "New Folder"), std::vector<std::string>{});
    EXPECT_EQ(folders_below(prog.station.home, "RESULTS").size(), 1u);
}

// The live record of `key` in a table's bytes, as stored; empty when none.
std::string dbf_record(const std::string& bytes, const std::string& key) {
    if (bytes.size() < 32) return {};
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16;
    const std::size_t header = u16(8), length = u16(10);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t start = header + r * length;
        if (start + length <= bytes.size() && bytes[start] != '*' &&
            bytes.compare(start + 1, key.size(), key) == 0)
            return bytes.substr(start + 1, length - 1);
    }
    return {};
}

std::string with_line_ends(std::string text, const std::string& end) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + end.size()))
        text.replace(at, 2, end);
    return text;
}

// A type text and its adaptive companion saved by an editor that ends lines
// with CR alone: the import takes the type whole, its adaptive section too.
TEST(TransferProgram, ATextWhoseLinesEndInCarriageReturnsComesBackWhole) {
    ProgramRun prog;
    const std::string exported = export_then_import(prog);
    ASSERT_FALSE(exported.empty());
    const std::string import = import_beside(exported);
    const std::string name = "CR-ONLY     ";
    prog.station.put(import, with_line_ends("\"Export Utility ver. 3.9\"\r\n\r\n" +
                                                first_block_as(prog.station.get(exported), name),
                                            "\r"));
    // The adaptive limits switched on, the limits of the first kind following
    // the running average, and a count of that kind.
    std::string ai = prog.station.get(exported.substr(0, exported.size() - 3) + "tai");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"SPEAKER-DEMO", name},
                                   {"\"Ai mode:\",\"OFF\"", "\"Ai mode:\",\"ON \""},
                                   {"\"ChA Run active:\",\"OFF\"", "\"ChA Run active:\",\"ON \""},
                                   {"\"ChA Util test:\",\"0\"", "\"ChA Util test:\",\"77\""}}) {
        const std::size_t at = ai.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ai.replace(at, from.size(), to);
    }
    prog.station.put(import.substr(0, import.size() - 3) + "TAI", with_line_ends(ai, "\r"));
    prog.signal("edited");
    ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string setup = dbf_record(prog.station.get("drives/c/V7/REF/V7SETUP.DBF"), name);
    ASSERT_FALSE(setup.empty());
    EXPECT_EQ(
        setup.substr(12),
        dbf_record(prog.station.get("drives/c/V7/REF/V7SETUP.DBF"), "SPEAKER-DEMO").substr(12));
    const std::string ai_setup = dbf_record(prog.station.get("drives/c/V7/REF/AI_SETUP.DBF"), name);
    ASSERT_FALSE(ai_setup.empty());
    EXPECT_EQ(ai_setup.substr(12, 9), "1      77");       // AI_ON, then AI_NX0
    EXPECT_EQ(ai_setup.substr(12 + 1 + 8 + 8, 2), "01");  // AI_C0X, AI_C0R
}

constexpr int kUnits = 4;

TEST(TransferProgram, ATypeDeletedAndImportedAgainJudgesUnitsAsBefore) {
    // The same units of the simulated production, judged by the shipped type
    // and by the type after its way through the text.
    ProgramRun before;
    const std::vector<std::string> shipped =
        run_units::judged(before, steps::start(60) + steps::into_run() + R"(key E
wait " Z950  sn 210001"
)" + run_units::units_in_run(before, kUnits),
                          kUnits);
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
)" + run_units::units_in_run(prog, kUnits);
    EXPECT_EQ(run_units::judged(prog, script, kUnits), shipped);
    const std::string log = prog.station.get(find_below(prog.station.home, "V7_LOG.TXT"));
    EXPECT_NE(log.find("Current Type Deleted"), std::string::npos);
    EXPECT_NE(log.find("Current Type imported from the V7EXPORT.TXT file"), std::string::npos);
    EXPECT_NE(prog.station.get("drives/c/V7/REF/V7SETUP.DBF").find("SPEAKER-DEMO"),
              std::string::npos);
}

}  // namespace
