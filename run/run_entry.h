#pragma once
// How the Run mode gets its types: the operator chooses the type of each
// active test system (and gives his ID code when the settings ask for one),
// each type is read with its curves and records, and the Run Mode window is
// opened; later chain steps load their types one at a time.

#include <cstdint>
#include <functional>

#include "typedb/type_setup.h"

struct LoadedType;

// The window side of the run entry.
struct RunEntrySteps {
    // The type choice for a system caption (0 one system, else 1..3): 'C'
    // when the loaded type's type_name of the system holds the chosen name.
    std::function<char(int caption)> choose_type;
    // 1 when the operator's ID code was accepted.
    std::function<int()> ask_id_code;
    // Shows the type's help file and returns when it is closed.
    std::function<void(int system)> show_help_file;
    // Opens the Run Mode window and returns when it is closed.
    std::function<void()> start_run_window;
};

// Per chain step and channel A..D: enable, filter type, dB/linear and POINT.
struct StepChannelLayout {
    std::int16_t enabled[CHAIN_STEPS][4];
    std::int16_t filter_type[CHAIN_STEPS][4];
    std::int16_t lin_log[CHAIN_STEPS][4];
    std::int16_t points[CHAIN_STEPS][4];
};
// The channel layout of the system's type as step k's.
void keep_step_channel_layout(const LoadedType& loaded, int system, int step);

// True when the Run Mode window was opened.
bool start_run_mode(LoadedType& loaded, const RunEntrySteps& steps);
// 1 when the setup, curves, F-Ave and S-Ave records of the type were read
// into the system at the step (above 3: 3).
std::int16_t load_run_type(const LoadedType& loaded, const char* name, int system, int auto_range,
                           int step);
// A level test of step k whose limits are set but whose F-Ave band or slope
// span holds nothing to judge on the planned sweep of the system judges no
// unit: the change log names it once while the type keeps it.
void name_level_tests_judging_nothing(const LoadedType& loaded, int system, int step);
// Puts the system's first chain type back when its first step was stored.
std::int16_t load_type_if_multi(LoadedType& loaded, std::int16_t first_step_done, int system, int);
