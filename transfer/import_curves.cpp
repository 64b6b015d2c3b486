// The curve blocks of a type block: each row read with its continuation line
// and stored by its conversion.

#include <algorithm>
#include <initializer_list>

#include "run/run_state.h"
#include "transfer/conversions.h"
#include "transfer/import_lookups.h"
#include "typedb/globals.h"

namespace {

enum class Store { curve, c2, phase };
enum class Extra { no, first, other };

struct CurveBlock {
    LineWords words;
    int second_length;
    LineWords continuation;
    int continuation_length;
    Store store;
    int row;     // store_curve_points' row
    int target;  // its target, or which of the C2 and phase limits
    Extra extra = Extra::no;
};

LineWords W(std::initializer_list<std::string_view> required,
            std::initializer_list<std::string_view> excluded = {}) {
    LineWords w{{}, {}};
    std::copy(required.begin(), required.end(), w.required);
    std::copy(excluded.begin(), excluded.end(), w.excluded);
    return w;
}

const CurveBlock kBlocks[] = {
    {W({"ref", "upper a"}, {"off"}), 5, W({"ref", "up", " a"}), 5, Store::curve, 0, 0},
    {W({"ref", "low", " a"}, {"off"}), 5, W({"ref", "low", " a"}), 5, Store::curve, 0, 1},
    {W({"comp", "a"}, {"off"}), 5, W({"comp", "a"}), 5, Store::curve, 0, 2},
    {W({"master", "cur"}, {"off"}), 5, W({"master", "cur"}), 5, Store::curve, 0, 5},
    {W({"master", "co"}, {"off"}), 5, W({"master", "co"}), 5, Store::curve, 0, 4},
    {W({"master", "test"}, {"off"}), 5, W({"master", "test"}), 5, Store::curve, 0, 6},
    {W({"ref", "up", "b"}, {"off"}), 5, W({"ref", "up", " b"}), 5, Store::curve, 1, 0},
    {W({"ref", "low", " b"}, {"off"}), 5, W({"ref", "low", " b"}), 5, Store::curve, 1, 1},
    {W({"ref", "upper c"}, {"off"}), 5, W({"ref", "upper c"}), 5, Store::curve, 2, 0},
    {W({"ref", "lower c"}, {"off"}), 5, W({"ref", "lower c"}), 5, Store::curve, 2, 1},
    {W({"ref", "up", " d"}, {"off"}), 5, W({"ref", "up", " d"}), 5, Store::curve, 3, 0},
    {W({"ref", "low", " d"}, {"off"}), 5, W({"ref", "low", " d"}), 5, Store::curve, 3, 1},
    {W({"comp", "out"}, {"off"}), 5, W({"comp", "out"}), 5, Store::curve, 0, 3},
    {W({"user", "fit", "ref"}, {"off"}), 5, W({"user", "fit", "ref"}), 5, Store::curve, 0, 7},
    {W({"ref", "2-upper"}), 8, W({"ref", "2-upper"}), 8, Store::curve, 0, 8, Extra::first},
    {W({"ref", "2-lower"}), 8, W({"ref", "2-lower"}), 8, Store::curve, 0, 9, Extra::other},
    {W({"ref", "3-upper"}), 8, W({"ref", "3-upper"}), 8, Store::curve, 0, 10, Extra::other},
    {W({"ref", "3-lower"}), 8, W({"ref", "3-lower"}), 8, Store::curve, 0, 11, Extra::other},
    {W({"ref", "c2-upper"}), 8, W({"ref", "c2-upper"}), 8, Store::c2, 0, 1},
    {W({"ref", "c2-lower"}), 8, W({"ref", "c2-lower"}), 8, Store::c2, 0, 2},
    {W({"ref", "ph-upper"}), 9, W({"ref", "ph-upper"}), 9, Store::phase, 0, 0},
    {W({"ref", "ph-lower"}), 9, W({"ref", "ph-lower"}), 9, Store::phase, 0, 1},
    {W({"ref", "thd-upper"}), 9, W({"ref", "thd-upper"}), 9, Store::curve, 6, 12},
    {W({"ref", "thd-lower"}), 9, W({"ref", "thd-lower"}), 9, Store::curve, 6, 13},
    {W({"ref", "noise"}), 9, W({"ref", "noise"}), 9, Store::curve, 7, 14},
    {W({"ref", "bl-upper"}), 9, W({"ref", "bl-upper"}), 9, Store::curve, 8, 15},
    {W({"ref", "bl-lower"}), 9, W({"ref", "bl-lower"}), 9, Store::curve, 8, 16},
    {W({"ref", "r23-upper"}), 10, W({"ref", "r23-upper"}), 9, Store::curve, 8, 17},
    {W({"ref", "r23-lower"}), 9, W({"ref", "r23-lower"}), 9, Store::curve, 8, 18},
};

void store(const CurveBlock& b, int count, int start, bool head_on) {
    const double* v = g_transfer.import_row_buffer;
    switch (b.store) {
        case Store::curve:
            store_curve_points(b.row, v, count, start, b.target, head_on);
            break;
        case Store::c2:
            store_c2_limit_points(v, count, start, b.target, run_state.curve_unit_offset[0][4]);
            break;
        case Store::phase:
            store_phase_limit_points(v, count, start, b.target);
            break;
    }
}

}  // namespace

void read_curve_blocks(ImportContext& c) {
    std::int16_t& extra = g_extra_limits_on[0][0];
    for (const CurveBlock& b : kBlocks) {
        if (b.extra == Extra::other && extra != 1) continue;
        const LineWords first{{b.words.required[0], b.words.required[1], b.words.required[2]},
                              {b.words.excluded[0], {}}};
        const int count = read_curve_row(c.block, c.place, c.line, b.second_length, first, "");
        const bool head_on = count > 0 && find_text_nocase(c.line.value, "on").has_value();
        if (b.extra == Extra::first) extra = head_on ? 1 : 0;
        if (count == 0) {
            if (b.extra == Extra::other) extra = 0;
            continue;
        }
        // A row headed OFF carries zeros, not a curve: the curve stays.
        if (b.extra == Extra::no && c.line.value.rfind("off", 0) == 0) continue;
        // The volts or dB of the output compression follow its head.
        if (b.store == Store::curve && b.target == 3) {
            if (find_text_nocase(c.line.value, "volt")) g_out_comp_lin_log[0] = 1;
            if (find_text_nocase(c.line.value, "db")) g_out_comp_lin_log[0] = 0;
        }
        store(b, count, 0, head_on);
        if (count >= g_setup.POINT[0]) continue;
        // The second upper limit is stored whatever its head: all of it.
        if (b.extra == Extra::other && extra != 1) continue;
        const int more =
            read_curve_row(c.block, c.place, c.line, b.continuation_length, b.continuation, "126");
        if (more > 0) store(b, more, 126, head_on);
    }
}
