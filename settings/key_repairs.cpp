/*
 * Compares what a key file says with what its writer would put back, and words a line for each
 * difference. A reader feeds its words to GivenKeys::add, which files them under the key word
 * before them. Values that a box has already reported are marked as named, and repair_lines passes
 * over them. It judges the others through the WriteBack callbacks, so it has to run after the read
 * has set the program's values and after the marking.
 */
#include "settings/key_repairs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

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

// How a line shows one value the file gives: "700", or the whole "p26=700"
// where the key's word holds more than the key.
std::string given_value(const GivenKeys::Given& g) {
    return g.rest.empty() ? shown(g.text()) : g.as_in_file();
}

// "000 on line 1, 5 on line 2 and 700 on line 3".
std::string values_on_lines(const std::vector<const GivenKeys::Given*>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The last separator is " and ", the earlier ones are commas; a single value gets none.
        if (i > 0) out += i + 1 == values.size() ? " and " : ", ";
        out += given_value(*values[i]) + " on line " + std::to_string(values[i]->line);
    }
    return out;
}

// Words the reader took for the key from later lines (a stray "=" on a
// line of its own) are named with their lines: "p87 1 on line 70 and = on
// line 71".
std::string words_by_line(const GivenKeys::Given& g) {
    std::vector<std::pair<int, std::string>> lines;
    for (std::size_t i = 0; i < g.words.size(); ++i) {
        // Only a leading "=" is the separator. A later one is a stray word and stays in the text,
        // as in Given::text.
        if (i == 0 && g.words[i] == "=") continue;
        const int line = i < g.word_lines.size() ? g.word_lines[i] : g.line;
        if (lines.empty() || lines.back().first != line)
            lines.emplace_back(line, g.words[i]);
        else
            lines.back().second += " " + g.words[i];
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : " and ") + lines[i].second + " on line " +
               std::to_string(lines[i].first);
    return out;
}

// "p63 99999999999" or "p26=700": the key with what the file gives it.
std::string key_and_value(const GivenKeys::Given& g) {
    // Also true for a key without words, which is then shown as "" by the last return.
    const bool one_line = std::all_of(g.word_lines.begin(), g.word_lines.end(),
                                      [&](int line) { return line == g.line; });
    if (!one_line && g.rest.empty()) return key_name(g.key) + " " + words_by_line(g);
    return g.rest.empty() ? key_name(g.key) + " " + shown(g.text()) : g.as_in_file();
}

