#pragma once
// PH_SETUP: the settings of the phase, THD, noise check, Bl, Hi-2,
// resonance, R-23 and QR tests of a type, the display settings of C2 and of
// the phase-family groups, and the wake-up time.

#include <optional>
#include <span>
#include <string_view>

#include "typedb/record.h"

struct LoadedType;

inline constexpr int PH_SETUP_FIELD_COUNT = 68;
std::span<const FieldDef> ph_setup_fields();

// The defaults of a type without a PH_SETUP record, for step k of system s
// (POINT of system s must be loaded).
void preset_ph_setup(LoadedType& loaded, int s, int k);
// The phase-family values of a new type, step 0 of system 0 (POINT of
// system 0 set first).
void set_ph_setup_defaults(LoadedType& loaded);
// Reads the record over the preset values (set here), by the rules of every
// field; phase_delay_base is added to the stored phase delay. A refused
// number (see read_record) is returned and nothing is read or preset.
[[nodiscard]] std::optional<FieldValue> decode_ph_setup_record(LoadedType& loaded,
                                                               const RecordIn& record, int s, int k,
                                                               int phase_delay_base);
// Writes step 0 of system 0: the phase delay less the base (kept in
// 0..1920), QR_HIGH and QR_LOW in tenths truncated toward zero.
void encode_ph_setup_record(LoadedType& loaded, RecordOut& record, int phase_delay_base);

struct RefTableInfo;
const RefTableInfo& ph_setup_table_info();

std::int16_t open_ph_setup_table();
std::int16_t prepare_ph_setup_table();
// 0 read into step k of system s; 7 when the table is empty or holds no such
// type, the defaults then set (the preset, the rest as a table without the
// fields reads); 1 when a number of the record is refused (said, and nothing
// changed).
std::int16_t read_ph_setup_record(const char* type_name, int s, int k);
std::int16_t write_ph_setup_record(const char* type_name);
