#pragma once
// V7S_AVE: the sensitivity test at up to five frequencies, the two averages
// built from them, and the slope test of channel A.

#include <span>
#include <string_view>

#include "typedb/record.h"

inline constexpr int S_AVE_FIELD_COUNT = 48;
std::span<const FieldDef> s_ave_fields();

// Reads the record into step k of system s: the x 100 fields times 0.01, the
// slope limits times 0.001, everything else as stored.
void decode_s_ave_record(const RecordIn& record, int s, int k);
// Writes TYPE from g_type_name of system 0 and step 0 of system 0, the
// scaled values rounded to the nearest integer.
void encode_s_ave_record(RecordOut& record);
// The copy into the current layout (fields 2..42 by name, the slope fields
// when the source has them, else 0); also the backup into the LOG copy.
void copy_s_ave_record(const RecordIn& source, RecordOut& target, std::string_view type_name);

struct RefTableInfo;
const RefTableInfo& s_ave_table_info();

std::int16_t write_s_ave_record(const char* type_name);
std::int16_t read_s_ave_record(const char* type_name, std::int16_t s, int k);
std::int16_t delete_s_ave_record(const char* type_name);
std::int16_t open_s_ave_table();
std::int16_t close_s_ave_table();
std::int16_t open_or_create_s_ave_table();
std::int16_t test_sen_ave_fields(std::int16_t selector);
// The change log's backup of a type's record into the LOG copy under the
// backup name: the flush result (0 copied); 1 when V7S_AVE is empty; the
// seek's answer when the type is not stored.
std::int16_t copy_s_ave_record_to_log(const char* type_name, const char* backup_name);
std::int16_t open_log_s_ave_table();
std::int16_t create_log_s_ave_table();
