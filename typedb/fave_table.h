#pragma once
// V7F_AVE: the 30 bounds of the fifteen frequency-average groups of a type
// (P1..P7, 0, M1..M7), TOL_1..TOL_30 in TypeSetup::tol.

#include <cstdint>
#include <span>
#include <string_view>

#include "typedb/record.h"

inline constexpr int FAVE_FIELD_COUNT = 31;
std::span<const FieldDef> fave_fields();

// Reads TOL_1..TOL_30 into step k of system s, as stored.
void decode_fave_record(const RecordIn& record, int s, int k);
// Writes TYPE from g_type_name of system 0 and the bounds of step 0, system 0.
void encode_fave_record(RecordOut& record);
// The copy into the current layout: TOL_1..TOL_14 of the 14-value layout,
// the others from the record when it has them, else -1.
void copy_fave_record(const RecordIn& source, RecordOut& target, std::string_view type_name);
