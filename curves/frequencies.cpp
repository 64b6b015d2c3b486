/*
 * Starts the frequency table pointer on zeros, keeping early reads valid.
 */
#include "curves/frequencies.h"

namespace {
const float kNoFrequencies[SYSTEM_COUNT][MAX_POINTS] = {};
}

const float (*g_point_frequency_table)[MAX_POINTS] = kNoFrequencies;
