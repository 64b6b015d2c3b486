// The control ids headers against the resource files they name: a dialog's
// namespace sits on that dialog of its own file, every name on a control of
// that dialog with that number, and every addressed control (id not -1) of a
// file with a header has a name; a toolbar's namespace holds one of that file's
// toolbars, and each of them has one. An id changed on one side only fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/ui/resources.h"
#include "resources/testing/ids_headers.h"

namespace {

using ids_testing::IdsHeader;
using ui::DialogTemplate;

// Gives the last path component of the origin, the form in which a header's `rc` names its file:
// ":/z950/a.rc" and plain "a.rc" both come out as "a.rc".
std::string file_of(const DialogTemplate& t) {
    return std::filesystem::path(t.origin).filename().string();
}

using Toolbar = std::array<int, 3>;

// The TOOLBAR lines of a resource file's text (the parsed toolbars do not say
// which file they came from).
std::vector<Toolbar> toolbars_in(const std::string& text) {
    // The whole line must match, so an indented TOOLBAR line or one with text after the third id
    // is passed over. The trailing \s* takes the carriage return that getline leaves on a line of
    // a file read in binary mode.
    static const std::regex line(R"(TOOLBAR (\d+) (\d+) (\d+)\s*)");
    std::vector<Toolbar> out;
    std::istringstream in(text);
    std::smatch m;
    for (std::string s; std::getline(in, s);)
        if (std::regex_match(s, m, line))
            out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
    return out;
}

// A file that cannot be opened gives an empty text, which toolbars_in() turns into no toolbars.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What does not agree between a header and the dialogs and toolbars of its
// resource file.
std::vector<std::string> mismatches(const IdsHeader& h, const std::vector<DialogTemplate>& all,
                                    const std::vector<Toolbar>& toolbars) {
    // The reader's own errors lead the list, so a header line it could not take fails the tests
    // like any disagreement found below.
    std::vector<std::string> out = h.errors;
    const std::string where = h.path.filename().string() + ": ";
    // Both sets grow only when a namespace has matched something in the resource file; the two
    // loops at the end report whatever was never entered here.
    std::set<int> covered;
    std::set<Toolbar> bars_named;
    for (const auto& d : h.dialogs) {
        // A nonzero first toolbar id marks a toolbar namespace. All three ids must match: {930,
        // 931, 933} against {930, 931, 932} is reported as no such toolbar, and the real one then
        // also as having no namespace.
        if (d.toolbar[0] != 0) {
            if (std::find(toolbars.begin(), toolbars.end(), d.toolbar) == toolbars.end())
                out.push_back(where + d.name + ": no toolbar " + std::to_string(d.toolbar[0]) +
                              " " + std::to_string(d.toolbar[1]) + " " +
                              std::to_string(d.toolbar[2]) + " in " + h.rc);
            else if (!bars_named.insert(d.toolbar).second)
                out.push_back(where + d.name + ": a second namespace for one toolbar");
            continue;
        }
        // `all` can hold the dialogs of several files, so the file name has to agree as well as
        // the id; the same id in another file does not count. Only the first id selects the
        // dialog, which leaves a wrong second or third id to get a message of its own.
        const auto t = std::find_if(all.begin(), all.end(), [&](const DialogTemplate& t) {
            return file_of(t) == h.rc && t.ids[0] == d.dialog[0];
        });
        if (t == all.end()) {
            out.push_back(where + d.name + ": no dialog " + std::to_string(d.dialog[0]) + " in " +
                          h.rc);
            continue;
        }
        // A difference here does not end the checks: the dialog is known by its first id, so its
        // controls are still compared.
        if (t->ids[1] != d.dialog[1] || t->ids[2] != d.dialog[2])
            out.push_back(where + d.name + ": other variant ids than the dialog's");
        if (!covered.insert(d.dialog[0]).second)
            out.push_back(where + d.name + ": a second namespace for one dialog");
        // A repeated name is a fault, but two names for one id are not. With kGo = 10 and kGo = 11
        // both numbers land in `named`, so the repetition is the only report.
        std::set<std::string> names;
        std::set<int> named;
        for (const auto& [name, id] : d.controls) {
            if (!names.insert(name).second) out.push_back(where + d.name + "::" + name + " twice");
            named.insert(id);
            const bool found =
                std::any_of(t->controls.begin(), t->controls.end(),
                            [id = id](const ui::ControlTemplate& c) { return c.id == id; });
            if (!found)
                out.push_back(where + d.name + "::" + name + " = " + std::to_string(id) +
                              ": no such control in \"" + t->caption + "\"");
        }
        // One name covers each control of the dialog that shares its id. Controls numbered -1 are
        // left out, since that number does not tell them apart.
        for (const ui::ControlTemplate& c : t->controls)
            if (c.id != -1 && !named.count(c.id))
                out.push_back(where + d.name + ": control " + std::to_string(c.id) + " \"" +
                              c.text + "\" has no name");
    }
    // The opposite direction, from file to header. A namespace whose first id is wrong shows up
    // twice: once above as no such dialog, and here as the dialog it left without a namespace.
    for (const DialogTemplate& t : all)
        if (file_of(t) == h.rc && !covered.count(t.ids[0]))
            out.push_back(where + "dialog " + std::to_string(t.ids[0]) + " \"" + t.caption +
                          "\" has no namespace");
    for (const Toolbar& t : toolbars)
        if (!bars_named.count(t))
            out.push_back(where + "toolbar " + std::to_string(t[0]) + " has no namespace");
    return out;
}

TEST(ControlIds, EveryHeaderAgreesWithItsResourceFile) {
    // Stops at once if the resource files did not parse cleanly, as the comparisons below rely on
    // the parsed dialogs.
    ASSERT_TRUE(ui::resources().errors().empty());
    const auto headers = ids_testing::read_ids_headers(std::string(Z950_SOURCE_DIR) + "/resources");
    ASSERT_FALSE(headers.empty());
    std::set<std::string> with_header;
    for (const IdsHeader& h : headers) {
        with_header.insert(h.rc);
        EXPECT_FALSE(h.dialogs.empty()) << h.path;
        // Dialogs come from the loaded resources, but toolbars are read again from the file in the
        // source tree, because only its text ties a toolbar to a file.
        const auto bars =
            toolbars_in(read_text(std::string(Z950_SOURCE_DIR) + "/resources/" + h.rc));
        for (const std::string& m : mismatches(h, ui::resources().dialogs(), bars))
            ADD_FAILURE() << m;
    }
    // A file that defines a dialog or a toolbar has a header.
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(Z950_SOURCE_DIR) + "/resources")) {
        const std::string name = e.path().filename().string();
        // Files with a header were compared in full above. The rest may hold other resources, as
        // long as they have neither a dialog nor a toolbar.
        if (!name.ends_with(".rc") || with_header.count(name)) continue;
        const std::string text = read_text(e.path());
        EXPECT_TRUE(toolbars_in(text).empty() &&
                    std::none_of(ui::resources().dialogs().begin(), ui::resources().dialogs().end(),
                                 [&](const DialogTemplate& t) { return file_of(t) == name; }))
            << name << " has dialogs or toolbars but no ids header";
    }
}

