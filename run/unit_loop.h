#pragma once
// One unit on one test system: measured, judged, its result lines driven,
// its results stored and counted, through the repeats of a rejected
// measurement and the chain of up to four types. Headless: the Run window
// calls `run_test` (or `run_production_loop` after its own checks) and
// redraws from `g_rundisplay.flags` when it returns.

#include <array>
#include <functional>

#include "run/unit_record.h"
#include "typedb/type_setup.h"

struct LoadedType;

// The station side of a unit. The defaults drive the instrument and the
// measurement engine; a test puts a script in their place.
struct UnitLoopStation {
    // Reset word and data block (hardware p46), measuring line on, channel C
    // range, channel state, then the pre-delay of hardware p21.
    std::function<void(int system, int step)> prepare;
    // Measures the unit and evaluates it into the record (failure mask,
    // verdict characters, test flags, band acceptance, polarity).
    std::function<void(UnitRecord& rec, int system, int step)> measure_and_evaluate;
    // The result lines from the failures of `failures` (a clean record: all
    // lines off), then the channel state.
    std::function<void(const UnitRecord& failures, int system, int step)> result_outputs;
    // Measuring line off, then the channel state.
    std::function<void(int system, int step)> measuring_line_off;
    // Software p05 on a rejected unit (900 Hz, 500 ms). There is no beeper
    // layer below the run: the window installs one, else the reject is silent.
    std::function<void(int hz, int ms)> beep;
};
UnitLoopStation instrument_station(LoadedType& loaded);

// What the window needs besides the display flags.
struct UnitOutcome {
    bool measured = false;  // false: the system's type was not read, no unit was tested
    bool rejected = false;  // rejected at any chain step
    int last_step = 0;      // the chain step the unit ended at
    int measurements = 0;   // passes measured, repeats included
};

// Tests the unit in rec.system. Before the call the system's type and filters
// are loaded and run_state.reject_repeat_done and run_state.noise_repeat_active cleared
// (`run_test` does both). Returns when the unit is finished.
UnitOutcome run_production_loop(LoadedType& loaded, UnitRecord& rec,
                                const UnitLoopStation& station);

// The Run command for system s (a Run 1..3 command or a start input):
// refuses a system whose type the run entry did not read, puts the first
// chain type back after a chain, then tests the unit in engine_state.run_record.
UnitOutcome run_test(LoadedType& loaded, int system, const UnitLoopStation& station);
