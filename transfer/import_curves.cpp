// The curve blocks of a type block: each row read with its continuation line
// and stored by its conversion.

#include <algorithm>

#include "run/run_state.h"
#include "transfer/conversions.h"
#include "transfer/import_lookups.h"
#include "transfer/state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kBreak = 126;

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

const auto L = by_label;

// Each row by its label as the export writes it; a row without its
// compensation curve is headed "Compensation A", its continuation always
// "Compensation Curve".
const CurveBlock kBlocks[] = {
    {L("Reference Upper A"), 5, L("Reference Upper A"), 5, Store::curve, 0, 0},
    {L("Reference Lower A"), 5, L("Reference Lower A"), 5, Store::curve, 0, 1},
    {L("Compensation Curve|Compensation A"), 5, L("Compensation Curve|Compensation A"), 5,
     Store::curve, 0, 2},
    {L("Master Curve"), 5, L("Master Curve"), 5, Store::curve, 0, 5},
    {L("Master CO-Curve"), 5, L("Master CO-Curve"), 5, Store::curve, 0, 4},
    {L("Master Test"), 5, L("Master Test"), 5, Store::curve, 0, 6},
    {L("Reference Upper B"), 5, L("Reference Upper B"), 5, Store::curve, 1, 0},
    {L("Reference Lower B"), 5, L("Reference Lower B"), 5, Store::curve, 1, 1},
    {L("Reference Upper C"), 5, L("Reference Upper C"), 5, Store::curve, 2, 0},
    {L("Reference Lower C"), 5, L("Reference Lower C"), 5, Store::curve, 2, 1},
    {L("Reference Upper D"), 5, L("Reference Upper D"), 5, Store::curve, 3, 0},
    {L("Reference Lower D"), 5, L("Reference Lower D"), 5, Store::curve, 3, 1},
    {L("Compress Output"), 5, L("Compress Output"), 5, Store::curve, 0, 3},
    {L("User Fit Reference"), 5, L("User Fit Reference"), 5, Store::curve, 0, 7},
    {L("Reference 2-Upper"), 8, L("Reference 2-Upper"), 8, Store::curve, 0, 8, Extra::first},
    {L("Reference 2-Lower"), 8, L("Reference 2-Lower"), 8, Store::curve, 0, 9, Extra::other},
    {L("Reference 3-Upper"), 8, L("Reference 3-Upper"), 8, Store::curve, 0, 10, Extra::other},
    {L("Reference 3-Lower"), 8, L("Reference 3-Lower"), 8, Store::curve, 0, 11, Extra::other},
    {L("Reference C2-Upper"), 8, L("Reference C2-Upper"), 8, Store::c2, 0, 1},
    {L("Reference C2-Lower"), 8, L("Reference C2-Lower"), 8, Store::c2, 0, 2},
    {L("Reference Ph-Upper"), 9, L("Reference Ph-Upper"), 9, Store::phase, 0, 0},
    {L("Reference Ph-Lower"), 9, L("Reference Ph-Lower"), 9, Store::phase, 0, 1},
    {L("Reference Thd-Upper"), 9, L("Reference Thd-Upper"), 9, Store::curve, 6, 12},
    {L("Reference Thd-Lower"), 9, L("Reference Thd-Lower"), 9, Store::curve, 6, 13},
    {L("Reference Noise"), 9, L("Reference Noise"), 9, Store::curve, 7, 14},
    {L("Reference Bl-Upper"), 9, L("Reference Bl-Upper"), 9, Store::curve, 8, 15},
    {L("Reference Bl-Lower"), 9, L("Reference Bl-Lower"), 9, Store::curve, 8, 16},
    {L("Reference R23-Upper"), 10, L("Reference R23-Upper"), 9, Store::curve, 8, 17},
    {L("Reference R23-Lower"), 9, L("Reference R23-Lower"), 9, Store::curve, 8, 18},
};

void store(LoadedType& loaded, const CurveBlock& b, int count, int start, bool head_on) {
    const double* v = g_transfer.import_row_buffer;
    switch (b.store) {
        case Store::curve:
            store_curve_points(loaded, b.row, v, count, start, b.target, head_on);
            break;
        case Store::c2:
            store_c2_limit_points(loaded, v, count, start, b.target,
                                  run_state.curve_unit_offset[0][4]);
            break;
        case Store::phase:
            store_phase_limit_points(loaded, v, count, start, b.target);
            break;
    }
}

