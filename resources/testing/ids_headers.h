#pragma once
// Reads the control ids headers next to the resource files (X_ids.h beside
// X.rc), so tests can hold them against the resources and operator scripts
// can click controls by name. The headers keep one strict form; a line that
// does not fit it is an error, not a line passed over.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ids_testing {

// A dialog's names, or a toolbar's three variant ids (a namespace of its own).
struct DialogIds {
    std::string name;              // "ids::util_list"
    std::array<int, 3> dialog{};   // kDialog
    std::array<int, 3> toolbar{};  // kToolbar
    std::vector<std::pair<std::string, int>> controls;
};

struct IdsHeader {
    std::filesystem::path path;
    std::string rc;  // "utility.rc"
    std::vector<DialogIds> dialogs;
    std::vector<std::string> errors;  // "utility_ids.h:12: ..."
};

inline IdsHeader read_ids_header(const std::filesystem::path& path) {
    static const std::regex open(R"(namespace (ids::[a-z0-9_]+) \{)");
    static const std::regex dialog(
        R"(inline constexpr int kDialog\[3\] = \{(\d+), (\d+), (\d+)\};)");
    static const std::regex toolbar(
        R"(inline constexpr int kToolbar\[3\] = \{(\d+), (\d+), (\d+)\};)");
    static const std::regex control(R"(inline constexpr int (k[A-Za-z0-9]+) = (\d+);)");
    static const std::regex row(R"(inline constexpr int (k[A-Za-z0-9]+)\[\d+\] = \{([0-9, ]+)\};)");
    static const std::regex close(R"(\}  // namespace (ids::[a-z0-9_]+))");
    IdsHeader h;
    h.path = path;
    std::string stem = path.filename().string();
    h.rc = stem.substr(0, stem.size() - std::string("_ids.h").size()) + ".rc";
    std::ifstream in(path);
    std::string line;
    DialogIds* open_ns = nullptr;
    const auto fail = [&](int n, const std::string& what) {
        h.errors.push_back(path.filename().string() + ":" + std::to_string(n) + ": " + what);
    };
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line.starts_with("//") || line == "#pragma once") continue;
        // A row the formatter wrapped goes on to its semicolon.
        for (std::string more;
             line.starts_with("inline ") && !line.ends_with(";") && std::getline(in, more); ++n)
            line += " " + more.substr(std::min(more.find_first_not_of(' '), more.size()));
        if (std::regex_match(line, m, open)) {
            if (open_ns) fail(n, "namespace inside " + open_ns->name);
            h.dialogs.push_back({m[1], {}, {}, {}});
            open_ns = &h.dialogs.back();
        } else if (open_ns && std::regex_match(line, m, dialog)) {
            open_ns->dialog = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
        } else if (open_ns && std::regex_match(line, m, toolbar)) {
            open_ns->toolbar = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
        } else if (open_ns && std::regex_match(line, m, control)) {
            open_ns->controls.emplace_back(m[1], std::stoi(m[2]));
        } else if (open_ns && std::regex_match(line, m, row)) {
            // A row of like controls: "kGain[1]" names the second.
            std::istringstream row_ids(m[2].str());
            int i = 0;
            for (std::string id; std::getline(row_ids, id, ',');)
                open_ns->controls.emplace_back(m[1].str() + "[" + std::to_string(i++) + "]",
                                               std::stoi(id));
        } else if (open_ns && std::regex_match(line, m, close) && m[1] == open_ns->name) {
            const bool dialog = open_ns->dialog[0] != 0, bar = open_ns->toolbar[0] != 0;
            if (dialog == bar) fail(n, open_ns->name + " names not one of kDialog and kToolbar");
            if (bar && !open_ns->controls.empty())
                fail(n, open_ns->name + " names toolbar controls");
            open_ns = nullptr;
        } else {
            fail(n, "not an ids line: " + line);
        }
    }
    if (open_ns) fail(0, open_ns->name + " is not closed");
    return h;
}

// Every X_ids.h in `folder`.
inline std::vector<IdsHeader> read_ids_headers(const std::filesystem::path& folder) {
    std::vector<IdsHeader> all;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().ends_with("_ids.h"))
            all.push_back(read_ids_header(e.path()));
    return all;
}

// "ids::util_list::kOk" -> 1217, for every control of every header.
inline std::map<std::string, int> qualified_ids(const std::vector<IdsHeader>& headers) {
    std::map<std::string, int> names;
    for (const IdsHeader& h : headers)
        for (const DialogIds& d : h.dialogs)
            for (const auto& [name, id] : d.controls) names[d.name + "::" + name] = id;
    return names;
}

}  // namespace ids_testing
