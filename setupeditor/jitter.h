#pragma once
// Frequency jitter: the limits of the family selected in the Edit mode's
// graph widened by one test point on either side, the upper limit to the
// largest of a point and its neighbours, the lower to the smallest.

#include <cstdint>

struct LoadedType;

// Works on the selected curve and group of the graph, system 0.
void jitter_limit_curves(LoadedType& loaded);

// One block of n points: a three-point running maximum (upper) or minimum.
void jitter_upper_block(std::int16_t* block, int n);
void jitter_lower_block(std::int16_t* block, int n);
