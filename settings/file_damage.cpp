/*
 * Judges whether the bytes of a key file can be read whole, and keeps a copy of a damaged one.
 * check_key_file gathers every problem it finds into one FileDamage, except that an empty file
 * ends the check at once. Its last_line counts lines as WordReader does, so it can serve as the
 * limit for stop_after_line, with -1 for no limit.
 */
#include "settings/file_damage.h"

#include <algorithm>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/number_text.h"
#include "platform/sys/text_lines.h"
#include "settings/config_text.h"

namespace settings {
namespace {

std::string_view last_line_of(std::string_view bytes) {
    const std::size_t end = bytes.find_last_of("\r\n");
    return end == std::string_view::npos ? bytes : bytes.substr(end + 1);
}

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && is_blank_char(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !is_blank_char(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A last line without its line end that says what it says whole (a file
// saved by an editor that leaves the last line end out): "key = value", or
// a key without "=", which the reader names and skips with or without the
// line end.
bool is_whole_last_line(std::string_view line) {
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty() || !is_key_word(words[0])) return false;
    // Three words with "=" leading the second are whole, as in "p12 = 5". "p12 =" has lost its
    // value and falls through to the test below, which rejects it for its "="; a bare "p12" passes
    // there.
    if (words.size() >= 3 && words[1][0] == '=') return true;
    return std::none_of(words.begin(), words.end(),
                        [](std::string_view w) { return w.find('=') != std::string_view::npos; });
}

}  // namespace

std::string FileDamage::lines() const {
    std::string out;
    for (const std::string& p : problems) out += "  " + p + "\n";
    return out;
}

FileDamage check_key_file(std::string_view bytes) {
    bytes = sys::without_byte_order_mark(bytes);
    FileDamage damage;
    if (std::all_of(bytes.begin(), bytes.end(), is_blank_char)) {
        damage.problems.push_back("the file is empty");
        damage.has_key = false;
        return damage;
    }
    const bool text = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        // Through unsigned char, bytes above 0x7F are large instead of negative, so accented
        // letters and UTF-8 pass as text.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && !is_blank_char(c)) || u == 0x7F;
    });
    if (!text) damage.problems.push_back("the file holds bytes that are no text");
    bool key = false;
    // A key counts only at the start or after a blank, so "xp12" is none. Writing i + 2 on the
    // left avoids an unsigned underflow in files shorter than two bytes.
    for (std::size_t i = 0; i + 2 < bytes.size() && !key; ++i)
        key = (i == 0 || is_blank_char(bytes[i - 1])) && is_key_word(bytes.substr(i, 3));
    damage.has_key = key;
    if (!key) damage.problems.push_back("the file holds no key");
    // There is a character to find, since a file of blanks alone has returned above. Any line end
    // after it closes the last line with text, even when loose blanks follow.
    const std::size_t last = bytes.find_last_not_of(" \t\r\n\v\f");
    if (bytes.find_first_of("\r\n", last) == std::string_view::npos &&
        !is_whole_last_line(last_line_of(bytes))) {
        damage.last_line = sys::count_line_ends(bytes);
        damage.problems.push_back("line " + std::to_string(damage.last_line + 1) +
                                  " is cut off (it is not read)");
    }
    return damage;
}

// The station's one reading of a number, on a value that holds nothing else.
bool is_number_text(std::string_view text) {
    const sys::NumberText n = sys::read_number(text, sys::NumberForm::decimal);
    return n.is_number() && n.text.size() == text.size();
}

bool is_whole_number_text(std::string_view text) {
    const sys::NumberText n = sys::read_number(text, sys::NumberForm::whole);
    return n.is_number() && n.text.size() == text.size();
}

std::string keep_damaged_copy(std::string_view home, std::string_view name) {
    const std::string copy = std::string(name) + ".bad";
    const auto bytes = sys::read_all(home_file(home, name));
    // "wb" keeps the bytes as they were read. If the write fails, an older copy stays in place and
    // the caller gets an empty name.
    if (!bytes || replace_file_in_home(home, copy, *bytes, "wb") != ReplaceResult::Done) return {};
    return copy;
}

std::string kept_note(std::string_view name, const std::string& copy) {
    if (copy.empty()) return "A copy of " + std::string(name) + " could not be kept.";
    return "The damaged file is kept as " + copy + ".";
}

}  // namespace settings
