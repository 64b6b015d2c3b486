#pragma once
// Serial numbers of tested units: 16 digits per system and chain step,
// advanced after each final verdict when automatic numbering is on, stepped
// back after a deleted unit, and written in place into the unit's stored
// results. Also the per-unit result file write.

#include <cstddef>
#include <cstdint>

#include "run/result_records.h"
#include "run/stat_data_file.h"
#include "run/unit_record.h"
#include "typedb/type_setup.h"

struct LoadedType;

inline constexpr int kSerialText = 18;

// Right-aligns a numeric text in n characters with leading zeros; counts the
// leading digits and the first non-digit. Left unchanged when empty, led by
// ESC, already n wide, or when the result would not fit in `size` bytes.
void zero_pad_serial_text(char* text, std::size_t size, int n);
template <std::size_t N>
void zero_pad_serial_text(char (&text)[N], int n) {
    zero_pad_serial_text(text, N, n);
}
// Right-aligns a text of up to 15 characters in 16 with leading blanks.
void pad_serial_text(char* text);

void advance_serial_number(LoadedType& loaded, int system, int step);
// The unit's serial number at the step: kept as the step's and the system's
// last number and written into the unit's stored records.
void give_serial_number(LoadedType& loaded, const char (&text)[kSerialText], int system, int step);
void step_back_serial_number(const LoadedType& loaded, int system);
// block: 0xFF and the 16 serial characters.
void store_serial_number(LoadedType& loaded, const char* block, int system, int slot);
// Before each unit: no serial given out, no stored result of this unit yet.
void clear_unit_serial_marks();

// The unit's result line or record when the result file is in use. A failed
// write is the unit's one box (write_stat_result): nothing stored is lost,
// so Run goes on.
void write_stat_dbf(LoadedType& loaded, const UnitRecord& rec, int step);
