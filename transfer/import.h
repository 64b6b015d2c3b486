#pragma once
// The type import: every type block of a type text file into the reference
// tables, with the Ai section of each type from the companion file.

#include <functional>
#include <string>
#include <vector>

struct ImportProgress {
    // The progress text of a type being imported, and its end.
    std::function<void(const std::string&)> show;
    std::function<void()> close;
};

// Imports the file at `path`. An existing type is overwritten only after its
// question, the defaults question (once per file) and the Setup code (once
// per file). A type whose values cannot be stored (no sweep, a negative
// output level, a number out of range, a path outside the drive folders, a
// bad name) is refused with a message naming its line, and so is a file cut
// inside a line; nothing of a refused type is written. Returns the names of
// the types written.
std::vector<std::string> import_type_text_file(const std::string& path,
                                               const ImportProgress& progress = {});
