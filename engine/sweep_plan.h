#pragma once
// The sweep plan: the test frequencies of generator slots 0..3 in playing
// order, the duration of each point and the cumulative end sample of each,
// made from a system's sweep fields.

#include <cstdint>
#include <string>
#include <string_view>

struct LoadedType;

// True when a plan can be made of the values: a start of 5 Hz or more, an
// end not below it and 1..500 points. An end frequency above the rate's
// highest usable frequency is limited to it first.
bool sweep_plans(std::int16_t start, std::int32_t end, std::int16_t points);
// What keeps values from a plan, in the one wording every refusal uses.
inline constexpr std::string_view kStartBelowLowest = "the start frequency is below 5 Hz";
inline constexpr std::string_view kStopBelowStart =
    "the stop frequency is below the start frequency";
inline constexpr std::string_view kPointsOutside = "the points must be 1 to 500";
// The text that refuses a type whose sweep cannot be planned: its name,
// start, stop and points and what is wrong with them; empty when the plan
// takes them.
std::string unplanned_sweep_text(std::string_view type_name, std::int16_t start, std::int32_t end,
                                 std::int16_t points);
// A mode about to plan the type's sweep of the system: true, after an error
// box with that text, when it cannot be planned.
bool refuse_unplanned_sweep(const LoadedType& loaded, int system);

// The samples a unit's run of the system's type takes in the capture rings
// at `rate`: the delay, the sweep with the shortest duration its points may
// have, the wake-up tone, the process delay, the pulses and the link's
// latency together.
long long run_capture_samples(const LoadedType& loaded, int system, int rate);
// The text that refuses a type whose sweep the instrument cannot play at the
// station's rate: a delay below 0, or a run the capture rings cannot hold;
// its name, what does not fit and why. Empty when it plays.
std::string unplayable_sweep_text(const LoadedType& loaded, int system);
// A mode about to measure with the type's sweep of the system: true, after
// an error box with that text, when the instrument cannot play it.
bool refuse_unplayable_sweep(const LoadedType& loaded, int system);
// "END_FREQ 25000 is measured up to 22000 Hz at 48000 Hz": the stop above the
// highest frequency the station's rate measures, which the plan limits to
// it; empty when the stop lies within it.
std::string rate_limited_stop_text(const LoadedType& loaded, int system);

// 0 when the plan was made, 1 when the arguments were rejected (nothing
// changes then).
int init_osc_PC_setup(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                      std::int16_t points, std::int16_t system);
// The entry every caller uses: values below 1 leave the previous plan; a
// rejection is the fatal "-osc 1" box. A type's values reach it only once
// they plan: the modes refuse a type whose sweep cannot be planned first, so
// a rejection here is the program's own fault.
void init_osc_setup_or_exit(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                            std::int16_t points, std::int16_t system);

void fill_log_frequencies();
void reverse_point_frequencies();
void plan_point_durations(const LoadedType& loaded);
// The minimum point duration in samples for the planned system's options.
int minimum_point_samples(const LoadedType& loaded, int system, int rate);
