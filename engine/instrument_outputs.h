#pragma once
// The instrument's switch bits in the control-word table: input ranges with
// their gains, multiplexers, output select, +48 V supplies, sample-rate
// bits, system select, result lines and the measuring line; and the start
// inputs read back from the status word.

#include "engine/run_record.h"

struct LoadedType;

// Default data and I/O blocks, factor sets and constants; resets the
// instrument and sends the data block.
void init_instrument_outputs();
// engine_state.range_factors from the set g_settings.model_flag chooses.
void load_default_range_factors();
// Channel 0..3: range bits and input gain; -1: multiplexer, output-select
// and +48 V bits of the system. Changes only the table.
void set_input_range(const LoadedType& loaded, int channel, int system);
// The system's C_GAIN from its output level.
void choose_channel_c_range(LoadedType& loaded, int system);
// The C_GAIN code for x = 0.05 x output volts.
int channel_c_range_for(double x);
// Result lines from the unit's verdicts, then write_instrument_outputs.
void set_result_outputs(const UnitRecord& record);
// System-select lines from IO_8_15 of system 0, then write_instrument_outputs.
void set_system_select_outputs(const LoadedType& loaded);
void switch_output_on();
void switch_output_off();
// '0', '2', '5', 'D', 'W' or 'z'.
char poll_start_inputs(const LoadedType& loaded, const UnitRecord& record);

// The word of a bit.
void set_bit(int word, bool on);
bool bit_on(int word);
