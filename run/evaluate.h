#pragma once
// The evaluation of a measured unit at one chain step: the curves made ready
// for judging, every enabled curve compared with its limits, every value test
// judged, the result in the unit's record and the per-test flags.

#include <cstdint>

#include "graph/graph_state.h"  // g_graph.noise_panel_hidden
#include "run/unit_record.h"
#include "typedb/type_setup.h"

struct LoadedType;

inline constexpr int kTestFlags = 34;

// Returns flag 3 (the sensitivity bit of the final mask).
int evaluate_unit(LoadedType& loaded, UnitRecord& rec, int step);
// Its first part: the measured curves smoothed, made relative and
// compensated by the measuring chain; with `compensate` also by the type's
// master compensation and compensation curves.
void prepare_unit_curves(LoadedType& loaded, int system, int step, bool compensate);
int compare_limit_curves(const LoadedType& loaded, int system, int step);

char sen_level_verdict(const LoadedType& loaded, int system, int j, int step);
char ave_level_verdict(const LoadedType& loaded, int step, int system, int j);
char band_average_verdict(const LoadedType& loaded, int system, int step);
char q_verdict(const LoadedType& loaded, int system, int step);
char f_verdict(const LoadedType& loaded, int system, int step);
char qr_verdict(const LoadedType& loaded, int system, int step);
char r_verdict(const LoadedType& loaded, int system, int step);

void clear_test_flags();
void clear_step_test_arrays();
void add_step_fail_counts(int step);
void count_step_tests(const LoadedType& loaded, int system, int step);
void clear_step_r_points();
void clear_step_res_points();
void keep_step_r_point(int step);
void keep_step_res_point(int step);
void store_result_set_1(const LoadedType& loaded, int system);
void store_result_set_2(const LoadedType& loaded, int system);
void store_result_set_3(const LoadedType& loaded, int system);
void store_result_set_last(const LoadedType& loaded, int system);
// Holds the Run Mode thread for the chain delay (g_settings.chain_delay seconds).
void wait_chain_delay();
