#pragma once
// The two steps every reference table and LOG copy goes through: the
// open-or-create step on entering a mode (which also upgrades an old layout)
// and the open for use.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "typedb/tables.h"

struct TypeAsRead;

// What the shared steps need to know of one reference table.
struct RefTableInfo {
    const char* name;  // "V7SETUP"
    const char* stem;  // "V7S": the work table STEM_NEW, the old files STEM_OLD
    std::span<const FieldDef> fields;
    // The layout test: false when a field of the newest layout is missing.
    bool (*layout_current)(dbase::Table* table);
    TableSlot main;  // in the reference folder
    TableSlot log;   // the LOG copy
    // The values of fields an older layout lacks, where the fields' own
    // upgrade values do not give them.
    CopyFallback copy_fallback = nullptr;
    // Those values are made from each record's type's V7SETUP record in the
    // same folder.
    bool copy_reads_type_setup = false;
};

// Copies every live record into a new table of the current layout beside the
// old one and, once that is complete and on disk, puts it in the old one's
// place; the old files stay as STEM_OLD. On any failure the old table stays
// as it was and the failure is reported. The table's context is closed and
// released in every case.
void rebuild_table(const RefTableInfo& info, TableSlot& slot, const std::string& folder);
// The layout test of an open table, and its rebuild when it is old: true when
// it was rebuilt (the table's context is then closed).
bool upgrade_table(const RefTableInfo& info, TableSlot& slot, const std::string& folder);

struct PrepareRules {
    const RefTableInfo& table;
    bool log = false;  // the LOG copy in the LOG folder
    // Asked before a missing table is created ("%s" the folder); nullptr
    // creates it without asking.
    const char* question = nullptr;
    std::int16_t* answer = nullptr;
    // Rebuild the index when table and index were modified more than 2 s apart.
    bool stale_rule = false;
    // Rebuild the index only when the layout was current (and after the test).
    bool reindex_after_test = false;
};

// The open-or-create step: 0, or 1 when the final close fails. A table that
// exists but does not open is reported and left alone; a missing or damaged
// index is rebuilt from the table.
std::int16_t prepare_table(const PrepareRules& rules);

// Opens the table and its index file for use: 0, or 1 when either fails.
std::int16_t open_table_for_use(const RefTableInfo& info, bool log);

// Test seam: called before each step of a rebuild ("copy" once per record,
// "replace" before the new table is put in place); true makes the step fail.
using RebuildFault = bool (*)(const char* step);
RebuildFault set_rebuild_fault(RebuildFault fault);

// Closes every file of a context and releases it; the handles become null.
std::int16_t close_table_slot(const TableSlot& slot);
// Deletes the record of a type: the seek's answer when it is not stored, else
// the result of the reindex after the table was packed.
std::int16_t delete_type_record(dbase::Table* table, const char* type_name);
std::int16_t delete_keyed_record(dbase::Table* table, const std::string& key);
// Deletes every record of the keys and packs the table once: 0 (also when
// the table is not open), or 1 when a delete or the pack fails.
std::int16_t delete_keyed_records(dbase::Table* table, const std::vector<std::string>& keys);
// Writes the record of a key through `fill`, into a blank record appended
// when the key is new; not flushed. False when the table is not open or the
// append fails. `kept`, the type as read (typedb/as_read.h), when given:
// only what changed since the read is written, and nothing while it takes
// the records as read.
bool write_keyed_record(dbase::Table* table, const std::string& key,
                        const std::function<void(RecordOut&)>& fill, TypeAsRead* kept);
// Positions on the record of a type that is to be read into chain step k of
// system s: false when the place is out of range, the table is not open or is
// empty, or it holds no such type.
bool seek_type_for(dbase::Table* table, const char* type_name, int s, int k);
// Decodes that record into chain step k of system s: 0; 7 when it is not
// there (when the open table lacks it, each field of `absent` then reads as
// from a table without the field, not as the type read before left it); 1
// when a number of it is refused (said, and nothing read).
std::int16_t read_type_record(dbase::Table* table, const char* type_name, int s, int k,
                              std::optional<FieldValue> (*decode)(const RecordIn& record, int s,
                                                                  int k),
                              std::span<const FieldDef> absent = {});
// The box of a type's record that was not read: the type, the table's file,
// and what is wrong (the field and the number).
void report_refused_record(const dbase::Table* table, std::string_view type_name,
                           const FieldValue& value);
void report_refused_record(const dbase::Table* table, std::string_view type_name,
                           const std::string& what);
// The change-log line of a number a read rule repairs in a type's record of
// the table: "Type AB1 in FILE: START_FREQ -5 is read as 5".
std::string repair_line(const dbase::Table* table, std::string_view type_name,
                        const std::string& what);
// Writes each line to the change log, once in a run (with the settings
// readers' lines, after the start-up has mended the log).
void log_record_repairs(const std::vector<std::string>& lines);
// The same for the record of a type, then flushed: 0, or 1 when the table is
// not open or the append or flush fails.
std::int16_t write_type_record(dbase::Table* table, const char* type_name,
                               const std::function<void(RecordOut&)>& fill, TypeAsRead* kept);
