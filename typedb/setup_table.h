#pragma once
// V7SETUP in the reference folder: its table operations, its layout upgrade
// and its two steps.

#include <cstdint>

#include "platform/dbase/dbase.h"

// 0 when the record of the type (blank-padded name) was read into system s,
// chain step k; 7 when the table is empty or holds no such type.
std::int16_t read_setup_of_type(const char* type_name, std::int16_t s, int k);
// Reads the record the table stands on into system s, chain step k.
void read_setup_record(std::int16_t s, int k);
// Writes system 0 and chain step 0 under the name: 0, or 1 when the flush
// fails.
std::int16_t write_setup_record(const char* type_name);

std::int16_t prepare_setup_table();
struct RefTableInfo;
const RefTableInfo& setup_table_info();
std::int16_t open_setup_table();
