#include "settings/key_repairs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "settings/config_text.h"

namespace settings {
namespace {

// The writer pads some numbers ("%4d", " 128") and options ("ON ").
std::string_view without_blanks_around(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string key_name(int key) {
    char name[8];
    std::snprintf(name, sizeof name, "p%02d", key);
    return name;
}

// A text as a line shows it: "" for none.
std::string shown(std::string_view text) {
    return text.empty() ? "\"\"" : std::string(text);
}

// "000 on line 1, 5 on line 2 and 700 on line 3".
std::string values_on_lines(const std::vector<const GivenKeys::Given*>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += i + 1 == values.size() ? " and " : ", ";
        out += shown(values[i]->text()) + " on line " + std::to_string(values[i]->line);
    }
    return out;
}

// "Z950-SW.CFG: p63 99999999999 is read as 14.00".
std::string repair_line(std::string_view file, int key, std::string_view read,
                        std::string_view taken) {
    return std::string(file) + ": " + key_name(key) + " " + shown(read) + " is read as " +
           shown(without_blanks_around(taken));
}

// Whether the writer's text says what the file said: the same characters
// but for case and the blanks around them.
bool same_value(std::string_view read, std::string_view written) {
    read = without_blanks_around(read);
    written = without_blanks_around(written);
    return std::equal(read.begin(), read.end(), written.begin(), written.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::string GivenKeys::Given::text() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == 0 && words[i] == "=") continue;
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

void GivenKeys::add(std::string_view word, int line) {
    if (is_key_word(word))
        given_.push_back({(word[1] - '0') * 10 + (word[2] - '0'), line, {}, false});
    else if (!given_.empty())
        given_.back().words.emplace_back(word);
}

void GivenKeys::named_in_box(int key) {
    for (auto g = given_.rbegin(); g != given_.rend(); ++g)
        if (g->key == key) {
            g->named = true;
            return;
        }
}

std::vector<std::string> repair_lines(std::string_view file, const GivenKeys& given,
                                      const WriteBack& write_back) {
    std::vector<std::string> lines;
    std::vector<int> seen;
    for (const GivenKeys::Given& first : given.all()) {
        if (std::find(seen.begin(), seen.end(), first.key) != seen.end()) continue;
        seen.push_back(first.key);
        const std::optional<std::string> taken = write_back.taken(first.key);
        if (!taken) continue;
        std::vector<const GivenKeys::Given*> values;
        for (const GivenKeys::Given& g : given.all())
            if (g.key == first.key && !g.named) values.push_back(&g);
        if (values.empty()) continue;
        const std::string one = write_back.as_written(first.key, values[0]->text());
        const bool alike = std::all_of(values.begin(), values.end(), [&](const auto* g) {
            return same_value(write_back.as_written(first.key, g->text()), one);
        });
        if (!alike)
            lines.push_back(std::string(file) + ": " + key_name(first.key) + " " +
                            values_on_lines(values) + " are read as " +
                            shown(without_blanks_around(*taken)));
        else if (!same_value(one, *taken))
            lines.push_back(repair_line(file, first.key, values[0]->text(), *taken));
    }
    return lines;
}

}  // namespace settings
