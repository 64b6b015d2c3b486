#pragma once
// The level tests of a unit: the two averages over the sensitivity
// frequencies, the band average of channel A and its group among fifteen,
// kept per chain step for the Run window's tables.

#include <cstdint>
#include <string>
#include <vector>

#include "rundisplay/rundisplay_state.h"
#include "typedb/type_setup.h"

struct LoadedType;

// Number of sensitivity frequencies that belong to Ave-1 (which 0) or Ave-2
// (which 1) of system s at step k.
int ave_member_count(const LoadedType& loaded, int system, int which, int step);
// Mean channel-A level (display unit) at those frequencies; not-a-number when
// none belongs to the average, which then is not active.
double average_at_sen_frequencies(const LoadedType& loaded, int system, int which, int step);
// Integer mean of channel A's codes from FAVE_START to FAVE_END inclusive
// (points below POINT only); 0 when no point qualifies. Whether the band is
// judged at all is the run's rule (g_level_test_links.band_average_defined).
int compute_band_average_raw(const LoadedType& loaded, int system, int step);
// The first of the groups 1..15 whose window around `reference` holds
// `value` (codes); 0 when none does. A group with both bounds unset has no
// window; a single unset bound counts as -1.
std::int16_t classify_group(const LoadedType& loaded, int system, int reference, int value,
                            int step);
// "P1".."P7", " 0", "M1".."M7"; "??" for 0.
const char* group_name(int group);
// A level as the graph panels show it, rounded to hundredths: "+12.35 db".
std::string format_level_text(double level);

// Ave-1 and Ave-2 of a pass of system s at step k (clamped to 0..3).
void compute_ave_results(const LoadedType& loaded, int system, int step);
// The band average of a pass: its level, limits and group, and the average
// log line when it was classified.
void evaluate_band_average(const LoadedType& loaded, int system, int step);
// The run core's reset at the start of every unit of system s.
void clear_level_results(int system);

// One window bound in dB for the group dialog: "1.00", "--.--" when unset.
// One buffer, overwritten by the next call.
const char* format_group_limit(std::int16_t code);

// Reference F (0.1 Hz) of step 0, system 0 from the resonance point and the
// unit's Q x 100 that the last resonance search left.
void set_reference_f_from_cursor(LoadedType& loaded, int res_point, int q_x100);
