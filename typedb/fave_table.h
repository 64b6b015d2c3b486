#pragma once
// V7F_AVE: the 30 bounds of the fifteen frequency-average groups of a type
// (P1..P7, 0, M1..M7), TOL_1..TOL_30 in TypeSetup::tol.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "typedb/record.h"

struct LoadedType;

inline constexpr int FAVE_FIELD_COUNT = 31;
std::span<const FieldDef> fave_fields();

// Reads TOL_1..TOL_30 into step k of system s, as stored.
std::optional<FieldValue> decode_fave_record(LoadedType& loaded, const RecordIn& record, int s,
                                             int k);
// Writes TYPE from the type name of system 0 and the bounds of step 0, system 0.
void encode_fave_record(LoadedType& loaded, RecordOut& record);

struct RefTableInfo;
const RefTableInfo& fave_table_info();

// The table must be open (the mode's group or open_fave_table).
std::int16_t write_fave_record(const char* type_name);
// 0 read into step k of system s; 7 when the table is empty or holds no such
// type (the bounds are then none, -1); 1 when a bound is refused (said).
std::int16_t read_fave_record(const char* type_name, std::int16_t s, int k);
// 2 or 3 (the seek's answers) when the type is not stored; else the reindex
// result after the record was deleted and the table packed.
std::int16_t delete_fave_record(const char* type_name);
std::int16_t open_fave_table();
std::int16_t close_fave_table();
std::int16_t open_or_create_fave_table();
