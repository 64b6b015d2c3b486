#pragma once
// Type backups: every stored record of a type copied into the LOG copies of
// its eight tables under a backup name (the date stamp of the entry that made
// it), and copied back from there by a restore.

#include <cstdint>
#include <span>

#include "platform/dbase/dbase.h"

namespace changelog {

// Copies the type's records into the LOG copies under the backup name.
// With `tables_open` 0 each LOG copy is opened just before and closed just
// after its step; otherwise the caller holds all of them open. True when
// every record of the type reached its copy; a copy that failed does not stop
// the others.
bool make_type_backup(const char* type_name, const char* backup_name, int tables_open);

// Opens all eight LOG copies; false when one did not open (the others are
// open all the same; close_log_copies closes every one).
bool open_log_copies();
void close_log_copies();

// Whether the LOG copy of V7SETUP (open) holds a backup of that name.
bool has_backup(const char* backup_name);

// Writes the backup's records over the type's records (a record the type
// lacks is added; the LOG copies must be open). True when every record of
// the backup was written.
bool restore_type_records(const char* backup_name, const char* type_name);

// Deletes from every open LOG copy the backups whose name, a stamp, is dated
// on or before the day (YYYYMMDD), and packs the copies. False when a copy
// could not be cleaned.
bool delete_backups_up_to(long day);

// The records of one type in one table copied to another table of its layout
// under another name, every field's stored characters: the record keyed by
// the name when `tags` is empty, else the curve record of each tag that
// exists. Appended, or written over the record of that key with `replace`.
// True when every record found reached the other table (none: true).
bool copy_type_records(dbase::Table* from, dbase::Table* to, std::span<const char* const> tags,
                       const char* from_name, const char* to_name, bool replace);
// Deletes from one open LOG copy the backups dated on or before the day
// (their key the stamp, after the curve tag with `curve_keys`) and packs it.
bool delete_backups_in(dbase::Table* log_copy, bool curve_keys, long day);

}  // namespace changelog
