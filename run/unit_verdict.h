#pragma once
// The verdict of one measured pass of a unit and the repeat rules that decide
// whether a rejected pass stands or the unit is measured again.

#include "run/unit_record.h"

// Every test passed; the 2nd and 3rd bands only count when not accepted.
bool unit_approved(const UnitRecord& rec);
// An approved unit that failed a test only inside an accepted band.
int band_class_approved();

struct RejectRules {
    bool noise_check_on;     // N_ON of the step
    int noise_state;         // run_state.test_fail_flags[27]: 2 ambient noise
    bool repeat_on_reject;   // p67
    bool c2_stop_on;         // p68
    int noise_repeat_count;  // p87, 0..3
};
// A rejected pass: true when it ends without a verdict and the unit is
// measured again at the same step. `c2_stop` stays set for the unit once
// a C2 failure was seen with p68 ON.
bool rejected_pass_repeats(const UnitRecord& rec, const RejectRules& rules, bool& c2_stop);
// The end of a pass: true while a repeat is pending.
bool end_of_pass_repeats();
