#pragma once
// The sweep plan: the test frequencies of generator slots 0..3 in playing
// order, the duration of each point and the cumulative end sample of each,
// made from a system's sweep fields.

#include <cstdint>

struct LoadedType;

// Whether a plan can be made from these values (an end frequency above the
// rate's highest usable frequency counts as that frequency).
bool sweep_plannable(std::int16_t start, std::int32_t end, std::int16_t points);
// 0 when the plan was made, 1 when the arguments were rejected (nothing
// changes then). An end frequency above the rate's highest usable frequency
// is limited to it.
int init_osc_PC_setup(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                      std::int16_t points, std::int16_t system);
// The entry every caller uses: values below 1 leave the previous plan; a
// rejection is the fatal "-osc 1" box.
void init_osc_setup_or_exit(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                            std::int16_t points, std::int16_t system);

void fill_log_frequencies();
void reverse_point_frequencies();
void plan_point_durations(const LoadedType& loaded);
// The minimum point duration in samples for the planned system's options.
int minimum_point_samples(const LoadedType& loaded, int system, int rate);
