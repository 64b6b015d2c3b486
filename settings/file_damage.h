#pragma once
// What a reader of a key file (the configuration and calibration files) found
// that keeps it from reading the file whole: an empty file, bytes that are
// no text, no key at all, a last line cut off, values that are no number.
// A damaged file is copied to NAME.bad beside it before the program writes
// anything over it.

#include <string>
#include <string_view>
#include <vector>

namespace settings {

struct FileDamage {
    std::vector<std::string> problems;  // one line of the message each
    // The last whole line; words after it are not read (-1: read all).
    int last_line = -1;
    bool has_key = true;  // false: no word of the file is a key

    bool any() const { return !problems.empty(); }
    // The problems, each on a line of its own after a blank.
    std::string lines() const;
};

// The shape of the file's bytes: empty, not text, no key word, a last line
// cut off: without its line end and neither a whole "key = value" nor a key
// without "=", which is named and skipped as it is with its line end (then
// `last_line` is the line before it).
FileDamage check_key_file(std::string_view bytes);

// A value that is wholly a decimal number (sign, digits, point, fraction).
bool is_number_text(std::string_view text);
// A value that is wholly a whole number (sign, digits).
bool is_whole_number_text(std::string_view text);

// Copies home\name to home\name.bad (replacing an older copy); the copy's
// name, or an empty text when it could not be made.
std::string keep_damaged_copy(std::string_view home, std::string_view name);
// The message line that says where the damaged file was kept.
std::string kept_note(std::string_view name, const std::string& copy);

}  // namespace settings