// Where the row just read starts: the line before the search position.
std::int64_t row_start(const ImportContext& c) {
    return std::max<std::int64_t>(c.place.found, 0);
}

// The change log names a row whose values lay beyond its scale: they are
// stored at its edge.
void note_beyond_scale(ImportContext& c, std::int64_t at) {
    const int n = g_transfer.points_beyond_scale;
    if (n == 0) return;
    c.notes.push_back("Line " + std::to_string(file_line(c, at)) + " " + line_as_written(c, at) +
                      ": " + std::to_string(n) + (n == 1 ? " value" : " values") +
                      " beyond the scale stored at its edge\n");
}

}  // namespace

void read_curve_blocks(ImportContext& c) {
    std::int16_t& extra = c.loaded.extra_limits_on[0][0];
    const int points = c.loaded.setup.POINT[0];
    // A row holds every point, or its first 126 with the rest on its
    // continuation line; fewer contradict the point count. Values past the
    // points (a row of a type with more of them) are stored and not used,
    // as the read takes them.
    auto fits = [&](int written, int first) {
        const int expected =
            first == 0 && written == kBreak && points > kBreak ? kBreak : points - first;
        if (written == expected) return true;
        if (written > expected && expected == points - first) {
            const std::int64_t at = row_start(c);
            const int past = written - expected;
            c.notes.push_back("Line " + std::to_string(file_line(c, at)) + " " +
                              line_as_written(c, at) + ": " + std::to_string(past) +
                              (past == 1 ? " value" : " values") + " past the " +
                              std::to_string(points) + " test points not used\n");
            return true;
        }
        c.refusal = "the row holds " + std::to_string(written) + " values for " +
                    std::to_string(points) + " test points" +
                    (first > 0 ? " (" + std::to_string(first) + " on the line before)" : "");
        c.refusal_at = row_start(c);
        return false;
    };
    // A value of a row that is no number refuses the type, as a curve point
    // of a table does.
    auto numbers = [&](const std::string& no_number) {
        if (no_number.empty()) return true;
        c.refusal = no_number + " is not a number";
        c.refusal_at = row_start(c);
        return false;
    };
    for (const CurveBlock& b : kBlocks) {
        if (b.extra == Extra::other && extra != 1) continue;
        int written = 0;
        std::string no_number;
        int count = read_curve_row(c.block, c.place, c.line, b.second_length, b.words, "", &written,
                                   &no_number);
        // A continuation line is no row's beginning: its first row is missing.
        if (count > 0 && find_text_nocase(c.line.value, "126")) count = 0;
        const bool head_on = count > 0 && find_text_nocase(c.line.value, "on").has_value();
        if (b.extra == Extra::first) extra = head_on ? 1 : 0;
        if (count == 0) {
            c.missing.push_back(missing_label(b.words));
            if (b.extra == Extra::other) extra = 0;
            continue;
        }
        if (!fits(written, 0) || !numbers(no_number)) return;
        const std::int64_t first_line = row_start(c);
        // A row headed OFF carries zeros, not a curve: the curve stays.
        if (b.extra == Extra::no && c.line.value.rfind("off", 0) == 0) continue;
        // The volts or dB of the output compression follow its head.
        if (b.store == Store::curve && b.target == 3) {
            if (find_text_nocase(c.line.value, "volt")) c.loaded.out_comp_lin_log[0] = 1;
            if (find_text_nocase(c.line.value, "db")) c.loaded.out_comp_lin_log[0] = 0;
        }
        g_transfer.points_beyond_scale = 0;
        store(c.loaded, b, count, 0, head_on);
        note_beyond_scale(c, first_line);
        if (count >= points) continue;
        // The second upper limit is stored whatever its head: all of it.
        if (b.extra == Extra::other && extra != 1) continue;
        const int more = read_curve_row(c.block, c.place, c.line, b.continuation_length,
                                        b.continuation, "126", &written, &no_number);
        if (more == 0) {
            c.missing.push_back(missing_label(b.continuation) + " # 126");
            continue;
        }
        if (!fits(written, kBreak) || !numbers(no_number)) return;
        g_transfer.points_beyond_scale = 0;
        store(c.loaded, b, more, kBreak, head_on);
        note_beyond_scale(c, row_start(c));
    }
}
