#pragma once
// Start-up and shut-down of the station program, in the order the program
// depends on: configuration, main window (the caller's part), hardware
// configuration and calibration, the instrument link, capture buffers, the
// LOG folder, the end of what a stop of the program left unfinished (and of
// its work files), the data block and the fonts; on the way down the link,
// the buffers, both configuration files and the work files.

#include <string>
#include <string_view>
#include <vector>

#include "app/link_table.h"

namespace sys {
class FolderLock;
}

// The instrument link's part, installed by install_links() and checked with
// the link tables.
struct InstrumentSteps {
    // 0 ready, 1 driver missing or its set-up failed, 2 it does not initialise.
    int (*open_instrument_audio)() = missing_link;
    void (*close_instrument_audio)() = missing_link;
    // Control words to their defaults, the instrument reset and the data
    // block sent.
    void (*init_instrument_outputs)() = missing_link;
    void (*set_input_range)(int channel, int system) = missing_link;
    // 0 when every sample buffer was allocated, else the number of the first
    // that failed (1..6 capture buffers, 7 the others).
    int (*allocate_sample_buffers)() = missing_link;
    // Frees what was allocated, each buffer once.
    void (*free_sample_buffers)() = missing_link;
    void (*send_data_block)() = missing_link;
    // The driver's own settings dialog.
    void (*control_panel)() = missing_link;
};
extern InstrumentSteps g_instrument_steps;

void install_instrument_steps(const InstrumentSteps& steps);
// The names of the installed steps that are missing.
std::vector<std::string> missing_instrument_steps();

// One program per station: takes the lock on the program folder `home`
// (native path). False when another program holds it: its box has been
// shown and the caller ends before touching a file. A folder that cannot
// hold the lock file does not stop the program.
bool hold_program_folder(sys::FolderLock& lock, std::string_view home);

// Steps before the main window: working state, home folder, the setups'
// start values, Z950-SW.CFG and the values derived from its font size.
void start_up_settings(std::string_view home);
// Steps after the main window; false when start-up ends early (its box has
// been shown).
bool start_up_instrument(std::string_view home);
// The shut-down steps; also after an early end.
void shut_down(std::string_view home);

// The work files left by the modes, removed from the program folder.
void delete_temp_files(std::string_view home);
// Run and Setup begin with the instrument's inputs: the input lines enabled
// and read, then g_settings.ext_amplifier from the status word's amplifier bit or the
// forced setting. False when no status word came: the timeout box has been
// shown and the program ends (the call returns only to a test).
bool read_instrument_before_mode();
// Opens the instrument link, once more when the first attempt cannot find
// or set up the driver; the last result.
int open_instrument_link();