// Each way a header can drift from its resource file is caught, on a small
// file pair of its own.
TEST(ControlIds, EachKindOfDriftIsReported) {
    // The text opens right after the parenthesis and its TOOLBAR line stands at the left margin,
    // as toolbars_in() needs. Label has id -1 and so needs no name, while control 11 needs one
    // although its text is empty.
    const std::string rc_text = R"(DIALOG 900 901 902 100 60 "Pair"
  PUSHBUTTON 10 "Go" 5 5 40 14
  LTEXT 11 "" 5 25 40 8
  LTEXT -1 "Label" 5 40 40 8
END
DIALOG 910 911 912 100 60 "Other"
  PUSHBUTTON 20 "Stop" 5 5 40 14
END
TOOLBAR 930 931 932
  BUTTON 33042 "Run 1"
END
)";
    // A separate Resources object keeps these dialogs out of the shared resources() that the other
    // test compares with the headers. The origin "pair.rc" must equal the `rc` read from
    // pair_ids.h, or file_of() would match no dialog.
    ui::Resources rc;
    rc.add_text(rc_text, "pair.rc");
    ASSERT_TRUE(rc.errors().empty());
    const auto bars = toolbars_in(rc_text);
    ASSERT_EQ(bars.size(), 1u);
    const std::string good =
        "namespace ids::pair {\n"
        "inline constexpr int kDialog[3] = {900, 901, 902};\n"
        "inline constexpr int kGo = 10;\n"
        "inline constexpr int kText = 11;\n"
        "}  // namespace ids::pair\n"
        "namespace ids::other {\n"
        "inline constexpr int kDialog[3] = {910, 911, 912};\n"
        "inline constexpr int kStop = 20;\n"
        "}  // namespace ids::other\n"
        "namespace ids::pair_toolbar {\n"
        "inline constexpr int kToolbar[3] = {930, 931, 932};\n"
        "}  // namespace ids::pair_toolbar\n";
    // Changes the first occurrence of `from`, which must be in the good header: otherwise find()
    // gives npos and replace() throws std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        return s.replace(s.find(from), from.size(), to);
    };
    // An edit may cause more reports than the one looked for. kGo = 12 also leaves control 10
    // without a name, and cutting the header at ids::other drops the toolbar namespace behind it
    // too.
    struct Case {
        const char* what;
        std::string header;
        std::string reported;  // a part of the one report
    } cases[] = {
        {"a number changed", replaced("kGo = 10", "kGo = 12"), "kGo = 12: no such control"},
        {"a control of another dialog", replaced("kGo = 10", "kGo = 20"), "kGo = 20: no such"},
        {"a control left unnamed", replaced("inline constexpr int kText = 11;\n", ""),
         "control 11 \"\" has no name"},
        {"a dialog without namespace", good.substr(0, good.find("namespace ids::other")),
         "dialog 910 \"Other\" has no"},
        {"a dialog not in the file", replaced("{910, 911, 912}", "{920, 921, 922}"),
         "no dialog 920 in pair.rc"},
        {"other variant ids", replaced("{900, 901, 902}", "{900, 901, 903}"), "other variant"},
        {"a name twice", replaced("kText = 11", "kGo = 11"), "ids::pair::kGo twice"},
        {"a toolbar without namespace", good.substr(0, good.find("namespace ids::pair_toolbar")),
         "toolbar 930 has no namespace"},
        {"a toolbar not in the file", replaced("{930, 931, 932}", "{930, 931, 933}"),
         "no toolbar 930 931 933 in pair.rc"},
        {"a namespace of both kinds",
         replaced("{930, 931, 932};\n",
                  "{930, 931, 932};\ninline constexpr int kDialog[3] = "
                  "{900, 901, 902};\n"),
         "not one of kDialog and kToolbar"},
        {"a line of another form",
         replaced("inline constexpr int kGo = 10;", "constexpr int kGo = 10;"),
         "pair_ids.h:3: not an ids line"},
    };
    sys::TempDir dir;
    // The file name matters: it appears in the expected reports, and the header read from it has
    // to belong to pair.rc.
    const auto path = dir.path() / "pair_ids.h";
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // header is read. The unchanged header must give no report; otherwise a case below could
        // pass on a fault that its edit did not cause.
        std::ofstream(path) << good;
        const auto none = mismatches(ids_testing::read_ids_header(path), rc.dialogs(), bars);
        EXPECT_TRUE(none.empty()) << none.front();
    }
    for (const Case& c : cases) {
        // Each case overwrites the same file, emptied first so that no tail of a longer header
        // stays behind a shorter one.
        std::ofstream(path, std::ios::trunc) << c.header;
        const auto found = mismatches(ids_testing::read_ids_header(path), rc.dialogs(), bars);
        EXPECT_TRUE(std::any_of(
            found.begin(), found.end(),
            [&](const std::string& m) { return m.find(c.reported) != std::string::npos; }))
            << c.what << ": " << (found.empty() ? "nothing reported" : found.front());
    }
}

}  // namespace
