#pragma once
// What a load of a type makes of its stored records before any of them
// reaches the loaded type: the numbers its readers refuse or repair and the
// curve points off the curve scale or no number, in every table of the
// type. The records are read one after the other into a scratch copy that
// starts from the program's start values, so that a rule sees the type's own
// values (the phase table's points its POINT) and never those of a type
// loaded before. The Setup, Run and Utility loads, the media copies and the
// change-log restore judge a type by this one check.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/dbase.h"
#include "typedb/record.h"

struct LoadedType;

struct TypeFinding {
    int table;         // TypeTable (typedb/type_change.h)
    std::string what;  // "START_FREQ holds 40000, outside 5..25000"
    bool refused;      // else a number a read rule repairs
};

struct StoredType {
    std::string_view name;  // 12 characters, blank padded
    int s = 0;              // the system and chain step a load puts it in
    int k = 0;
    const RecordIn* setup = nullptr;  // its V7SETUP record
    // The table of another kind holding the type's records, with an index to
    // seek them (null: none); `done` follows every call of `table`.
    std::function<dbase::Table*(int table)> table = {};
    std::function<void(int table)> done = {};
    // Every finding, not only those up to the first refusal.
    bool all = false;
};

struct TypeCheck {
    std::vector<TypeFinding> findings;
    // The type as its records read, in system s and chain step k.
    std::unique_ptr<LoadedType> read;
    // The first refusal; null when the type reads.
    const TypeFinding* refusal() const;
};

TypeCheck check_stored_type(const StoredType& type);

// The check of a type in the open reference tables, its V7SETUP record the
// one the table stands on; `all`: every finding.
TypeCheck check_reference_type(std::string_view name, int s, int k, bool all = false);
