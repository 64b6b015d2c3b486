#pragma once
// Running statistics of the included records (minimum, maximum, sum per group
// and point), the selection file of their curves, and what the statistics
// window computes from them: the mean, the sample standard deviation, the
// mean +/- n sigma curves and the best-fitting record.

#include <cstdint>
#include <vector>

#include "utility/stat_io.h"

struct LoadedType;

// The groups the reference set-up of system 0 enables, in the order the
// selection file holds them: A, B, C, D, C2, phase, THD, Bl, R-23.
std::vector<int> stat_enabled_groups(const LoadedType& loaded);
// Bytes one included record takes in the selection file.
std::int64_t stat_selection_stride(const LoadedType& loaded);

void reset_stat_sums(const LoadedType& loaded);
// Folds the current record (input_data) in and appends its curves to the
// selection file; n and "Tot" + 1.
void add_stat_record(const LoadedType& loaded, StatOutput& selection_file);
void compute_stat_mean_curves(const LoadedType& loaded);
// Standard deviation per group and point from the selection file; clears the
// +/- curves.
void sum_stat_curves(const LoadedType& loaded, StatInput& selection_file);
void compute_stat_limit_curves(const LoadedType& loaded);
// 0 and the best record made current; -1 when a file is missing or no group
// is enabled. The find list is updated in place with each record's four
// channel deviations.
int find_best_fit_record(LoadedType& loaded, const char* find_list_path, StatInput& selection_file);
// Whether a channel is chosen for the best fit (p35..p38): without one every
// record fits as well as the first.
bool best_fit_channel_chosen();

// The 64-byte find-list entry of the current record.
void build_find_entry(unsigned char entry[64]);
