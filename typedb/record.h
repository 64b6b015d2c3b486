#pragma once
// A table record seen through its field names, so that the conversions
// between stored fields and setup members are written once, apart from the
// table engine that holds the record.

#include <optional>
#include <string>
#include <string_view>

// One field of a table's creation list (dBase types C and N).
struct FieldDef {
    const char* name;
    char type;
    int length;
    int decimals;
};

class RecordIn {
public:
    virtual ~RecordIn() = default;
    // The field's value as an integer; nullopt when the table has no such
    // field. With `report_missing` the engine reports a missing name in its
    // own box, as it does for every lookup unless told otherwise.
    virtual std::optional<long> number(std::string_view name, bool report_missing = true) const = 0;
    // The field's text as stored (blank padded to its width); nullopt when
    // the table has no such field.
    virtual std::optional<std::string> text(std::string_view name, bool report_missing = true) const = 0;
};

class RecordOut {
public:
    virtual ~RecordOut() = default;
    // Whether the table has the field (looked up without a report).
    virtual bool has(std::string_view name) const = 0;
    virtual void set_number(std::string_view name, long value) = 0;
    virtual void set_text(std::string_view name, std::string_view value) = 0;
    // Fills the field with blanks.
    virtual void set_blank(std::string_view name) = 0;
};
