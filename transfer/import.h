#pragma once
// The type import: every type block of a type text file into the reference
// tables, with the Ai section of each type from the companion file.

#include <functional>
#include <string>
#include <vector>

struct LoadedType;

struct ImportProgress {
    // The progress text of a type being imported, and its end.
    std::function<void(const std::string&)> show;
    std::function<void()> close;
};

// Imports the file at `path`. Each line is taken by its whole label. An
// existing type is overwritten only after its question, the defaults
// question (once per file) and the Setup code (once per file); a new type
// starts from the defaults. A type whose values cannot be stored (no sweep,
// a negative output level, a number out of range, a path outside the drive
// folders, a bad name) is refused with a message naming its line, and so are
// a block without its sweep lines and a file cut inside a line; a block that
// lacks other lines is written only after a question naming them. Nothing of
// a refused type is written. Returns the names of the types written.
std::vector<std::string> import_type_text_file(LoadedType& loaded, const std::string& path,
                                               const ImportProgress& progress = {});
