#pragma once
// What a reader of a settings file took otherwise than the file says (a
// number brought into its range, an option the reader does not know): each
// such value is named in the change log, once a run, so that no file is
// written back with a value no line names.

#include <string>
#include <string_view>
#include <vector>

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

// The lines go to the change log when the start-up has mended it (until
// then they wait); a line already written in this run is not written again.
void note_repairs(std::string_view home, const std::vector<std::string>& lines);
// The change log may be written: the waiting lines go in, one entry.
// Called by the start-up after its mending and by every writer of a
// settings file before it replaces the file.
void write_repair_notes(std::string_view home);

}  // namespace settings
