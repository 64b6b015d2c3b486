#pragma once
// The curve codes 1..80 of the graphs: the data of each code at a point,
// scaled to its panel, its legend text and its unit on the cursor readout.

#include <cstdint>
#include <string>

struct LoadedType;

// Value of point `point` of curve `code` in a panel of TestGroup `group`,
// with the display range and offset of the curve's group applied, 0..4095.
// A code that names no curve reads the measured curve of the group.
std::int16_t get_curve_point_value(LoadedType& loaded, int point, int group, int system, int code);
// A stored curve value of `code` as its panel shows it (range and offset of
// the group's scale applied), 0..4095.
std::int16_t display_curve_value(const LoadedType& loaded, int value, int group, int system,
                                 int code);

// The value before scaling, as the buffers hold it.
int fetch_curve_point(LoadedType& loaded, int point, int group, int system, int code);

// A stored phase value (2047 = 0 degrees) of a point in degrees, by the
// phase range mode of the type.
double phase_raw_to_degrees(const LoadedType& loaded, int point, int value, int system,
                            int chain_step);

// The unit kind (TestGroup) a code reads in on the cursor readout.
int code_unit_kind(int code, int group);

// The legend text of a code for a panel of `group` (empty when the code has
// none there); the sigma digit comes from setting p29.
std::string curve_legend_text(const LoadedType& loaded, int code, int group, int system,
                              int chain_step);

// Code sets other parts key on.
bool is_cursor_saving_code(int code);  // 1-3, 5, 9-16, 19-33, 35-80
// The range of codes of an extra test, by the statistics view or not.
struct CodeRange {
    int first, last;
    bool holds(int code) const { return code >= first && code <= last; }
};
