#pragma once
// V7CURVE: every stored curve of a type, one record per curve keyed by its
// tag and the type name (curve indexes and their buffers in
// typedb/curve_text.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dbase/dbase.h"
#include "typedb/record.h"

struct RefTableInfo;
const RefTableInfo& curve_table_info();
// The V7CURVE record layout.
std::span<const FieldDef> curve_fields();

// 0 when read into system s (and chain step k for the band flags); 1 when
// there is no such record (a missing band, C2 or Hi-2 limit is reset first).
std::int16_t read_curve_record(const char* type_name, int s, int index, int k);
// All curves of a type into system s: 1 when one of the eight channel limit
// curves is missing (nothing after it is read), else 0.
std::int16_t read_curves_of_type(const char* type_name, int s, int range_mode, int k);
// Writes one curve of system 0 (channel c, 0..4) into V7CURVE (target 1) or
// its LOG copy (target 10). Not flushed. Returns 0.
std::int16_t data_base_curve(const char* type_name, int c, int index, int target);
// The channel limits, both bands, C2 and Hi-2 limits; 1 when the flush fails.
std::int16_t write_limit_curves(const char* type_name);
// 0 when deleted (the table is packed and reindexed); else the seek's answer
// or the reindex result.
std::int16_t delete_curve_record(const char* type_name, int index);
// 1 when any of the eight channel limit curves is missing.
std::int16_t is_limit_curve_missing(const char* type_name);

// The first number off the curve scale in the records a curve table (V7CURVE,
// PH_CURVE or a media set's copy of one) holds of a type under the tags, n
// points each, as a box names it (curve_scale_fault); none when all lie on
// it or the table is not open.
std::optional<std::string> type_curves_fault(dbase::Table* table, std::span<const char* const> tags,
                                             std::string_view type_name, int n);

std::int16_t prepare_curve_table();
std::int16_t open_curve_table();
