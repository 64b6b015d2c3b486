#pragma once
// The result record of each judged unit: a line of V7STAT.TXT or a record of
// V7STAT.DBF (software key p19), in the Results folder or the type's own
// STAT_PATH (key p18 "AUT" with SAVE bit 4). Each is on the disk before the
// unit's verdict is shown.

#include <cstdint>
#include <span>
#include <string>

#include "platform/dbase/dbase.h"
#include "run/unit_record.h"
#include "typedb/record.h"
#include "typedb/type_setup.h"

struct LoadedType;

inline constexpr char kStatTableName[] = "V7STAT.DBF";
inline constexpr char kStatTextName[] = "V7STAT.TXT";

// The texts of one result, as both forms store them.
struct StatResult {
    char TYPE[13], CHAIN[13], DATE[7], HOUR[3], MINUTE[3], USER_ID[11];
    // Verdict characters in the order of the text keys (ChA .. QR).
    char verdict[30][2];
    char NUMBER[17];
    // Value texts in the order of their keys (Res Freq .. R-res Val).
    char value[15][15];
};

// The 55 fields of V7STAT.DBF in table order; the values point into the
// StatResult that the RecordPlace's station gives.
std::span<const FieldDef> stat_table_fields();

// '0' "Ok ", '1' "Rej", else "N/A".
const char* verdict_to_text(char verdict);

// The verdicts and texts of rec.system at chain step k.
StatResult make_stat_result(const LoadedType& loaded, const UnitRecord& rec, int step);
// One V7STAT.TXT line with its empty line.
std::string stat_text_line(const StatResult& r);

// The folder of system s's result file; empty when the folder rule refuses
// STAT_PATH.
std::string stat_result_folder(const LoadedType& loaded, int system);
// The type's STAT_PATH when the storing options give the results to it and
// the folder rule refuses it; empty otherwise.
std::string unresolved_result_folder(const LoadedType& loaded, int system);

// Writes the line or the record; false when it could not be (the operator is
// told).
bool write_stat_result(LoadedType& loaded, const UnitRecord& rec, int step);

std::int16_t prepare_stat_table();
std::int16_t open_stat_table();
void close_stat_table();
// Makes the type's own V7STAT.DBF when it is missing. False when it exists
// but does not open, or cannot be made (said in a box unless `quiet`, whose
// caller's box says it; the table engine's report then goes to the caller's
// held reports): no result of the type can be stored.
bool open_stat_table_for_type(LoadedType& loaded, int system, bool quiet = false);

// Takes a record the unit's stores of this pass appended to a V7STAT.DBF out
// again, when it is still that table's last record: empty when it went, else
// why not.
struct UnitStored;
std::string take_back_stat_record(const LoadedType& loaded, const UnitStored& stored);

void mark_user_deleted_txt(const LoadedType& loaded, int system, int step);
// Writes the 16 serial characters into the unit's own stored results of
// system s: the V7STAT.TXT lines of the selected steps and of the slot, or
// the V7STAT.DBF record of the slot, each in the file it was written to.
void write_result_serial(LoadedType& loaded, int system, int slot, const char* serial16);
void mark_user_deleted_dbf(LoadedType& loaded, int system, int step);
