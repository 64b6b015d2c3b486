/*
 * Serves block filter calls from work done in advance. At the first call of a point after point 0,
 * the calls recorded at the previous point become predictions on the new windows, sorted into
 * dependency levels and filtered in lanes; that call and those after it are compared with them
 * and, on a match, take over output and end state. All of this lives in engine_state.filter_batch,
 * which also tracks what last wrote a buffer. The order is batch_begin_run, then batch_begin_point
 * for a point, then the buffer notes ahead of the calls that read those buffers.
 */
#include "engine/batched_filters.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "engine/analysis_state.h"
#include "engine/engine_state.h"
#include "engine/filter_batch.h"
#include "engine/filter_lanes.h"
#include "engine/response.h"

namespace {

using namespace filter_batch;

// Looks a buffer up by address; an address not seen before gets a default Source, the same mark
// batch_note_other sets.
Source& writer_of(const std::int32_t* buffer) {
    auto& w = engine_state.filter_batch.writers;
    for (auto& [b, src] : w)
        if (b == buffer) return src;
    w.emplace_back(buffer, Source{});
    return w.back().second;
}

// Calls on the same ring and base share one Window per point, so the samples are copied once. A
// window not yet fully captured is kept with ok false and its calls go unpredicted: start 1000 and
// length 480 need a write position of at least 1480.
const Window* window_of(int ring, int base) {
    auto& b = engine_state.filter_batch;
    for (const auto& w : b.windows)
        if (w.ring == ring && w.base == base) return &w;
    int base_copy = base;
    const PointWindow win = get_point_window_next(*b.loaded, ring, b.s, b.k, base_copy, b.t);
    auto* pos = engine_state.capture_view.write_position;
    Window w{ring, base, false, nullptr, win.length};
    // A copy, not the ring itself: the check when the call comes must see
    // the very samples that were filtered, even if the ring moved on.
    if (ring >= 0 && ring < kMeasureRings &&
        (!pos || pos(ring) >= static_cast<long long>(win.start) + win.length)) {
        auto* copy = b.take_buffer(win.length);
        copy->resize(static_cast<std::size_t>(win.length));
        copy_from_ring(ring, win.start, win.length, copy->data());
        w.ok = true;
        w.samples = copy->data();
    }
    b.windows.push_back(w);
    return &b.windows.back();
}

// Hands `run` the ok predictions level by level, a level's in batches of up
// to `lanes` of one length.
template <typename Run>
void for_each_batch(const std::vector<int>& level, int levels, int lanes, Run run) {
    // Rescans from the first open prediction to gather equal lengths: with 4 lanes, lengths 480,
    // 480, 960, 480 in one level give the batches {0, 1, 3} and {2}.
    const auto& preds = engine_state.filter_batch.predictions;
    const int count = static_cast<int>(preds.size());
    std::vector<bool> done(count);
    // Limits lanes to 8, as the jobs array in predict_point does.
    int batch[8];
    for (int l = 1; l <= levels; ++l) {
        for (int i = 0; i < count; ++i) {
            if (!preds[i].ok || done[i] || level[i] != l) continue;
            int size = 0;
            for (int j = i; j < count && size < lanes; ++j) {
                if (!preds[j].ok || done[j] || level[j] != l || preds[j].n != preds[i].n) continue;
                done[j] = true;
                batch[size++] = j;
            }
            run(batch, size);
        }
    }
}

void predict_point() {
    auto& b = engine_state.filter_batch;
    b.predicted = true;
    b.predictions.assign(b.previous.size(), Prediction{});
    b.windows.clear();
    int levels = 0;
    for (std::size_t i = 0; i < b.previous.size(); ++i) {
        const Call& c = b.previous[i];
        Prediction& p = b.predictions[i];
        // Per-point records lie next to each other in point order, so this point's is one further
        // on; a shared record stays the same.
        p.rec = c.rec + (c.per_point ? 1 : 0);
        p.st = c.st;
        p.sections = c.sections;
        p.highpass = c.highpass;
        p.gain = c.gain;
        int level = 0;
        if (c.input.kind == Source::window) {
            const Window* w = window_of(c.input.ring, c.input.base);
            if (!w->ok) continue;
            p.input = w->samples;
            p.n = w->length;
        } else if (c.input.kind == Source::call) {
            // The index is below i, because a call can only read what an earlier call of its point
            // wrote, so this entry is already filled in.
            const Prediction& from = b.predictions[c.input.index];
            if (!from.ok) continue;
            p.input = from.out->data();
            p.input_from = c.input.index;
            p.n = from.n;
            level = from.level;
        } else {
            continue;
        }
        // The state as the calls before this one in the point leave it: as it
        // is now, or as the last prediction on it ends.
        p.start = *c.st;
        bool state_known = true;
        // The nearest earlier prediction on the same state decides. If it could not be made, its
        // end state is unknown and this call drops out too.
        for (std::size_t q = i; q-- > 0;) {
            if (b.predictions[q].st != c.st) continue;
            state_known = b.predictions[q].ok;
            p.state_from = static_cast<int>(q);
            level = std::max(level, b.predictions[q].level);
            break;
        }
        if (!state_known) continue;
        p.level = level + 1;
        p.out = b.take_buffer(p.n);
        p.ok = true;
        levels = std::max(levels, p.level);
    }
    // Levels as soon as inputs and states allow, and as late as their
    // followers allow; a batch costs about its longest cascade, so the
    // cheaper of the two runs.
    const int count = static_cast<int>(b.predictions.size());
    // height is the longest chain from a prediction through its followers; walking backwards works
    // because input_from and state_from point to lower indices. With 3 levels, a prediction
    // without followers may wait until level 3, while the head of a chain of three must run at
    // level 1.
    std::vector<int> soon(count), late(count), height(count, 1);
    for (int i = count; i-- > 0;) {
        const Prediction& p = b.predictions[i];
        if (!p.ok) continue;
        for (int from : {p.input_from, p.state_from})
            if (from >= 0) height[from] = std::max(height[from], height[i] + 1);
    }
    for (int i = 0; i < count; ++i) {
        soon[i] = b.predictions[i].level;
        late[i] = levels - height[i] + 1;
    }
    const int lanes = filter_lane_width();
    // Cascades of 4 and 2 sections cost 4 in one batch but 6 in two.
    auto cost = [&](const std::vector<int>& level) {
        int sum = 0;
        for_each_batch(level, levels, lanes, [&](const int* batch, int size) {
            int sections = 0;
            for (int j = 0; j < size; ++j)
                sections = std::max(sections, b.predictions[batch[j]].sections);
            sum += sections;
        });
        return sum;
    };
    const std::vector<int>& level = cost(late) < cost(soon) ? late : soon;
    for_each_batch(level, levels, lanes, [&](const int* batch, int size) {
        LaneJob jobs[8];
        for (int j = 0; j < size; ++j) {
            Prediction& p = b.predictions[batch[j]];
            // The prediction that leaves this state ran at a lower level, so its end is final.
            // start is kept for the later comparison while the lanes work on end.
            if (p.state_from >= 0) p.start = b.predictions[p.state_from].end;
            p.end = p.start;
            jobs[j] =
                LaneJob{p.rec->c, p.end.w, p.sections, p.highpass, p.gain, p.input, p.out->data()};
        }
        run_filter_lanes(jobs, size, b.predictions[batch[0]].n);
    });
}

}  // namespace

