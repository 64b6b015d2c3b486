#pragma once
// The adaptive limits in memory: the running averages of the approved units
// of each test system and curve kind, and the working limit curves moved by
// the drift of those averages from their reference. s is a test system
// 0..2, t a chain step 0..3, k a kind 0..8 (channel A, B, C, D, C2, phase,
// THD, Bl, R-23).

#include <cstdint>

struct LoadedType;

// The digit of a kind in table fields and curve keys: 0..6, 8, 9.
int ai_kind_digit(int k);
// Where kind k's block starts in the measured curves (input_data) and in the
// working limits of system s.
int ai_input_offset(int k);
int ai_limit_offset(int s, int k);

// Whether the type in system s measures kind k at chain step t.
bool ai_kind_measured(const LoadedType& loaded, int s, int k, int t);

// The running average of kind k of system s after one more unit x over
// count n: the mean of n values R and x, rounded to the nearest.
std::int16_t ai_next_average(std::int16_t average, std::int64_t n, std::int16_t x);

// Folds the approved unit's curves into the running averages, which are
// held, like the reference averages, on the stored scale of each kind.
void update_ai_averages(LoadedType& loaded, int s, int t);
void count_ai_included(LoadedType& loaded, int s, int t);
void shift_ai_limits(LoadedType& loaded, int s, int t);
void shift_ai_limits_of_kind(LoadedType& loaded, int s, int k, int t);
// Codes: 1..4 channel A..D, 5 all, 7 second band, 8 third band, 9 C2,
// 10 phase, 11 THD, 13 Bl, 14 R-23; any other copies nothing.
void save_ai_limits(LoadedType& loaded, int s, int code);
void restore_ai_limits(LoadedType& loaded, int s, int code, int t);
void take_over_ai_averages(LoadedType& loaded);
void clear_ai_include_flags();

// The count a kind's averages stop at: the largest its 8-digit fields hold
// (the running sum of an average is taken in 64 bits).
inline constexpr std::int32_t AI_COUNT_MAX = 99999999;
