#pragma once
// Media sets: eight dBase tables of one base name (.DBS, .DBC, .DBA, .DBN,
// .DPS, .DPC, .DIS, .DIC), each of its reference table's layout, without
// index files; a reading builds temporary indexes TEMP.MDS ... TEMP.MIC in
// the current directory.

#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/media_tables.h"

struct RefTableInfo;

// ".DBS" ... ".DIC" and the temporary index's ".MDS" ... ".MIC".
const char* media_extension(MediaKind kind);
const char* media_index_extension(MediaKind kind);
// The reference table a media table mirrors.
const RefTableInfo& media_reference_info(MediaKind kind);

// The base name of the path a file dialog chose: a '.' among its last four
// characters ends it there, when that '.' belongs to the file's name (a dot
// in a folder's name stays).
std::string media_base_name(std::string_view path);
// The file of one table of a set: the name without the extension of its file
// name, then the table's extension.
std::string media_file_name(std::string_view name, const char* extension);

// The folder beside a set in which the copy to media makes it whole (the
// base name followed by ".NEW"), and the base name of the set's tables in it.
std::string media_work_folder(std::string_view base);
std::string media_work_base(std::string_view base);

// The handle of an open table of the set (nullptr when it is not open).
dbase::Table* media_table(MediaKind kind);

// 0 success, 1 failure. The creation replaces a file of that name; the
// context is released afterwards.
std::int16_t create_media_table(MediaKind kind, std::string_view base);
// .DBS and .DBC are opened without an existence test (a missing one is
// reported by the engine); the others are not touched when missing.
std::int16_t open_media_table(MediaKind kind, std::string_view base);
std::int16_t close_media_table(MediaKind kind);
// The temporary index name + the table's index extension, created (and
// opened) or opened on the open table.
std::int16_t create_media_index(MediaKind kind, std::string_view name);
std::int16_t open_media_index(MediaKind kind, std::string_view name);

// Whether the open table has its reference table's field list: the same
// names, types, widths and decimals in the same order.
bool media_layout_matches(MediaKind kind);