void batch_begin_run(const LoadedType& loaded, int s, int t) {
    auto& b = engine_state.filter_batch;
    b.active = filter_lane_width() > 1;
    b.loaded = &loaded;
    b.s = s;
    b.t = t;
    // A negative k makes batch_block_call decline until the first batch_begin_point.
    b.k = -1;
    b.calls.clear();
    b.previous.clear();
    b.predictions.clear();
    b.writers.clear();
    b.pool_used = 0;
    engine_state.filter_calls_served = engine_state.filter_calls_made = 0;
}

long batch_calls_made() {
    return engine_state.filter_calls_made;
}

long batch_calls_served() {
    return engine_state.filter_calls_served;
}

// Also drops the pointer to loaded, which must stay valid until here. The counters lie outside the
// Batch, so they can still be read afterwards.
void batch_end_run() {
    engine_state.filter_batch = Batch{};
}

void batch_begin_point(int k) {
    auto& b = engine_state.filter_batch;
    if (!b.active) return;
    b.k = k;
    // The finished point's calls become the pattern for this one. Resetting pool_used lets the
    // buffers be handed out again, so the predictions and windows that point into them have to go
    // as well.
    std::swap(b.previous, b.calls);
    b.calls.clear();
    b.predictions.clear();
    b.windows.clear();
    b.pool_used = 0;
    b.predicted = false;
    // What a call of the last point wrote is no input this point can predict.
    for (auto& [buffer, src] : b.writers)
        if (src.kind == Source::call) src = Source{};
}

// Keeps ring and base, not samples: predict_point looks up the next point's window from the same
// base, and the sample comparison rejects the prediction if that base no longer holds.
void batch_note_window(const std::int32_t* buffer, int r, int base) {
    if (engine_state.filter_batch.active) writer_of(buffer) = Source{Source::window, r, base, 0};
}

void batch_note_other(const std::int32_t* buffer) {
    if (engine_state.filter_batch.active) writer_of(buffer) = Source{};
}

bool batch_block_call(const FilterCoefs& rec, bool per_point, FilterState& st, int sections,
                      bool highpass, bool gain, const std::int32_t* in, int n, std::int32_t* out) {
    auto& b = engine_state.filter_batch;
    if (!b.active || b.k < 0) return false;
    try {
        if (b.k > 0 && !b.predicted) predict_point();
        // Copied before the output's entry is written, so a call that filters in place still
        // records where its input came from.
        const Source input = writer_of(in);
        b.calls.push_back(Call{&rec, per_point, &st, sections, highpass, gain, input});
        writer_of(out) = Source{Source::call, 0, 0, static_cast<int>(b.calls.size() - 1)};
    } catch (const std::bad_alloc&) {
        // Short of memory: the rest of the run filters as always.
        engine_state.filter_batch = Batch{};
        return false;
    }
    ++engine_state.filter_calls_made;
    for (auto& p : b.predictions) {
        // The first unused prediction on this state is spent whether it fits or not, so the nth
        // call on a state meets the nth prediction for it.
        if (p.used || p.st != &st) continue;
        p.used = true;
        if (!p.ok) return false;
        const auto bytes = static_cast<std::size_t>(n) * sizeof(std::int32_t);
        // Length is compared before samples, so memcmp stays within p.input. A chained prediction
        // assumed that the ones before it held; if the real state or input differs, it is rejected
        // here with out and st untouched, and the caller has to filter.
        if (p.rec != &rec || p.sections != sections || p.highpass != highpass || p.gain != gain ||
            p.n != n || std::memcmp(&p.start, &st, sizeof st) != 0 ||
            std::memcmp(p.input, in, bytes) != 0)
            return false;
        std::memcpy(out, p.out->data(), bytes);
        st = p.end;
        ++engine_state.filter_calls_served;
        return true;
    }
    return false;
}
