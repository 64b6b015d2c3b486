#pragma once
// Deleting the records of a type from the statistics file: the records of the
// type inside the date range and, unless the number range is the full one,
// inside the number range are removed; every other byte of the file is kept
// in its order. The kept bytes are written to V7M_STAT._$$ beside the file,
// flushed and renamed over it, so the old file stays whole until the new one
// is complete.

#include <cstdint>
#include <functional>
#include <string>

#include "utility/stat_io.h"

struct LoadedType;

struct StatDeleteResult {
    std::int64_t removed = 0;  // records taken out
    std::int64_t kept = 0;     // records kept
    bool ok = true;            // false: a file could not be written; nothing changed
};

// `file` is the open statistics file at `path`; after a delete it is the
// reopened new file. `type12` the blank-padded type name. `progress` is told
// the percentage processed as it grows.
StatDeleteResult delete_stat_type(const LoadedType& loaded, StatInput& file,
                                  const std::string& path, const char* type12,
                                  const std::function<void(int)>& progress = {});

// The size shown in the dialog: thousands of bytes, rounded down.
std::int64_t stat_file_kilobytes(std::int64_t size);
