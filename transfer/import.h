#pragma once
// The type import: every type block of a type text file into the reference
// tables, with the Ai section of each type from the companion file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LoadedType;

struct ImportProgress {
    // The progress text of a type being imported, and its end.
    std::function<void(const std::string&)> show;
    std::function<void()> close;
};

// Imports the file at `path`. Each line is taken by its whole label. An
// existing type is overwritten only after its question, the defaults
// question (once per file) and the Setup code (once per file); the lines its
// block lacks then keep the present type's values (Yes) or take the defaults
// (No). A new type starts from the defaults and, when its block lacks lines,
// is written only after a question naming them. The change log names the
// lines not in the file and where their values came from, and every value a
// rule of the format stored otherwise than written.
//
// A type is refused with a message naming the file, the line and its value
// when a value does not fit its field or lies outside what the program lets
// a user enter, when its lines contradict each other (no sweep can be
// planned, a curve row does not fit the point count), for a path outside
// the drive folders or a bad name; so is a file cut inside a line. Nothing
// of a refused type is written. Returns the names of the types written.
std::vector<std::string> import_type_text_file(LoadedType& loaded, const std::string& path,
                                               const ImportProgress& progress = {});

// What the import makes of the type of system 0 from its text and the
// text of its adaptive section, read as the import of a new type reads
// them. System 0 is left as it was.
struct TextReadBack {
    // Why the import would refuse it: its line and value as written and
    // why, or the field and why; none when the import takes it.
    std::optional<std::string> refusal;
    // Each stored value the import of a type it takes gives back otherwise,
    // in stored units ("V7SETUP LOUD_REF holds -9999, the text gives back
    // 0"); empty when every field and curve point comes back.
    std::vector<std::string> changed;
};
TextReadBack read_back_type_text(LoadedType& loaded, std::string_view text,
                                 std::string_view ai_text);
