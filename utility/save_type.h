#pragma once
// Saving the type of system 0 from the statistics window ("Save Type"): the
// type as the job loaded it, with the limit curves as they are now and the
// adaptive data of each kind reset or seeded from the average curve of the
// included records. A save is whole or nothing.

#include <string>
#include <string_view>

#include "typedb/type_setup.h"

struct LoadedType;

struct SaveTypeChoices {
    std::string name;  // as typed
    bool select[AI_KINDS] = {};
    bool reset[AI_KINDS] = {};
};

// A character the name field keeps when it is typed last.
bool save_name_char_allowed(unsigned char c);
// A name that can be saved: 1 to 12 characters of the allowed ones (blanks
// inside or after the name too), not blank.
bool valid_save_name(std::string_view name);

// The type a save starts from: the one the job loaded, else system 0's.
const TypeSetup& type_as_stored(const LoadedType& loaded);

// The stored type has kind k (its channel and test are on).
bool save_kind_in_type(const LoadedType& loaded, int kind);
// Kind k can be seeded: the stored type has it, and the statistics hold its
// average curve.
bool save_kind_offered(const LoadedType& loaded, int kind);

// The first value of the kind's average curve in g_utility.stat_curves.
int save_kind_average_offset(int kind);

// Every record a Save Type of the loaded type under its own name writes,
// from the buffers the job read it into: kept as read (typedb/as_read.h),
// they are written back only where they changed.
void write_save_type_tables(LoadedType& loaded);

enum class SaveTypeResult { Saved, Refused, Failed };

// Checks the name, asks before another stored type is overwritten, then
// logs and writes the type's tables. Saved: system 0 carries the name and the
// adaptive data, and the job will put back the type as saved. Refused and
// Failed leave memory and tables as they were (the failure is reported).
SaveTypeResult save_utility_type(LoadedType& loaded, const SaveTypeChoices& choices);
