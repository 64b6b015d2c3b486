#include "typedb/default_types.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/sys/text_lines.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

std::string format_default_types() {
    std::string text;
    // A system no mode loaded a type into (a type choice cancelled) keeps
    // the default it had, instead of losing it.
    for (int s = 0; s < SYSTEM_COUNT; ++s) {
        text += g_typedb.loaded.type_name[s][0] != '\0' ? g_typedb.loaded.type_name[s]
                                                        : g_typedb.default_type_name[s];
        text += '\n';
    }
    return text;
}

std::vector<std::string> parse_default_types(std::string_view text) {
    for (auto& name : g_typedb.default_type_name) name[0] = '\0';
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
        copy_text(g_typedb.default_type_name[s], NAME_SIZE, line.substr(0, TYPE_NAME_LEN));
    }
    return problems;
}
