#pragma once
// V7S_RUN.BIN in the program folder: the running statistics between openings
// of the Run Mode window. The first 4506 bytes are laid out as they always
// were (systems 1 and 2, then their two type names); system 3's blocks and
// its type name follow, so a file of either length is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct LoadedType;

inline constexpr char kRunSnapshotFile[] = "V7S_RUN.BIN";

inline constexpr std::size_t kSnapshotSystemBlock = 524;
inline constexpr std::size_t kSnapshotTwoSystems = 4 * (72 + 2 * kSnapshotSystemBlock) + 26;
inline constexpr std::size_t kSnapshotThreeSystems =
    kSnapshotTwoSystems + 4 * kSnapshotSystemBlock + 13;

// The file's bytes for run_state.run_stats and loaded.type_name.
std::string run_snapshot_bytes(const LoadedType& loaded);
// Writes the file beside the old one and renames it into place; false when it
// could not be written (the old file stays, and a warning says what that
// costs once in a run).
bool save_run_snapshot(const LoadedType& loaded, std::string_view home);
// 0 when read and the stored types are the loaded ones, 1 when a stored type
// differs. A missing file, or one of another length, clears the statistics
// (the operator is told of the latter) and gives 0. An old file without
// system 3 leaves system 3 cleared.
int load_run_snapshot(const LoadedType& loaded, std::string_view home);

// A unit the files hold and the saved counts may not: its type (as in
// loaded.type_name), system, chain step, verdict, and the tested count of that
// step the saved counts held before it.
struct UnitCount {
    std::string type;
    int system = 0, step = 0;
    bool rejected = false;
    std::int32_t counted_before = 0;
};
// Counts the unit in the file when its counts are of that type and still
// stand at `counted_before`; false when nothing was changed.
bool count_unit_in_run_snapshot(std::string_view home, const UnitCount& unit);
