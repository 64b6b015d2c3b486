#pragma once
// PH_CURVE: the limit curves of the phase-family tests, nine records a type
// (pu pl tu tl nu bu bl ru rl), in the point text of V7CURVE.

#include <cstdint>
#include <span>

#include "typedb/record.h"

struct RefTableInfo;
const RefTableInfo& ph_curve_table_info();

std::int16_t open_ph_curve_table();
std::int16_t prepare_ph_curve_table();
// Writes the curve of a kind of system 0 into PH_CURVE (target 1) or its LOG
// copy (target 10); not flushed. Returns 0.
std::int16_t PH_data_base(const char* type_name, int kind, int target);
// 0 read into system s; 1 when there is no such record (the limit is then
// reset: an upper one to 0, a lower one to 4095).
std::int16_t read_ph_curve_record(const char* type_name, int s, int kind);
std::int16_t write_ph_curves(const char* type_name);
// Every kind into system s: 1 when any record is missing, else 0.
std::int16_t read_ph_curves(const char* type_name, int s);
// Deletes the "pu" (kind 0) or "pl" (kind 1) record.
std::int16_t delete_ph_curve_record(const char* type_name, int kind);
// Deletes the PH_SETUP record and the pu and pl curves: 0, or 1 when
// PH_SETUP holds no record of the type.
std::int16_t delete_ph_type(const char* type_name);
