#pragma once
// The F-Average sub-mode's rules on channel A of system 0, chain step 0: the
// band marks at the cursor, the band's reference, and the values and
// verdicts its panel shows as the run judges them.

#include <string>

struct LoadedType;

// Opening: the cursor, the command enables from the marks, every pulse
// window switched off; the closing puts the pulse windows back.
void open_f_average_mode(LoadedType& loaded, int graph_cursor);
void close_f_average_mode(LoadedType& loaded);

// The band holds a point: FAVE_START >= 0, not above FAVE_END, below POINT.
bool f_average_band_valid(const LoadedType& loaded);
// "&1 Low Mark", "&2 High Mark" at the cursor (refused when they would
// cross the other mark), "&4 Reset Markers", "&Include".
void f_average_low_mark(LoadedType& loaded);
void f_average_high_mark(LoadedType& loaded);
void f_average_reset_markers(LoadedType& loaded);
void f_average_include(LoadedType& loaded);
// One cursor step (dir -1 or +1), 10 with the fast cursor, wrapping at
// POINT; a click on point p (-1, no column, keeps the cursor).
void f_average_cursor_step(const LoadedType& loaded, int dir);
bool f_average_cursor_to(const LoadedType& loaded, int p);

// What the panel shows.
struct FAveragePanel {
    bool band_valid = false;
    int band_average = 0;  // codes
    std::string level;     // "%7.2f dBV" ("%7.2f dB " in SPL)
    char verdict = '*';    // the run's: '*' not judged, '0' passes, '1' fails
    bool has_reference = false;
    std::string reference;
    std::string group;  // "  P1" .. "  P7", "   0", "  M1" .. "  M7", "None"
    std::string upper, lower;
};
FAveragePanel f_average_panel(const LoadedType& loaded);
