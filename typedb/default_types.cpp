#include "typedb/default_types.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/sys/text_lines.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// The names of the file's text, one a line, and what was found damaged.
std::vector<std::string> parse_names(std::string_view text,
                                     char (&names)[SYSTEM_COUNT][NAME_SIZE]) {
    for (auto& name : names) name[0] = '\0';
    // The writer leaves a line end for every system, so no file is empty.
    if (text.empty()) return {"the file is empty"};
    std::vector<std::string> problems;
    // One name a line, so a name with a blank inside stays whole and an empty
    // line does not move the next system's name up.
    const std::vector<std::string_view> lines = sys::text_lines(text);
    for (int s = 0; s < SYSTEM_COUNT && s < static_cast<int>(lines.size()); ++s) {
        std::string_view line = lines[s];
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        const bool text_only = std::none_of(line.begin(), line.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t') || u == 0x7F;
        });
        if (!text_only) {
            problems.push_back("line " + std::to_string(s + 1) +
                               " holds bytes that are no text (it is not read)");
            continue;
        }
        copy_text(names[s], NAME_SIZE, line.substr(0, TYPE_NAME_LEN));
    }
    return problems;
}

}  // namespace

std::string format_default_types(const std::function<bool(std::string_view name)>& stored) {
    std::string text;
    for (int s = 0; s < SYSTEM_COUNT; ++s) {
        // A system no mode loaded a type into (a type choice cancelled), or
        // whose type is stored nowhere, keeps the default it had instead of
        // losing it.
        const char* held = g_typedb.loaded.type_name[s];
        std::string name =
            held[0] != '\0' && (!stored || stored(held)) ? held : g_typedb.default_type_name[s];
        if (!name.empty()) name.resize(std::max<std::size_t>(name.size(), TYPE_NAME_LEN), ' ');
        text += name + '\n';
    }
    return text;
}

bool same_default_types(std::string_view file, std::string_view text) {
    char in_file[SYSTEM_COUNT][NAME_SIZE], written[SYSTEM_COUNT][NAME_SIZE];
    if (!parse_names(file, in_file).empty()) return false;
    parse_names(text, written);
    for (int s = 0; s < SYSTEM_COUNT; ++s)
        if (std::strcmp(in_file[s], written[s]) != 0) return false;
    return true;
}

std::vector<std::string> parse_default_types(std::string_view text) {
    return parse_names(text, g_typedb.default_type_name);
}
