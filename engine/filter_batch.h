#pragma once
// The per-point work of the batched block filters (batched_filters.cpp),
// kept in the engine's state so a reset clears it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "engine/filter_bank.h"

namespace filter_batch {

struct Source {
    enum Kind { none, window, call } kind = none;
    int ring = 0, base = 0;  // window
    int index = 0;           // call of the same point
};

struct Call {
    const FilterCoefs* rec;
    bool per_point;
    FilterState* st;
    int sections;
    bool highpass, gain;
    Source input;
};

struct Prediction {
    const FilterCoefs* rec = nullptr;
    FilterState* st = nullptr;
    int sections = 0;
    bool highpass = false, gain = false;
    bool ok = false, used = false;
    int n = 0, level = 0;
    int state_from = -1;  // the prediction before this one on the same state
    int input_from = -1;  // the prediction whose output this one reads
    const std::int32_t* input = nullptr;
    FilterState start, end;
    std::vector<std::int32_t>* out = nullptr;
};

struct Window {
    int ring, base;
    bool ok;
    const std::int32_t* samples;
    int length;
};

struct Batch {
    bool active = false;
    // The run's type, from its begin: the windows are predicted from it.
    const LoadedType* loaded = nullptr;
    int s = 0, t = 0, k = 0;
    bool predicted = false;
    std::vector<Call> calls, previous;
    std::vector<Prediction> predictions;
    std::deque<Window> windows;
    std::vector<std::pair<const std::int32_t*, Source>> writers;
    // Reused from point to point, so a point allocates nothing once warm.
    std::deque<std::vector<std::int32_t>> pool;
    std::size_t pool_used = 0;

    std::vector<std::int32_t>* take_buffer(int n) {
        if (pool_used == pool.size()) pool.emplace_back();
        auto* b = &pool[pool_used++];
        b->resize(static_cast<std::size_t>(std::max(n, 1)));
        return b;
    }
};

}  // namespace filter_batch
