#pragma once
// The running statistics of the Run mode ("Screen statistics"): per chain
// step and test system the unit totals, the failures per test and the sums
// behind the nine value rows of the statistics window. A copy taken at the
// start of each unit lets the Delete commands take that unit back.

#include <cstdint>

#include "run/unit_record.h"
#include "typedb/type_setup.h"

struct LoadedType;

inline constexpr int kStatRows = 9;
inline constexpr int kRejectCounters = 33;

struct RunStatistics {
    double last_value[CHAIN_STEPS][kStatRows];
    std::int32_t unit_count[CHAIN_STEPS][SYSTEM_COUNT][2];
    std::int32_t unit_index_sum[CHAIN_STEPS][SYSTEM_COUNT][2];
    std::int32_t row_count[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    std::int32_t row_index_sum[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    double sum_x[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    double sum_xn[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    double sum_nn[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    double sum_xx[CHAIN_STEPS][SYSTEM_COUNT][kStatRows];
    std::int32_t approved_count[CHAIN_STEPS][SYSTEM_COUNT][2];
    std::int32_t rejected_count[CHAIN_STEPS][SYSTEM_COUNT][2];
    std::int32_t reject_count[CHAIN_STEPS][SYSTEM_COUNT][kRejectCounters];
};

// Software settings p16 "Screen statistics" and p17 counting mode "PASS".
bool screen_statistics_on();
bool stat_pass_mode();

void update_stats_after_unit(const LoadedType& loaded, const UnitRecord& rec, int step);
// One more unit in a count, and its running number into the sum of them.
// The sum keeps the 32 bits V7S_RUN.BIN stores and wraps past 2^31 as the
// stored value does (after some 65,536 units).
void count_unit_number(std::int32_t& count, std::int32_t& number_sum);
void update_reject_stats(int system, int step);
// Counts the unit in the approved or rejected totals of the step.
void count_unit_total(int system, int step, bool rejected);

void keep_statistics_copy(int step);
void undo_last_unit_statistics(int step);
// All three systems.
void clear_run_statistics();
void clear_system_statistics(int system);
// When loaded.type_name of the system is not the type its statistics belong to,
// they are cleared and the new name is kept.
void follow_type_change(const LoadedType& loaded, int system);
