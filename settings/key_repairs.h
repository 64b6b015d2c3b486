#pragma once
// The lines that name what a reader of a key file (the configuration and
// calibration files) took otherwise than the file says: a number brought
// into its range, an option the reader does not know. They go to the
// once-a-run queue of app/read_repairs.h, so that no file is written back
// with a value no line names.

#include <string>
#include <string_view>

namespace settings {

// One value of a key: the text as the file holds it and what the writer
// puts back in its place.
struct KeyValue {
    int key = 0;
    std::string read;
    std::string taken;
};

// "Z950-SW.CFG: p63 99999999999 is read as 14.00".
std::string repair_line(std::string_view file, const KeyValue& value);

// Whether the writer's text says what the file said: the same characters
// but for case and the blanks around them. `read` is what the writer would put out
// for the value as read (a number in the writer's format).
bool same_value(std::string_view read, std::string_view written);

}  // namespace settings
