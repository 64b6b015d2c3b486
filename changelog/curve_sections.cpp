/*
 * Compares the stored curves of a type with the working curves and logs how many points differ, or
 * that a curve has appeared or gone. Everything rests on differing_points, which reads the stored
 * record into the working buffer, counts against a saved copy and puts that copy back. Its result
 * separates a missing record (-1) from an equal curve (0): curve_line is silent for both, while
 * the compensation and master sections turn a missing record into ON and OFF lines. The phase
 * section also raises the adaptive flags in g_ai_limits_changed.
 */
#include <algorithm>
#include <vector>

#include "changelog/sections.h"
#include "changelog/state.h"
#include "curves/display.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/ph_curve_table.h"
#include "typedb/typedb_state.h"

namespace changelog {

// Indexed by adaptive kind. The comparison in log_phase_limit_changes sets entries to 1 and does
// not clear them, so an old flag survives until something else resets it.
std::int16_t g_ai_limits_changed[AI_KINDS] = {};

namespace {

// A channel shown in dB SPL holds its curves shifted down by its display
// shift; the stored curves carry it.
int spl_shift_codes(const LoadedType& loaded, int channel, int s = 0) {
    return held_shift_steps(loaded.setup, s, channel);
}

// Loads a stored curve over its working curve through `read`, counts the
// points that differ from the working points (plus `shift`) and puts the
// working points back. -1 when the record is missing.
template <typename Read>
int differing_points(const LoadedType& loaded, std::int16_t* working, int shift, Read read) {
    // A curve without a working buffer gives the same -1 as a missing record.
    if (!working) return -1;
    const int n = curve_points_of(loaded.setup, 0);
    // The read overwrites the working buffer, so its points must be saved first.
    std::vector<std::int16_t> kept(working, working + n);
    int count = -1;
    if (read() == 0) {
        count = 0;
        // After the read, working holds the stored points and kept the in-memory ones. With a
        // shift of 100, a kept 1900 matches a stored 2000.
        for (int i = 0; i < n; ++i) count += kept[i] + shift != working[i] ? 1 : 0;
    }
    // Runs after a failed read too, so the working curve is put back whatever the read left in the
    // buffer.
    std::copy(kept.begin(), kept.end(), working);
    return count;
}

// The buffer and the record are chosen by the same index and system; they must agree, or the count
// would compare a buffer that the read did not fill.
int differing_curve_points(const LoadedType& loaded, const char* type_name, int index, int shift,
                           int s = 0) {
    return differing_points(loaded, curve_read_target(loaded.curves, index, s), shift,
                            [&] { return read_curve_record(type_name, s, index, 0); });
}

// Writes the "in: n points" line of a changed curve and counts it.
void curve_line(Entry& e, int n, const char* line) {
    // Drops both 0 (equal) and -1 (nothing stored to compare with).
    if (n <= 0) return;
    e.count_item();
    e.print(line, n);
    e.count_curve();
}

// Meant for a presence that differs, so the new state is simply the opposite of the stored one.
void presence_lines(Entry& e, const char* label, bool stored) {
    e.count_item();
    e.print("%sfrom: %s\n", label, stored ? "ON" : "OFF");
    e.print("%s%s\n", kTo.data(), stored ? "OFF" : "ON");
}

const char* on_off(int on) {
    return on ? "ON " : "OFF";
}

}  // namespace

// Upper and lower limits alternate from curve 4 on: A uses 4 and 5, B 6 and 7, C 8 and 9, D 10 and
// 11. Channel C is compared without a display shift. The doubled %% leaves a %d in the text for
// curve_line to fill with the count.
void log_limit_changes(Entry& e, const char* type_name, int channel, long stored_valid) {
    if (stored_valid != 1 || channel < 0 || channel > 3) return;
    const int shift = channel == GROUP_C ? 0 : spl_shift_codes(e.loaded, channel);
    const char letter = static_cast<char>('A' + channel);
    const int upper = differing_curve_points(e.loaded, type_name, 4 + 2 * channel, shift);
    curve_line(e, upper,
               format("Channel %c Upper limit changed    in: %%d points\n", letter).c_str());
    const int lower = differing_curve_points(e.loaded, type_name, 5 + 2 * channel, shift);
    curve_line(e, lower,
               format("Channel %c Lower limit changed    in: %%d points\n", letter).c_str());
}

void log_limit_c2_changes(Entry& e, const char* type_name, long stored_valid) {
    if (stored_valid != 1) return;
    curve_line(e, differing_curve_points(e.loaded, type_name, 32, 0),
               "Channel C Upper limit changed    in: %d points\n");
    curve_line(e, differing_curve_points(e.loaded, type_name, 33, 0),
               "Channel C Lower limit changed    in: %d points\n");
}

// Reading curve 28 also sets extra_limits_on, and that side effect is how the stored switch is
// learned. The in-memory switch is therefore saved first and put back after the read; a missing
// record counts as off.
void log_extra_limit_changes(Entry& e, const char* type_name) {
    const std::int16_t held = e.loaded.extra_limits_on[0][0];
    // The stored switch is the LIN_LOG of the stored second upper band.
    std::int16_t stored = 0;
    differing_points(e.loaded, curve_read_target(e.loaded.curves, 28, 0), 0, [&] {
        const std::int16_t found = read_curve_record(type_name, 0, 28, 0);
        stored = found == 0 ? e.loaded.extra_limits_on[0][0] : 0;
        return found;
    });
    e.loaded.extra_limits_on[0][0] = held;
    if (stored != held) {
        e.count_item();
        e.print("Tree limit ch A changed        from: %s\n", on_off(stored));
        e.print("%s%s\n", kTo.data(), on_off(held));
    }
    // The four curves are compared only while the in-memory switch is on; curve 28 is read again
    // here, which is why the switch is restored once more at the end.
    if (held == 1) {
        const int shift = spl_shift_codes(e.loaded, GROUP_A);
        static const char* const kLines[4] = {"Channel A 2-Upper changed        in: %d points\n",
                                              "Channel A 2-Lower changed        in: %d points\n",
                                              "Channel A 3-Upper changed        in: %d points\n",
                                              "Channel A 3-Lower changed        in: %d points\n"};
        for (int i = 0; i < 4; ++i)
            curve_line(e, differing_curve_points(e.loaded, type_name, 28 + i, shift), kLines[i]);
    }
    e.loaded.extra_limits_on[0][0] = held;
}

// Presence is compared for each reason, but differing points are logged only for reason 20, a
// calibration. The given system selects the working curve, its shift and its presence flag alike.
void log_compensation_changes(Entry& e, const char* type_name, int reason, int system) {
    const int n = differing_curve_points(e.loaded, type_name, 0,
                                         spl_shift_codes(e.loaded, GROUP_A, system), system);
    const bool stored = n >= 0;
    const bool held = e.loaded.has_comp_curve[0][system] == 1;
    if (stored != held)
        presence_lines(e, "Compensation setup changed     ", stored);
    else if (stored && reason == 20)
        curve_line(e, n, "Compensation curve changed       in: %d points\n");
}

// When the master curve itself is being saved (reason 2), it counts as present even if its flag is
// not yet set. The flag is raised only for the comparison and gets its old value back before
// anything is written.
void log_master_changes(Entry& e, const char* type_name, int reason) {
    const std::int16_t kept = e.loaded.has_master_curve[0][0];
    if (reason == 2) e.loaded.has_master_curve[0][0] = 1;
    const int n =
        differing_curve_points(e.loaded, type_name, 17, spl_shift_codes(e.loaded, GROUP_A));
    const bool stored = n >= 0;
    const bool held = e.loaded.has_master_curve[0][0] == 1;
    e.loaded.has_master_curve[0][0] = kept;
    if (stored != held) {
        presence_lines(e, "Master curve setup changed     ", stored);
        return;
    }
    // The CO-curve is reached only when the master curve is present on both sides; otherwise the
    // ON and OFF lines already tell the change.
    if (!stored) return;
    curve_line(e, n, "Master curve curve changed       in: %d points\n");

    const int co = differing_curve_points(e.loaded, type_name, 19, 0);
    const bool co_stored = co >= 0;
    if (co_stored != (e.loaded.has_master_comp[0][0] == 1))
        presence_lines(e, "Master CO-curve changed        ", co_stored);
    else if (co_stored)
        curve_line(e, co, "Master CO-curve curve changed    in: %d points\n");
}

// Needs a best fit in memory; if none is stored, the count is -1 and nothing is written.
void log_best_fit_changes(Entry& e, const char* type_name) {
    if (e.loaded.has_best_fit != 1) return;
    curve_line(e, differing_curve_points(e.loaded, type_name, 22, 0),
               "Best Fit limit changed           in: %d points\n");
}

void log_phase_limit_changes(Entry& e, const char* type_name) {
    static const char* const kLines[PH_CURVE_KINDS] = {
        "Phase Upper limit changed        in: %d points\n",
        "Phase Lower limit changed        in: %d points\n",
        "Thd Upper limit changed          in: %d points\n",
        "Thd Lower limit changed          in: %d points\n",
        "Noise limit changed              in: %d points\n",
        "Bl Upper limit changed           in: %d points\n",
        "Bl Lower limit changed           in: %d points\n",
        "R-23 Upper limit changed          in: %d points\n",
        "R-23 Lower limit changed          in: %d points\n"};
    // The kinds after which a pair's adaptive flag is raised; noise has none.
    struct Pair {
        int last_kind;
        int ai_kind;
    };
    static const Pair kPairs[] = {{1, AI_PHASE}, {3, AI_THD}, {6, AI_BL}, {8, AI_R23}};
    // The curve count at the start of the current pair. If it is 2 and the upper or lower phase
    // limit differs, it has grown by the end of kind 1, and AI_PHASE is flagged provided AI_ON is
    // 1.
    std::int16_t curves_before = e.changed_curves;
    const Pair* pair = kPairs;
    for (int kind = 0; kind < PH_CURVE_KINDS; ++kind) {
        const int n = differing_points(e.loaded, ph_curve_block(e.loaded.curves, kind), 0,
                                       [&] { return read_ph_curve_record(type_name, 0, kind); });
        curve_line(e, n, kLines[kind]);
        // Moves the starting count past the noise curve, so that a change in noise alone does not
        // flag the Bl pair that follows.
        if (kind == 4) curves_before = e.changed_curves;
        if (kind == pair->last_kind) {
            if (e.changed_curves > curves_before && e.loaded.setup.AI_ON[0] == 1)
                g_ai_limits_changed[pair->ai_kind] = 1;
            curves_before = e.changed_curves;
            // Stays on the last pair instead of stepping past the array, because the loop reads
            // pair->last_kind for each kind.
            if (pair + 1 != std::end(kPairs)) ++pair;
        }
    }
}

}  // namespace changelog
