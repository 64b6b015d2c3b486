#pragma once
// The section writers of a type entry: each compares the stored records of
// the type (looked up by the section itself) with the in-memory setup of
// system 0, chain step 0, writes a line pair for what differs and counts it.
// Every section puts back whatever in-memory value it borrowed.

#include "changelog/entry.h"
#include "changelog/setup_items.h"

namespace changelog {

// The sensitivity, average and slope tests of V7S_AVE.
void log_s_ave_changes(Entry& e, const char* type_name);

// Curves of V7CURVE. `stored_valid` is the stored channel flag of the
// channel (the limits of a channel stored off are not compared).
void log_limit_changes(Entry& e, const char* type_name, int channel, long stored_valid);
void log_limit_c2_changes(Entry& e, const char* type_name, long stored_valid);
void log_extra_limit_changes(Entry& e, const char* type_name);
// The compensation curve of a system (0 but for a calibration of a type that
// another system holds).
void log_compensation_changes(Entry& e, const char* type_name, int reason, int system = 0);
void log_master_changes(Entry& e, const char* type_name, int reason);
void log_best_fit_changes(Entry& e, const char* type_name);

// The settings of PH_SETUP; `sides` gives the two sweeps its points are
// shown on.
void log_ph_setup_changes(Entry& e, const SetupSides& sides, const char* type_name);

// The nine limit curves of PH_CURVE.
void log_phase_limit_changes(Entry& e, const char* type_name);

}  // namespace changelog
