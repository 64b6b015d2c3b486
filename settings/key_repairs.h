#pragma once
// The lines that name what a reader of a key file (the configuration and
// calibration files) took otherwise than the file says: a number brought
// into its range, an option the reader does not know. They go to the
// once-a-run queue of app/read_repairs.h, so that no file is written back
// with a value no line names.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// What a key file gives each key, collected word by word as its reader reads
// the file: the words after a key word up to the next key word, the "=" and
// any word the reader does not take included.
class GivenKeys {
  public:
    struct Given {
        int key = 0;
        int line = 0;  // of the key word
        std::vector<std::string> words;
        bool named = false;  // a box names this value: no line does
        // The value as the file holds it: the words, without the "=" before them.
        std::string text() const;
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
    // write.
    std::function<std::optional<std::string>(int key)> taken;
};

// A line for every key whose values, as the file gives them, the writer does
// not put back: "Z950-SW.CFG: p63 123 is read as 14.00", and for a key given
// more than once with other values "Z950-HW.CFG: p26 000 on line 1 and 700
// on line 2 are read as 700". Keys in the order the file first gives them.
std::vector<std::string> repair_lines(std::string_view file, const GivenKeys& given,
                                      const WriteBack& write_back);

}  // namespace settings
