#pragma once
// Which stored types are whole, read from the reference tables alone: what
// the start-up falls back on when the mark of an unfinished change lost
// every copy of its names (typedb/type_change.h).
//
// A name holds a type when any table holds a record of it under a type's
// key (the tolerance and demonstration curves of V7CURVE are no type's).
// Every save and import writes one record in V7SETUP, V7F_AVE, V7S_AVE and
// PH_SETUP, the channel limits and the limit bands in V7CURVE and the nine
// curves of PH_CURVE, and every reader of a type needs them; AI_SETUP is a
// type's only when it was given adaptive limits, and then the curves of
// each kind it has on belong with it. A type that lacks any of these, or
// holds a band without its other half, is not whole. A type changed in
// place, its records all there, cannot be told from a whole one.

#include <optional>
#include <string>
#include <vector>

struct IncompleteType {
    std::string name;                 // as the tables hold it, padded to 12
    std::vector<std::string> faults;  // "not in PH_SETUP, PH_CURVE", "V7CURVE lacks ld", ...
};

// Every type of the reference folder's tables that is not whole, by name;
// nullopt when a table that is there cannot be read.
std::optional<std::vector<IncompleteType>> incomplete_types();
