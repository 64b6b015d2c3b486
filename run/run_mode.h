#pragma once
// The Run Mode window's rules without the window: which commands are
// enabled after opening, after a test, in the result area and on a chain
// step; what each command does to the run's state; what opening and closing
// the window keep. The window (run/gui) calls these and redraws.

#include <cstdint>
#include <string>

#include "run/unit_loop.h"

struct LoadedType;

// From the last step of the shown system: k steps done enable the first k.
void set_stat_step_enabling();

struct RunCommandEnables {
    int run1 = 0, run2 = 0, run3 = 0;
    int type = 0, user_number = 0;
    int view = 0, exit_view = 0, cursor = 0;
    int reset = 0, delete_stat = 0, stat_a = 0, stat_b = 0;
    int exit = 0;
};

// Key p04 "EXT": the start inputs start the tests.
bool external_start_on();
// The system a Run command of a start code tests: '0' 0, '2' 1, '3' 2.
int system_of_run_code(char code);

// Before the window opens: with p33 and p16 on the running statistics come
// back from V7S_RUN.BIN (true when they belong to other types), else they
// are cleared.
bool reload_run_statistics(const LoadedType& loaded);
// Whether the running statistics are kept in V7S_RUN.BIN (p33 and p16 on,
// not disabled), and their save after each unit, so that a stop of the
// program loses none of the units the files hold.
bool run_counts_kept();
void keep_run_counts(const LoadedType& loaded);
// "Reset" and "Disable" of the question about other types' statistics.
void answer_reset_statistics();
void answer_disable_reload();

// The window opened: counters, flags, generators and filters of the active
// systems, and the command enables.
void open_run_mode(LoadedType& loaded);
// The window closes: the chain's first types are loaded again and the
// running statistics saved (or left alone after "Disable").
void close_run_mode(const LoadedType& loaded);

// A Run command (code '0', '2', '3'): everything up to the test.
void begin_run_command(char code);
// The unit test of the command; the display flags and the enables of the
// result area are latched when it returns.
UnitOutcome run_mode_test(LoadedType& loaded, char code, const UnitLoopStation& station);
// After the test: the chain-step, delete, statistics and number commands.
void end_run_command();

// View and Exit View.
void enter_result_view();
void exit_result_view(LoadedType& loaded);
// First (0), Second, Third, Last (3): the stored results of that step.
void show_chain_step(LoadedType& loaded, int step);

// Delete ('D' the shown step, 'W' every step): true when the last unit
// really left the stored results and the statistics (the window then says
// so); with automatic numbering its serial number is given back.
bool delete_last_unit(LoadedType& loaded, char command, bool step_back_serial);
// The number the operator gave for the shown chain step, written into its
// stored records: cut, zero-padded and blank-padded to 16 characters.
void set_user_number(LoadedType& loaded, const std::string& text);
// The text the Number dialog starts with: the last user number of a step,
// when the system's numbering goes on by itself; else empty.
std::string user_number_start_text(int system);
