#pragma once
// The ranges the program itself keeps for the type values that come in
// without a rule to repair them: what the setup editor lets a user enter,
// and a sweep that can be planned. A type text or a media set whose type
// holds a value outside is refused, never stored repaired.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transfer/media_tables.h"
#include "typedb/record.h"

struct LoadedType;

struct ValueFault {
    std::string label;  // the value's line in the type text, "Start frequency:"
    std::string value;  // as the type text writes it
    std::string why;    // "the value lies outside 5..25000 Hz"
};

// The first such value of the type in system 0, chain step 0; none when all
// are inside.
std::optional<ValueFault> type_value_fault(const LoadedType& loaded);
// The first of the start and end frequencies outside its range.
std::optional<ValueFault> sweep_range_fault(const LoadedType& loaded);

struct FieldFault {
    MediaKind record;  // the table of the record, by its media table
    std::string what;  // "SWEEP_TIME holds 500, outside 1..320"
};

// The values of the type's records that their tables' own rules refuse (a
// number wider than its field, or outside the field's range); empty when the
// tables take the type back as it is held.
std::vector<FieldFault> type_field_faults(const LoadedType& loaded);

// The first number of a media set's setup record, as the set stores it, that
// the import would refuse written in a type text: the reader's repairs of a
// start, an end or a sweep time are no rules of the import's.
std::optional<FieldValue> stored_value_fault(const RecordIn& setup);

// What the import would refuse of a stored type, as the copies to and from a
// media set judge it beside a load's check: its setup record's numbers as
// stored (`setup`), then the type as the load read it (`read`), each reason
// after the file (`file`) of the record that holds it.
std::vector<std::string> copy_refusals(const RecordIn& setup, const LoadedType& read,
                                       const std::function<std::string(MediaKind)>& file);

// Why the type-text import would refuse the type of system 0 as it is held:
// the value's line and why, or the field and why.
std::optional<std::string> import_refusal(const LoadedType& loaded);
