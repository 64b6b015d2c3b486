#pragma once
// The ranges the program itself keeps for the type values that come in
// without a rule to repair them: what the setup editor lets a user enter,
// and a sweep that can be planned. A type text or a media set whose type
// holds a value outside is refused, never stored repaired.

#include <optional>
#include <string>
#include <vector>

#include "transfer/media_tables.h"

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

// The type's numbers that its tables would give back otherwise once stored
// (their read rules' repairs, as every load of the stored type makes them),
// taken as they come back; each named "SWEEP_TIME 0 is read as 42".
std::vector<std::string> take_type_as_read(LoadedType& loaded);
