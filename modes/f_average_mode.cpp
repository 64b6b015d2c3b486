/*
 * Lets a cursor mark a band of points, keeps the marks and a reference in the loaded type, and
 * builds the texts of the result panel. Opening saves the pulse settings in fm and clears them in
 * the type, and closing writes them back, so the two calls belong together as a pair. In between,
 * the mark functions read fm.cursor_point, and f_average_panel computes its values afresh from the
 * type on each call.
 */
#include "modes/f_average_mode.h"

#include <algorithm>
#include <cstdio>

#include "curves/units.h"
#include "modes/modes_state.h"
#include "run/evaluate.h"
#include "run/test_conditions.h"
#include "rundisplay/level_tests.h"
#include "typedb/typedb_state.h"

namespace {

auto& fm = modes_state.f_average_mode;

int points(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 1, MAX_POINTS);
}

// -1 stands for a mark that is not set, so point 0 is a valid mark.
bool marks_set(const TypeSetup& t) {
    return t.FAVE_START[0][0] != -1 && t.FAVE_END[0][0] != -1;
}

void enable_commands(int on) {
    fm.reset_on = fm.include_on = fm.group_on = fm.limits_on = on;
}

std::string printed(const char* format, double v) {
    char text[40];
    // The size limit cuts a long text to 39 characters instead of overrunning the buffer.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string level_text(const LoadedType& loaded, int code) {
    const TypeSetup& t = loaded.setup;
    const double level = raw_to_display_value(loaded, 0, static_cast<short>(code), t.lin_log[0][0],
                                              t.channel_gain[0][0]);
    // Either field being non-zero is enough to print dB instead of dBV.
    const bool spl = t.spl_gain[0][0] != 0 || t.spl_scale[0][0] != 0;
    return printed(spl ? "%7.2f dB " : "%7.2f dBV", level);
}

}  // namespace

void open_f_average_mode(LoadedType& loaded, int graph_cursor) {
    TypeSetup& t = loaded.setup;
    fm.fast_cursor = 0;
    fm.first_draw = 1;
    fm.mark_kind = 2;
    fm.mode_group = 0;
    fm.mode_curve_code = 3;
    // A graph cursor beyond the data is pulled in: 80 with 60 points becomes 59.
    fm.cursor_point = static_cast<std::int16_t>(std::clamp(graph_cursor, 0, points(t) - 1));
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            // Each value is saved before it is cleared. A second opening without a close would
            // save the cleared values over the real ones.
            fm.saved_puls_on[k][s] = t.PULS_ON[k][s];
            fm.saved_puls_start[k][s] = t.PULS_START[k][s];
            fm.saved_puls_end[k][s] = t.PULS_END[k][s];
            t.PULS_ON[k][s] = 0;
            t.PULS_START[k][s] = t.PULS_END[k][s] = -1;
        }
    }
    enable_commands(t.FAVE_START[0][0] == -1 && t.FAVE_END[0][0] == -1 ? 0 : 1);
    fm.focus_lost = 0;
}

void close_f_average_mode(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            t.PULS_ON[k][s] = fm.saved_puls_on[k][s];
            t.PULS_START[k][s] = fm.saved_puls_start[k][s];
            t.PULS_END[k][s] = fm.saved_puls_end[k][s];
        }
    }
}

// The band as the run judges it: a band of one point included.
bool f_average_band_valid(const LoadedType& loaded) {
    return band_average_defined(loaded, 0, 0);
}

void f_average_low_mark(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    // The low mark must stay strictly below the high one: with a high mark of 20, point 19 is
    // taken and point 20 is ignored.
    if (t.FAVE_END[0][0] == -1 || fm.cursor_point < t.FAVE_END[0][0])
        t.FAVE_START[0][0] = fm.cursor_point;
    if (marks_set(t)) enable_commands(1);
}

void f_average_high_mark(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    if (t.FAVE_START[0][0] == -1 || t.FAVE_START[0][0] < fm.cursor_point)
        t.FAVE_END[0][0] = fm.cursor_point;
    if (marks_set(t)) enable_commands(1);
}

void f_average_reset_markers(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    // The -1 in FAVE_REF also makes the panel drop its reference and group, and the zeros below
    // turn its limits to OFF.
    t.FAVE_START[0][0] = t.FAVE_END[0][0] = t.FAVE_REF[0][0] = -1;
    enable_commands(0);
    t.AVE_HIGH[0][0] = t.AVE_LOW[0][0] = 0;
}

void f_average_include(LoadedType& loaded) {
    // With an invalid band the earlier reference stays as it was.
    if (f_average_band_valid(loaded))
        loaded.setup.FAVE_REF[0][0] =
            static_cast<std::int16_t>(compute_band_average_raw(loaded, 0, 0));
}

void f_average_cursor_step(const LoadedType& loaded, int dir) {
    const int n = points(loaded.setup);
    int c = fm.cursor_point + dir * (fm.fast_cursor == 1 ? 10 : 1);
    // An overshoot lands on the far end, not on the remainder: with 60 points, 55 plus 10 goes to
    // 0, and 3 minus 10 goes to 59.
    if (c >= n) c = 0;
    if (c < 0) c = n - 1;
    fm.cursor_point = static_cast<std::int16_t>(c);
}

bool f_average_cursor_to(const LoadedType& loaded, int p) {
    if (p < 0 || p >= points(loaded.setup)) return false;
    fm.cursor_point = static_cast<std::int16_t>(p);
    return true;
}

FAveragePanel f_average_panel(const LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    FAveragePanel panel;
    panel.band_valid = f_average_band_valid(loaded);
    // The averaging below needs a valid band. Without one the panel keeps its defaults: empty
    // texts and the verdict '*'.
    if (!panel.band_valid) return panel;
    panel.band_average = compute_band_average_raw(loaded, 0, 0);
    panel.level = level_text(loaded, panel.band_average);
    // The run's own verdict of the same capture.
    panel.verdict = band_average_verdict(loaded, 0, 0);
    const int ref = t.FAVE_REF[0][0];
    // A reference code of 0 counts as set; only negative values mean none.
    if (ref >= 0) {
        panel.has_reference = true;
        panel.reference = level_text(loaded, ref);
        const int group = classify_group(loaded, 0, ref, panel.band_average, 0);
        panel.group = group == 0 ? "None" : std::string("  ") + group_name(group);
    }
    const double hi = t.AVE_HIGH[0][0], lo = t.AVE_LOW[0][0];
    // One non-zero limit is enough to show both, so 3 and 0 print as 3.0 dB and 0.0 dB.
    if (hi != 0 || lo != 0) {
        panel.upper = printed("%3.1f dB   ", hi);
        panel.lower = printed("%3.1f dB   ", lo);
    } else {
        panel.upper = panel.lower = "OFF     ";
    }
    return panel;
}
