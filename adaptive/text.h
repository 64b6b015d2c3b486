#pragma once
// The adaptive section of the type text: a companion file beside the export
// (its name the export's with the last two characters "ai") holding, type
// after type, the adaptive switch, the flags and counts of each kind and
// its two average curves.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LoadedType;

// The companion path of a type text file: its last two characters replaced
// by "a" and "i" ("V7export.txt" gives "V7export.tai").
std::string ai_text_path(std::string_view text_path);

// Appends the section of the type of system 0 as held in memory to the text
// of a companion file; with `first` 1 the text begins with the file's header
// line. Delimiter option 1: ';', else ','. Line-length option 1: curve rows
// break after their 126th value.
void export_ai_text(const LoadedType& loaded, int first, std::string& out, int delimiter_option,
                    int line_length_option);
// The adaptive data of a stored type loaded into system 0 for its export:
// averages of kinds without stored curves are 0, not another type's.
void load_ai_for_export(LoadedType& loaded, const char* type_name);

// What reading the section of a type found.
struct AiTextRead {
    // The file holds a section of the type; the caller writes the adaptive
    // records only then.
    bool found = false;
    // The line that refuses the section, its value as written and why;
    // empty when none does.
    std::string refusal;
    // Change-log lines: each row whose values the format's rule stored
    // otherwise than written.
    std::vector<std::string> notes;
};

// A companion file read once, with where the section of each type stands,
// so that an import of many types reads and searches it once, not once for
// every type.
class AiTextFile {
  public:
    // A file that is missing or cannot be read holds no section.
    explicit AiTextFile(const std::string& path);
    // The sections of a companion text held in memory.
    static AiTextFile of_text(std::string text);

    // A type's section runs from the line after the first "Type:" line that
    // names it (a line whose label holds "type") to the next such line.
    struct Section {
        std::size_t begin = 0;
        std::size_t end = 0;
        int first_line = 0;  // the line `begin` starts, counted from 1
    };
    // The section of a type (12 characters, blank padded); nullptr when the
    // file holds none.
    const Section* section(const std::string& type_name) const;
    std::string_view text() const { return text_; }

  private:
    AiTextFile() = default;
    void find_sections();

    std::string text_;
    std::unordered_map<std::string, Section> sections_;
};

// Reads the section of the type of system 0 (loaded.type_name) from the file into
// system 0: values it does not find stay as they were. Does nothing unless
// `imported` is 1. A count the program does not keep (outside
// 0..AI_COUNT_MAX) refuses the section, and system 0 is left as it was;
// curve values outside 0..4096 are stored at the nearer end, with a note.
AiTextRead import_ai_text(LoadedType& loaded, const AiTextFile& file, int imported);
// The same from the file at `path`, read for this one type.
AiTextRead import_ai_text(LoadedType& loaded, const std::string& path, int imported);

// Copies `count` values of a curve row into system 0 from point `first`:
// code 0..8 the reference average of that kind, 10..18 the running one.
void store_ai_curve_values(LoadedType& loaded, const std::int32_t* values, int count, int first,
                           int code);
