#pragma once
// The analysis's block filters of one test point, run ahead side by side.
//
// A point makes the same calls as the point before it, on its own windows,
// so the calls of point k are predicted from those of point k - 1 and all of
// them are filtered together in SIMD lanes, each chain as soon as its input
// and state are known. A call takes its prediction only when its record,
// state and input are bit for bit those the prediction started from, and
// filters as always otherwise: the codes are the same either way.

#include <cstdint>

#include "engine/filter_bank.h"

// Around one analysis run; outside a run every call filters as always.
void batch_begin_run(const LoadedType& loaded, int s, int t);
void batch_end_run();
void batch_begin_point(int k);

// `buffer` now holds the window of ring r at this point, found from `base`
// (get_point_window_next).
void batch_note_window(const std::int32_t* buffer, int r, int base);
// `buffer` was written by something the batch does not follow.
void batch_note_other(const std::int32_t* buffer);

// Calls of the current or last run, and those served from a prediction.
long batch_calls_made();
long batch_calls_served();

// One block filter call (after the reset of point 0). True when it was served
// from its prediction: `out` and `st` then hold what filtering gives.
bool batch_block_call(const FilterCoefs& rec, bool per_point, FilterState& st, int sections,
                      bool highpass, bool gain, const std::int32_t* in, int n, std::int32_t* out);
