#pragma once
// AI_SETUP (one record per type: the adaptive switch, and per kind the two
// unit counts and the available and limits-on flags) and AI_CURVE (up to 18
// curve records per type: the reference and running average of each kind)
// in the reference folder, with their LOG copies keyed by backup names.

#include <cstdint>
#include <span>
#include <string>

#include "typedb/record.h"

struct LoadedType;

struct RefTableInfo;
const RefTableInfo& ai_setup_table_info();
const RefTableInfo& ai_curve_table_info();
std::span<const FieldDef> ai_setup_fields();

// The key prefix of a curve code: 0..8 the reference averages "a0".."a6",
// "a8", "a9"; 10..18 the running averages "r0".."r9"; nullptr otherwise.
// The 18 tags in the order of a type's records are ai_curve_tags()
// (typedb/curve_text.h).
const char* ai_curve_code_tag(int code);

// Mode entry: the index, its reindex rules, the layout upgrade and, for a
// missing AI_SETUP, the create question; 0, or 1 when the close fails.
std::int16_t check_ai_setup_table();
std::int16_t check_ai_curve_table();
// Open for use: 0, or 1 when the table or its index does not open.
std::int16_t open_ai_setup_table_for_use();
std::int16_t open_ai_curve_table_for_use();
// Closes both tables' contexts (the mode's group ends).
void close_ai_tables();

// 0 read into system s; 7 when the table is empty or has no such type (every
// adaptive member of the system then 0); 1 when a number of the record is
// refused (said, and nothing changed).
std::int16_t read_ai_setup_record(LoadedType& loaded, const char* type_name, int s);
// The averages of every kind of system s that is available or on, each from
// its own records; a kind whose record is missing is off (both its flags 0,
// named once in the change log), and the call returns 1.
std::int16_t read_ai_curves(LoadedType& loaded, const char* type_name, int s);
// One curve record into system s's buffer; 1 when it does not exist.
std::int16_t read_ai_curve(LoadedType& loaded, const char* type_name, int s, int code);

// Writers: 0, or 1 when the table is not open or the flush fails. The setup
// writers take the type writable only because the record's member locators do.
std::int16_t write_ai_setup_record(LoadedType& loaded, const char* type_name);
std::int16_t write_ai_run_flags(LoadedType& loaded, const char* type_name);
// Both of the above in one write of the record and one flush: what a type
// brings whole (an import) costs the table one sync, not two.
std::int16_t write_ai_setup_and_run_flags(LoadedType& loaded, const char* type_name);
std::int16_t write_ai_run_counts(LoadedType& loaded, const char* type_name, int s);
// Both averages of each kind whose reference average is kept
// (ai_kind_written), for system 0.
std::int16_t write_ai_curves(const LoadedType& loaded, const char* type_name);
// Whether write_ai_curves stores the averages of kind k of system 0.
bool ai_kind_written(const LoadedType& loaded, int kind);
std::int16_t write_ai_run_curves(const LoadedType& loaded, const char* type_name, int s);
// Whether AI_SETUP and AI_CURVE hold the run counts and the running averages
// of system s as memory holds them (what the two writers above write).
bool ai_run_data_stored(const LoadedType& loaded, const char* type_name, int s);
std::int16_t delete_ai_curve(const char* type_name, int code);
// 1 (nothing deleted) when AI_SETUP has no record of the type.
std::int16_t delete_ai_type(const char* type_name);

// The stored side of kinds whose adaptive data were reset in memory: their
// AI_CnR flags 0 and their curve records deleted, so that a reset kind
// neither comes back on nor keeps its old averages. 0, or 1 on a failure.
std::int16_t store_ai_reset_kinds(const char* type_name, const bool reset[]);

// LOG copies: the mode-entry check (created when missing), the open for use
// and the close.
std::int16_t open_log_ai_setup_table();
std::int16_t open_log_ai_curve_table();
std::int16_t open_existing_log_ai_setup_table();
std::int16_t open_existing_log_ai_curve_table();
std::int16_t close_log_ai_setup_table();
std::int16_t close_log_ai_curve_table();

// A type's records copied into the open LOG copies under the backup name,
// byte for byte (the in-memory averages are not touched): 0, non-zero when
// the type has no AI_SETUP record or a write failed.
std::int16_t copy_ai_setup_to_log(const char* type_name, const char* backup_name);
void copy_ai_curves_to_log(const char* type_name, const char* backup_name);
