#pragma once
// The type values as the type text carries them, judged by the one domain of
// each stored field (typedb/record.h): the lines that carry one field's
// number, and what the program refuses of a type that comes in without a rule
// of a field to judge it by (a sweep that cannot be planned, an output
// compression beyond its scale).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/media_tables.h"
#include "typedb/as_read.h"
#include "typedb/record.h"

struct LoadedType;

struct ValueFault {
    std::string label;  // the value's line in the type text, "End frequency:"
    std::string value;  // as the type text writes it
    std::string why;    // "the stop must not lie below the start"
};

// The first such value of the type in system 0, chain step 0; none when all
// are inside.
std::optional<ValueFault> type_value_fault(const LoadedType& loaded);

// A line of the type text that carries one stored field: its number as
// written = (stored - offset) × scale, in `unit`; a scale of 0 is a line that
// writes the field in a unit of its own (a pulse window in ms), named but not
// converted.
struct TextNumber {
    const char* table;  // "V7SETUP"
    const char* field;
    const char* label;  // "Delay time:"
    const char* unit = "";
    double scale = 1;
    double offset = 0;
};
// The line of a field of a table; none where the text carries the field
// otherwise (as words, a code of another unit) or not at all.
const TextNumber* text_number(std::string_view table, std::string_view field);
// A stored value as the line writes it ("4.2" for a sweep time of 42).
std::string written_value(const TextNumber& line, long stored);
// Why a value the line wrote is refused, in the line's unit: "the value lies
// outside 0.1..32.0", "the value is not one of 11, 12, 13, 21, 22, 23".
std::string written_refusal(const TextNumber& line, const FieldValue& value);

// A line of the type text whose text is a word of a list, each word the code
// it stores in its field (in the field's bits `mask`); words as the export
// writes them, padding included.
struct TextWord {
    const char* text;
    long code;
};
struct WordLine {
    const char* table;  // "V7SETUP"; "" for the station's chain setting
    const char* field;
    const char* label;
    std::span<const TextWord> words;
    int nth = 1;  // 2: the second line of a label a type block writes twice
    long mask = -1;
};
std::span<const WordLine> word_lines();
// The line of a label (its `nth` in the block); none for a line of another
// form.
const WordLine* word_line(std::string_view label, int nth);
// The line that carries a field as a word; none where none does.
const WordLine* word_line_of(std::string_view table, std::string_view field);
// Whether `value` is one of the line's words, blanks around it and case aside.
bool is_line_word(const WordLine& line, std::string_view value);
// The word of the code the type holds for the line; empty when the code has
// none.
std::string held_word(LoadedType& loaded, const WordLine& line);

// The tables of a type as the type text and the media set carry them: each
// held in system 0, chain step 0, with what its rules need of the station.
struct HeldTable {
    MediaKind record;   // the table of the record, by its media table
    const char* table;  // "V7SETUP"
    std::span<const FieldDef> fields;
};
std::span<const HeldTable> held_tables();

// The records of the type in system 0 as their writers store them, one
// image a held table, in the order of held_tables(). The setup record's
// writer settles the output word of the held setup as it writes, by the word
// the table holds (`stored_out_mute`; none for a new record).
std::vector<RecordImage> held_records(LoadedType& loaded, std::optional<long> stored_out_mute);

struct FieldFault {
    MediaKind record;  // the table of the record, by its media table
    std::string what;  // "SWEEP_TIME holds 500, outside 1..320"
};

// The held values of the type that their tables' read would refuse (outside
// the domain, or too wide for the field); empty when the tables take the type
// back as it is held.
std::vector<FieldFault> type_field_faults(const LoadedType& loaded);

// The held values of the type, in every table, that the type text's import
// does not keep (each field's text_kept) or a read of the copy would refuse
// or repair (`only`: of these fields alone); the others take the value the
// import keeps or the read gives them. Each with its table.
struct HeldFinding {
    const HeldTable* table;
    FieldValue value;
};
std::vector<HeldFinding> repair_held_type(LoadedType& loaded,
                                          std::initializer_list<std::string_view> only = {});
// What the import would refuse of a stored type, as the copies to and from a
// media set judge it beside a load's check (which already judged every stored
// value by its field's domain): the type as the load read it (`read`), each
// reason after the file (`file`) of the record that holds it.
std::vector<std::string> copy_refusals(const LoadedType& read,
                                       const std::function<std::string(MediaKind)>& file);

// Why the type-text import would refuse the type of system 0 as it is held:
// the value's line and why, or the field and why.
std::optional<std::string> import_refusal(const LoadedType& loaded);
