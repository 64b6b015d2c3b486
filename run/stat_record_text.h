#pragma once
// The result text of a unit in its statistics data record: operator, one
// verdict character per test and the measured values in fixed-width fields,
// 179 characters at fixed positions.

#include "run/unit_record.h"

struct LoadedType;

inline constexpr int kStatRecordTextLength = 179;
inline constexpr int kStatResultBytes = 186;

// Fills text[0..185] for rec.system at chain step k; bytes 179..185 are 0.
void build_stat_record(const LoadedType& loaded, char* text, const UnitRecord& rec, int step);

// A slope value in six characters or fewer: "%6.4f" below 10, "%6.3f"
// below 100, "%6.2f" from 100.
void format_slope_value(double value, char out[16]);
