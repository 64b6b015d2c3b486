#pragma once
// Services of other subsystems that the settings dialogs call. The
// instrument link and the type database build on the settings, so the shell
// installs these entries into g_settings_links at start-up (see
// app/link_table.h).

#include <string>
#include <vector>

#include "app/link_table.h"

struct SettingsLinks {
    // --- instrument link and measurement engine ----------------------------
    // Range factors of the set g_settings.model_flag chooses.
    void (*load_default_range_factors)() = missing_link;
    // Enables the instrument's I/O lines (bus enable begin word).
    void (*send_i2c_enable_begin)() = missing_link;
    // -1 when no status word arrived, else 0 with the word in the status.
    int (*read_instrument_inputs)() = missing_link;
    // The status word read last.
    int (*instrument_status)() = missing_link;
    // The I/O block (words 64..71) to the instrument.
    void (*write_instrument_outputs)() = missing_link;
    // Channel 0..3: its range bits; -1: the system's multiplexer,
    // output-select and +48 V bits. Changes only the control-word table.
    void (*set_input_range)(int channel, int system) = missing_link;
    // The data block to the instrument.
    void (*send_data_block)() = missing_link;
    // The Global Menu's test signal: 1 kHz at -20 dB on outputs 1 and 2 until
    // finish_run.
    void (*start_test_tone)() = missing_link;
    void (*finish_run)() = missing_link;

    // --- type database ------------------------------------------------------
    // OUT_CH of a test system (0 output A, 1 output B).
    int (*output_channel)(int system) = missing_link;
    void (*set_output_channel)(int system, int channel) = missing_link;
    // Switches channel C of a test system on (its group-enabled flag).
    void (*enable_channel_c)(int system) = missing_link;
};

extern SettingsLinks g_settings_links;

// The start-up installs the whole table at once.
void install_settings_links(const SettingsLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_settings_links();
