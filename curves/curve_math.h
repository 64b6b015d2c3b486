#pragma once
// Arithmetic shared by the curve operations: the 12-bit clamp, point counts
// and look-ups in the fixed tables.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "typedb/type_setup.h"
#include "typedb/typedb_state.h"

// Every value written into a curve goes through one of these two.
inline std::int16_t clamp_code(long long v) {
    return static_cast<std::int16_t>(v < 0 ? 0 : v > CURVE_MAX ? CURVE_MAX : v);
}
inline std::int16_t clamp_code_trunc(double v) {
    v = std::trunc(v);
    if (!(v >= 0)) return 0;  // NaN as well
    return static_cast<std::int16_t>(v > CURVE_MAX ? CURVE_MAX : v);
}

// A point count as an index bound: never beyond the 500 points of a block.
inline int clamp_point_count(int n) {
    return n < 0 ? 0 : n > MAX_POINTS ? MAX_POINTS : n;
}
inline int system_point_count(const LoadedType& loaded, int s) {
    return clamp_point_count(loaded.setup.POINT[s]);
}

// A stored index outside its table takes the nearest entry.
inline int clamp_index(int i, int size) {
    return i < 0 ? 0 : i >= size ? size - 1 : i;
}
template <class T, std::size_t N>
T table_at(const T (&table)[N], int i) {
    return table[clamp_index(i, static_cast<int>(N))];
}

inline double clamp_to(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
