#pragma once
// Where the record descriptions of the type tables find their members in the
// setup of the place's type, for the system and chain step of a RecordPlace.

#include <cassert>

#include "typedb/record.h"
#include "typedb/typedb_state.h"

inline LoadedType& loaded_of(const RecordPlace& p) {
    assert(p.loaded);
    return *p.loaded;
}

// [s]
template <auto M>
Held at_system(const RecordPlace& p) {
    return Held(&(loaded_of(p).setup.*M)[p.s]);
}
// [k][s]
template <auto M>
Held at_step(const RecordPlace& p) {
    return Held(&(loaded_of(p).setup.*M)[p.k][p.s]);
}
// [s][i]
template <auto M, int I>
Held at_system_index(const RecordPlace& p) {
    return Held(&(loaded_of(p).setup.*M)[p.s][I]);
}
// [k][s][i]
template <auto M, int I>
Held at_step_index(const RecordPlace& p) {
    return Held(&(loaded_of(p).setup.*M)[p.k][p.s][I]);
}
// The per-channel option arrays, [s][c].
template <auto M, int C>
Held channel_option(const RecordPlace& p) {
    return Held(&(loaded_of(p).setup.channel_options.*M)[p.s][C]);
}

// TYPE: the type name of the system.
inline Held type_name_of(const RecordPlace& p) {
    return Held(&loaded_of(p).type_name[p.s]);
}
