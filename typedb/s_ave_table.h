#pragma once
// V7S_AVE: the sensitivity test at up to five frequencies, the two averages
// built from them, and the slope test of channel A.

#include <optional>
#include <span>
#include <string_view>

#include "typedb/record.h"

struct LoadedType;

inline constexpr int S_AVE_FIELD_COUNT = 48;
std::span<const FieldDef> s_ave_fields();

// Reads the record into step k of system s: the x 100 fields times 0.01, the
// slope limits times 0.001, everything else as stored.
std::optional<FieldValue> decode_s_ave_record(LoadedType& loaded, const RecordIn& record, int s,
                                              int k);
// Writes TYPE from the type name of system 0 and step 0 of system 0, the
// scaled values rounded to the nearest integer.
void encode_s_ave_record(LoadedType& loaded, RecordOut& record);

struct RefTableInfo;
const RefTableInfo& s_ave_table_info();

std::int16_t write_s_ave_record(const char* type_name);
// 0 read, 7 not stored (every member of the step then 0), 1 refused (see
// read_type_record).
std::int16_t read_s_ave_record(const char* type_name, std::int16_t s, int k);
std::int16_t delete_s_ave_record(const char* type_name);
std::int16_t open_s_ave_table();
std::int16_t close_s_ave_table();
std::int16_t open_or_create_s_ave_table();
std::int16_t open_log_s_ave_table();
std::int16_t create_log_s_ave_table();
