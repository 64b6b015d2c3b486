#pragma once
// New limits from the statistics of the included records: the statistics
// curve picked in the new-limits window replaces, or widens, the matching
// working limit curve of test system 0 over the marked part of the selected
// group. Nothing here writes a table; Save Type does.

#include <cstdint>

struct LoadedType;

// The points Replace and Include change in `group`: the marked part, or the
// whole curve when no part is marked or the start is not before the end.
struct LimitPart {
    int first, last;
};
LimitPart limit_part(const LoadedType& loaded, int group);

// Which of the window's limit commands the selected curve offers.
bool replace_enabled(const LoadedType& loaded, int code, int group);
bool include_enabled(const LoadedType& loaded, int code, int group);

// Replace: the limit curve(s) of the statistics curve `code` take its
// values over the part of `group`. Returns the curve selected afterwards.
int replace_limits_with_curve(LoadedType& loaded, int code, int group, int selected_curve);
// Include: the lower (minus n sigma) or upper (plus n sigma) limit widened
// so that the curve lies inside it over the part of `group`.
void include_curve_in_limits(LoadedType& loaded, int code, int group);

// The curve the window opens on: the first Display Curve kind that is on,
// in the family shown in `group`; `current` when none applies.
int first_new_limits_curve(const LoadedType& loaded, int group, int current);

// Start, End and Reset of the part marks with the cursor at `cursor`.
struct MarkCommands {
    bool start, end, reset;
};
MarkCommands mark_commands(int group, int cursor);
