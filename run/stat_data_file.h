#pragma once
// V7M_STAT.DAT, the binary statistics data file: one record per stored unit
// and chain step, appended; the Utility mode reads it. Little-endian, no
// padding, every offset 64-bit.

#include <cstdint>
#include <string>
#include <vector>

#include "run/unit_record.h"
#include "typedb/type_setup.h"

struct LoadedType;

// Each record starts with its version and length; the length is at least the
// fixed part's, curve blocks follow it.
inline constexpr char kStatDataFileName[] = "V7M_STAT.DAT";
inline constexpr int kStatDataVersion = 32;
inline constexpr int kStatDataFixedLength = 278;

// The folder of the file for system s: the type's DAT_PATH when the storing
// options give it to the type and it is set, else the Data folder. Empty when
// the folder rule refuses DAT_PATH.
std::string stat_data_folder(const LoadedType& loaded, int system);
// The type's DAT_PATH when the storing options give the file to it and the
// folder rule refuses it; empty otherwise.
std::string unresolved_data_folder(const LoadedType& loaded, int system);

// The length of that record for the type in `system` at chain step `step`.
std::size_t stat_data_record_length(const LoadedType& loaded, int system, int step);
// The record of rec.system at chain step k, as it is appended.
std::vector<unsigned char> build_stat_data_record(LoadedType& loaded, const UnitRecord& rec,
                                                  int step);
// Appends it and flushes it to the disk; false when it could not be written
// (the operator is told).
bool write_stat_data_record(LoadedType& loaded, const UnitRecord& rec, int step);
// Overwrites the type name of the step's last record with "USERDELETED ",
// when it is still the record written for this unit.
void mark_user_deleted_dat(const LoadedType& loaded, int system, int step);
// Writes the 17-byte serial block over the placeholder of the step's last
// record, when that record is this unit's and lies where it was written.
void write_dat_serial(const LoadedType& loaded, int system, int step, const unsigned char* block);
