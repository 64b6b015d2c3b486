#pragma once
// The lines that name what a reader of a key file (the configuration and
// calibration files) took otherwise than the file says: a number brought
// into its range, an option the reader does not know, a key it does not use.
// They go to the once-a-run queue of app/read_repairs.h, so that no file is
// written back with a value no line names.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/read_repairs.h"

namespace settings {

// What a key file gives each key, collected word by word as its reader reads
// the file: the words after a key word up to the next key word, the "=" and
// any word the reader does not take included.
class GivenKeys {
  public:
    struct Given {
        int key = 0;
        int line = 0;  // of the key word
        // What follows the key's three characters in its word ("=700" of
        // "p26=700"); the reader takes no "=" or value from it.
        std::string rest;
        std::vector<std::string> words;
        std::vector<int> word_lines;  // the line of each word
        bool named = false;           // a box names this value: no line does
        // The value as the reader takes it: the words, without the "="
        // before them.
        std::string text() const;
        // The value the file means to give: that of "p26=700" is 700.
        std::string meant() const;
        // The key and its words as the file holds them ("p26=700",
        // "p05 = 7"), the letter of the key in lower case.
        std::string as_in_file() const;
    };
    // Every word the reader reads, in order, with its line.
    void add(std::string_view word, int line);
    // A box has named the value the file gave `key` last.
    void named_in_box(int key);
    const std::vector<Given>& all() const { return given_; }
    std::vector<Given>& all() { return given_; }

  private:
    std::vector<Given> given_;
};

// How a reader's writer puts the values back.
struct WriteBack {
    // The writer's text for a value the reader takes as the file holds it (a
    // number in the writer's format); any other text as it stands.
    std::function<std::string(int key, const std::string& text)> as_written;
    // The writer's text of `key` after the read; none for a key it does not
    // write (the reader does not use it either).
    std::function<std::optional<std::string>(int key)> written;
    // What the program takes for `key` where that is not what the writer
    // writes (the curve style of p76, whose field keeps the file's text);
    // none: the written text.
    std::function<std::optional<std::string>(int key)> taken_otherwise;
    // The program writes the file at every end (else only on a user's OK).
    bool written_at_exit = true;
};

// A line for every key whose values, as the file gives them, the writer does
// not put back: "Z950-SW.CFG: p63 123 is read as 14.00", for a key given
// more than once with other values "Z950-HW.CFG: p26 000 on line 1 and 700
// on line 2 are read as 700", for a key the program does not use
// "Z950-SW.CFG: p99 5 is not used and is not written back". Keys in the order
// the file first gives them.
std::vector<changelog::RepairLine> repair_lines(std::string_view file, const GivenKeys& given,
                                                const WriteBack& write_back);

// Where a key file's key has no "=": the file, the line and what the file
// holds there, to follow the missing-"=" message ("\nZ950-HW.CFG, line 48:
// p47 1").
std::string missing_equals_place(std::string_view file, const GivenKeys::Given& given);
// The text of the error box for every key the file gives without an "="
// (neither a word of its own nor against the key, as "p26=700" has it),
// wherever it stands: the reader's missing-"=" message, the place of each,
// and that the reader takes nothing from them; empty when there is none.
// They are marked as named in that box.
std::string without_equals_message(std::string_view missing, std::string_view file,
                                   GivenKeys& given);

}  // namespace settings
