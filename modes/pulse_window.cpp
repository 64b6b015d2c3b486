/*
 * Sets the time window of the polarity test by moving a cursor over the pulse response and storing
 * its position in the loaded type as start or end mark. Opening puts POINT on the pulse grid and
 * returns the old value, which the caller must hand back on closing. In between, the cursor calls
 * move the shared pulse mode state, and the mark calls copy its cursor into the type and judge the
 * polarity again.
 */
#include "modes/pulse_window.h"

#include <cstdio>

#include "engine/engine_state.h"
#include "engine/output_levels.h"
#include "modes/modes_state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

auto& pm = modes_state.pulse_mode;

void judge_polarity(LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    engine_state.polarity_failed = static_cast<std::int16_t>(evaluate_pulse_polarity(loaded, 0, 0));
    pm.reset_on = t.PULS_START[0][0] < 0 && t.PULS_END[0][0] < 0 ? 0 : 1;
}

}  // namespace

int pulse_grid_points(const LoadedType& loaded) {
    return loaded.setup.POINT[0] > 250 ? 500 : 250;
}

int pulse_range_ms(int puls_freq) {
    return static_cast<int>(kPulsePeriodMs[pulse_code(puls_freq)]);
}

std::string pulse_time_label(int puls_freq, int points, int p) {
    const long n = points > 1 ? points - 1 : 1;
    // Hundredths of a millisecond, truncated. With 75 ms, 250 points and p = 2 this is 15000 / 249
    // = 60, shown as " 0.60 ms".
    const long c = static_cast<long>(pulse_range_ms(puls_freq)) * p * 100 / n;
    char text[32];
    if (c % 100 >= 10)
        std::snprintf(text, sizeof text, "%2ld.%2ld ms", c / 100, c % 100);
    else
        std::snprintf(text, sizeof text, "%2ld.0%1ld ms", c / 100, c % 100);
    return text;
}

std::int16_t open_pulse_window(LoadedType& loaded, std::int16_t graph_cursor) {
    auto& t = loaded.setup;
    pm.cursor = graph_cursor;
    // The start mark is tested last, so it wins over the end mark when both are set.
    if (t.PULS_END[0][0] > 0) pm.cursor = t.PULS_END[0][0];
    if (t.PULS_START[0][0] > 0) pm.cursor = t.PULS_START[0][0];
    const std::int16_t saved = t.POINT[0];
    // The grid size is derived from POINT itself; 250 and 500 map to themselves, so later calls
    // still get the same grid.
    t.POINT[0] = static_cast<std::int16_t>(pulse_grid_points(loaded));
    // A mark read from the type may lie past the grid: the cursor stays on it.
    if (pm.cursor < 0 || pm.cursor >= t.POINT[0]) pm.cursor = 0;
    pm.fast_cursor = 0;
    pm.reset_on = t.PULS_START[0][0] < 0 && t.PULS_END[0][0] < 0 ? 0 : 1;
    pm.focus_lost = 0;
    return saved;
}

void close_pulse_window(LoadedType& loaded, std::int16_t saved_points) {
    loaded.setup.POINT[0] = saved_points;
}

bool pulse_low_mark(LoadedType& loaded) {
    auto& t = loaded.setup;
    if (pm.cursor < 0 || pm.cursor >= pulse_grid_points(loaded)) return false;
    // -1 is an unset end. Otherwise the start must stay strictly below it: with the end at 100,
    // point 99 is accepted and 100 refused.
    if (t.PULS_END[0][0] != -1 && pm.cursor >= t.PULS_END[0][0]) return false;
    t.PULS_START[0][0] = pm.cursor;
    judge_polarity(loaded);
    return true;
}

bool pulse_high_mark(LoadedType& loaded) {
    auto& t = loaded.setup;
    // An end past the grid would judge samples the pulse does not hold.
    if (pm.cursor < 0 || pm.cursor >= pulse_grid_points(loaded)) return false;
    if (t.PULS_START[0][0] != -1 && t.PULS_START[0][0] >= pm.cursor) return false;
    t.PULS_END[0][0] = pm.cursor;
    judge_polarity(loaded);
    return true;
}

void pulse_reset_marks(LoadedType& loaded) {
    loaded.setup.PULS_START[0][0] = -1;
    loaded.setup.PULS_END[0][0] = -1;
    judge_polarity(loaded);
    pm.reset_on = 0;
}

void pulse_cursor_step(const LoadedType& loaded, int dir) {
    const int n = loaded.setup.POINT[0] > 0 ? loaded.setup.POINT[0] : 1;
    int c = pm.cursor + dir * (pm.fast_cursor == 1 ? 10 : 1);
    // A step past an end lands on the opposite end whatever the overshoot: 245 + 10 on 250 points
    // gives 0, not 5.
    if (c >= n) c = 0;
    if (c < 0) c = n - 1;
    pm.cursor = static_cast<std::int16_t>(c);
    pm.focus_lost = 0;
}

bool pulse_cursor_to(const LoadedType& loaded, int p) {
    if (p < 0 || p >= loaded.setup.POINT[0]) return false;
    pm.cursor = static_cast<std::int16_t>(p);
    pm.focus_lost = 0;
    return true;
}