// Whether the writer's text says what the file said: the same characters
// but for case and the blanks around them.
bool same_value(std::string_view read, std::string_view written) {
    read = without_blanks_around(read);
    written = without_blanks_around(written);
    // The form with both end iterators also compares the lengths, so "14" and "14.0" differ. The
    // casts are needed because toupper is undefined for a negative char.
    return std::equal(read.begin(), read.end(), written.begin(), written.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

std::string GivenKeys::Given::text() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Without this "p05 = 7" would give "= 7" instead of "7".
        if (i == 0 && words[i] == "=") continue;
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

std::string GivenKeys::Given::meant() const {
    // A rest without "=" in front gives no value of its own, so the words alone count.
    if (!rest.starts_with('=')) return text();
    std::string out = rest.substr(1);
    // The rest is the first part of the value: "p31=MY" followed by "LABEL" gives "MY LABEL".
    // After a bare "=" no blank is put in front.
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string GivenKeys::Given::as_in_file() const {
    const std::string tail = joined(words);
    return key_name(key) + rest + (tail.empty() ? "" : " " + tail);
}

void GivenKeys::add(std::string_view word, int line) {
    if (is_key_word(word))
        given_.push_back({(word[1] - '0') * 10 + (word[2] - '0'),
                          line,
                          std::string(word.substr(3)),
                          {},
                          {},
                          false});
    else if (!given_.empty()) {
        // Words before the first key word belong to no key and are dropped. The two vectors grow
        // together, so word_lines[i] is the line of words[i].
        given_.back().words.emplace_back(word);
        given_.back().word_lines.push_back(line);
    }
}

void GivenKeys::named_in_box(int key) {
    // Searched from the back: of a key given twice only the later value is marked, and the earlier
    // one can still get a line. A key that was never given changes nothing.
    for (auto g = given_.rbegin(); g != given_.rend(); ++g)
        if (g->key == key) {
            g->named = true;
            return;
        }
}

std::vector<changelog::RepairLine> repair_lines(std::string_view file, const GivenKeys& given,
                                                const WriteBack& write_back) {
    std::vector<changelog::RepairLine> lines;
    std::vector<int> seen;
    for (const GivenKeys::Given& first : given.all()) {
        // The first appearance handles all values of its key, so a repeated key gets one line, at
        // its first place.
        if (std::find(seen.begin(), seen.end(), first.key) != seen.end()) continue;
        seen.push_back(first.key);
        std::vector<const GivenKeys::Given*> values;
        // Named values are left out here, not in the outer loop: a key whose first value is named
        // can still have others to report.
        for (const GivenKeys::Given& g : given.all())
            if (g.key == first.key && !g.named) values.push_back(&g);
        if (values.empty()) continue;
        const std::string subject = std::string(file) + ": " + key_name(first.key);
        const bool one_value = values.size() == 1;
        // The last field is true when the file keeps its text: either the writer puts the same
        // text back, or the program does not write this file at every end.
        auto add = [&](std::string text, bool kept) {
            lines.push_back({std::move(text), subject, kept || !write_back.written_at_exit});
        };
        // written and as_written are called unchecked and must be set, as an empty std::function
        // throws. Only taken_otherwise may be left empty.
        const std::optional<std::string> written = write_back.written(first.key);
        if (!written) {
            // The writer knows no such key: the next write drops it.
            const char* verb = one_value ? " is" : " are";
            add(std::string(file) + ": " +
                    (one_value ? key_and_value(*values[0])
                               : key_name(first.key) + " " + values_on_lines(values)) +
                    verb + " not used and" + verb + " not written back",
                false);
            continue;
        }
        std::optional<std::string> otherwise;
        if (write_back.taken_otherwise) otherwise = write_back.taken_otherwise(first.key);
        // The line reports taken, but written still decides whether the file keeps its text: the
        // two differ where taken_otherwise gives a value.
        const std::string& taken = otherwise ? *otherwise : *written;
        // meant() and not text(), so that "p26=700" is compared as 700. The reader takes nothing
        // from such a word, so a line appears unless the program's value is 700 as well.
        const std::string one = write_back.as_written(first.key, values[0]->meant());
        // Compared in the writer's format: 5 and 05 are alike if as_written turns both into the
        // same text.
        const bool alike = std::all_of(values.begin(), values.end(), [&](const auto* g) {
            return same_value(write_back.as_written(first.key, g->meant()), one);
        });
        // Differing values always get a line, even if one of them is the value taken, because the
        // others are lost at the next write.
        if (!alike)
            add(subject + " " + values_on_lines(values) + " are read as " +
                    shown(without_blanks_around(taken)),
                false);
        else if (!same_value(one, taken))
            add(std::string(file) + ": " + key_and_value(*values[0]) + " is read as " +
                    shown(without_blanks_around(taken)),
                // The writer puts back what the file holds.
                values[0]->rest.empty() && same_value(one, *written));
    }
    return lines;
}

std::string missing_equals_place(std::string_view file, const GivenKeys::Given& given) {
    // The line break comes first so that places can be appended directly to the message and to
    // each other.
    return "\n" + std::string(file) + ", line " + std::to_string(given.line) + ": " +
           given.as_in_file();
}

std::string without_equals_message(std::string_view missing, std::string_view file,
                                   GivenKeys& given) {
    std::string places;
    int count = 0;
    for (GivenKeys::Given& g : given.all()) {
        // An "=" at the start of any word is enough, so "p05 =7" and "p47 1 =" are both passed
        // over here.
        if (g.rest.starts_with('=') ||
            std::any_of(g.words.begin(), g.words.end(),
                        [](const std::string& w) { return w.starts_with('='); }))
            continue;
        places += missing_equals_place(file, g);
        // Keeps repair_lines from reporting the same value again, so this function has to run
        // before it.
        g.named = true;
        ++count;
    }
    if (count == 0) return {};
    return std::string(missing) + places +
           (count == 1 ? "\nThe line is not read and is left out when the file is written again."
                       : "\nThese lines are not read and are left out when the file is written "
                         "again.");
}

}  // namespace settings
