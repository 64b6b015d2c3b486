#pragma once
// Running statistics of the included records (minimum, maximum, sum and sum
// of squares per group and point), folded in as the records are read, and
// what the statistics window computes from them: the mean, the sample
// standard deviation, the mean +/- n sigma curves and the best-fitting record.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "utility/stat_io.h"

struct LoadedType;

// The groups the reference set-up of system 0 enables, in the order the
// selection file holds them: A, B, C, D, C2, phase, THD, Bl, R-23. Asked
// for every included record: no allocation.
struct StatGroups {
    int ids[9] = {};
    int count = 0;
    const int* begin() const { return ids; }
    const int* end() const { return ids + count; }
    std::size_t size() const { return static_cast<std::size_t>(count); }
    int operator[](std::size_t i) const { return ids[i]; }
};
StatGroups stat_enabled_groups(const LoadedType& loaded);
// Bytes one included record takes in the selection file.
std::int64_t stat_selection_stride(const LoadedType& loaded);

void reset_stat_sums(const LoadedType& loaded);
// Folds the current record (input_data) in and, when the selection file is
// open, appends its curves to it; n and "Tot" + 1. Records are folded two
// at a time: the one added last may wait for the next, and the sums and
// squares of the records folded last wait in 32-bit parts, until they are
// settled.
void add_stat_record(const LoadedType& loaded, StatOutput& selection_file);
// Folds a waiting record into the minimum and maximum curves and the parts,
// and the parts into stat_sums and stat_squares. The windows' figures
// settle them first; a selection settles them at every manual include and
// when it stops collecting.
void settle_stat_sums();
// The enabled groups' curves of one included record, `stride` bytes: the
// selection file's layout (the groups in order, POINT little-endian values
// each).
void pack_stat_record(const LoadedType& loaded, unsigned char* out);
void compute_stat_mean_curves(const LoadedType& loaded);
// Standard deviation per group and point from the sums and the sums of
// squares (the means computed first); clears the +/- curves.
void sum_stat_curves(const LoadedType& loaded);
void compute_stat_limit_curves(const LoadedType& loaded);

// Hands the included records of `indices` (include indices from 0,
// ascending) to `each`, with their bytes in the selection file's layout;
// false when they cannot be read.
using IncludedRecordVisit = std::function<void(std::int64_t index, const unsigned char* record)>;
using IncludedRecords = std::function<bool(
    LoadedType& loaded, const std::vector<std::int64_t>& indices, const IncludedRecordVisit& each)>;
// What the best fit keeps of the record just included (include index
// stat_included - 1, its curves in input_data): the first records whole,
// later ones their squared deviation per channel from a reference curve
// known while the records go by, put into bytes 16-47 of its find-list
// entry `entry`.
void note_fit_record(const LoadedType& loaded, unsigned char entry[64]);
// Forgets what the fit kept of records a step back took out.
void forget_fit_records(const LoadedType& loaded);
// 0 and the best record made current; -1 when a file is missing or no group
// is enabled. Each record's deviation from the reference is bounded from
// what the selection kept; only records whose bound might beat the best are
// read again, through `records`.
int find_best_fit_record(LoadedType& loaded, const char* find_list_path,
                         const IncludedRecords& records);
// Whether a channel is chosen for the best fit (p35..p38): without one every
// record fits as well as the first.
bool best_fit_channel_chosen();

// The 64-byte find-list entry of the current record (its deviations 0).
void build_find_entry(unsigned char entry[64]);
