#pragma once
// The Pulse window sub-mode's rules: the polarity test's time window set on
// the pulse response of the last measurement. Marks and cursor count on the
// pulse grid (250 or 500 points over the pulse range); every mark change
// judges the polarity again.

#include <cstdint>
#include <string>

struct LoadedType;

// Points of the pulse grid: 500 when POINT of system 0 is above 250, else 250.
int pulse_grid_points(const LoadedType& loaded);
// The pulse range in ms of a PULS_FREQ code (75 for a code not listed).
int pulse_range_ms(int puls_freq);
// Time of grid point p as the window's label shows it: " 0.60 ms".
std::string pulse_time_label(int puls_freq, int points, int p);

// Opening: the cursor on the marks, POINT on the grid; returns the POINT
// the closing puts back.
std::int16_t open_pulse_window(LoadedType& loaded, std::int16_t graph_cursor);
void close_pulse_window(LoadedType& loaded, std::int16_t saved_points);

// "&1 Low Mark" and "&2 High Mark" at the cursor; false when refused (the
// mark would cross the other one or lie past the grid).
bool pulse_low_mark(LoadedType& loaded);
bool pulse_high_mark(LoadedType& loaded);
// "&4 Reset Makers".
void pulse_reset_marks(LoadedType& loaded);
// One cursor step (dir -1 or +1), 10 with the fast cursor, wrapping.
void pulse_cursor_step(const LoadedType& loaded, int dir);
// A click on point p; a click on no column (-1) keeps the cursor.
bool pulse_cursor_to(const LoadedType& loaded, int p);
