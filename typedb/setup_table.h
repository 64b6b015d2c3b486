#pragma once
// V7SETUP in the reference folder: its table operations, its layout upgrade
// and its two steps.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"

// 0 when the record of the type (blank-padded name) was read into system s,
// chain step k; 7 when the table is empty or holds no such type; 1 when the
// type is refused (read_setup_record).
std::int16_t read_setup_of_type(const char* type_name, std::int16_t s, int k);
// Reads the record the table stands on into system s, chain step k: 0. A
// type is read whole or not at all: when a number of this record or of the
// type's V7F_AVE, V7S_AVE, PH_SETUP or AI_SETUP record is refused (see
// read_record), or a point of its V7CURVE, PH_CURVE or AI_CURVE curves
// (curve_scale_fault), the box names the type, the file, the field and the
// number, nothing is read and the answer is 1 (also without a table or
// place). The numbers the readers repair, judged on the type's own values
// (typedb/type_check.h), are named in the change log.
std::int16_t read_setup_record(std::int16_t s, int k);
// Writes system 0 and chain step 0 under the name: 0, or 1 when the flush
// fails.
std::int16_t write_setup_record(const char* type_name);

// The results folder (STAT_PATH) of every type in the reference folder's
// V7SETUP, as the setup reader takes it, once each; none when the table does
// not open. Opens and closes its own table.
std::vector<std::string> stored_result_folders();

std::int16_t prepare_setup_table();
struct RefTableInfo;
const RefTableInfo& setup_table_info();
std::int16_t open_setup_table();
