#pragma once
// Where each listed type's records lie in the statistics file, kept by the
// scan that lists the types (which must see every record anyway), so that a
// selection of one type reads that type's records and leaves the bytes
// between them unread.
//
// A run is a stretch of one type's records one after the other (the zero
// padding between them included). Each type's runs are kept as pairs of
// LEB128 numbers, the gap from the end of the type's run before and the
// run's length: a few bytes a run. The index stops growing when what it
// holds in memory would pass kStatIndexBytes; the file after the place where
// it stopped is scanned as before. It holds for the file as it was when
// listed: a file changed since (another size, another modification) is
// scanned whole, and so is one changed too shortly before the listing for
// its times to tell.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "utility/stat_places.h"

class StatInput;

// Bounds the index in memory: a year's file of small records stays flat.
inline constexpr std::int64_t kStatIndexBytes = 64LL << 20;
// Records of one type closer than this are read in one read: a read costs
// about what copying this many bytes more does (a system call is dear on a
// virtual machine). One read fills at most the reader's buffer.
inline constexpr std::int64_t kStatJoinedGap = 16 << 10;
inline constexpr std::int64_t kStatJoinedReach = 1 << 20;

struct StatRun {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

struct StatTypeRuns {
    StatBytes runs;
    std::int64_t last_end = 0;  // the end of the last run kept
};

// A place in one type's runs.
struct StatRunCursor {
    std::size_t next = 0;       // byte of the next run's pair
    std::int64_t prev_end = 0;  // the end of the run before `run`
    StatRun run;
    bool has_run = false;
};

struct StatTypeIndex {
    bool valid = false;
    sys::FileVersion version;  // of the file it was built from
    bool settled = false;      // and whether that version speaks for its bytes
    // Where the listing's scan stopped: records and damage before it are
    // indexed, the scan of a selection goes on from it as before.
    std::int64_t covered = 0;
    std::int64_t last_record = -1;    // start of the last whole record before `covered`
    std::vector<StatTypeRuns> types;  // by place in the type list
    std::vector<StatRun> damaged;     // damaged stretches before `covered`, in file order
    std::int64_t bytes = 0;           // held in memory by the runs and the damaged stretches
    // The type list the scan found, when it read to its own end with every
    // damaged stretch kept above.
    std::vector<std::string> list;
    bool list_kept = false;
    int open_type = -1;  // the run being built
    StatRun open;

    // The type the scan of a selection follows and its place in its runs.
    std::string cursor_name;
    int cursor_type = -1;
    StatRunCursor cursor;
    std::int64_t read_to = -1;  // where the reads of the runs ahead end
};

// The listing's side: begins an index of `in`, adds each whole record (of
// the type at `type` in the list) and each damaged stretch in file order,
// and ends it where the scan stopped. An add that would pass the bound
// answers false, and the index ends at the scan's place before it.
void begin_stat_index(const StatInput& in);
bool index_stat_record(int type, std::int64_t start, std::int64_t end);
bool index_stat_damage(std::int64_t start, std::int64_t end);
void end_stat_index(std::int64_t covered);
void drop_stat_index();
// The list of a scan that ended by itself, kept with the index; and, for the
// same file unchanged, that list again with its damaged stretches noted as
// the scan noted them (false: the file must be read).
void keep_stat_list(const std::vector<std::string>& list);
bool kept_stat_list(const StatInput& in, std::vector<std::string>& list);

// The selection's side. Where the scan for records named `name12` goes on
// from `at` (a place the listing's scan passed too): `at` itself inside one
// of the type's runs or past the index, else the start of the type's next
// run (or the index's end). The damaged stretches on the way are noted as
// the scan would have. In a run, `known_end` is the run's end (the records
// up to it are whole, as the listing found them), else -1. `passed_record`
// is the last whole record of the index when the way passed it (the scan
// would have read it last), else -1. Reads are limited to the runs ahead.
std::int64_t stat_index_seek(StatInput& in, const char* name12, std::int64_t at,
                             std::int64_t& known_end, std::int64_t& passed_record);
