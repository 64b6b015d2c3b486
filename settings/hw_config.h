#pragma once
// The hardware configuration Z950-HW.CFG in the program folder: 48 keys
// p00..p47 into g_settings.hw_config and its named values.

#include <string_view>

inline constexpr const char* kHwConfigFile = "Z950-HW.CFG";

// Sets every default, then reads the file when g_app.instrument_serial is above 0.
// 1 when the file cannot be opened, else 0. `home` is the program folder.
int read_hw_config_file(std::string_view home);

// Writes all 48 keys. When the last read skipped the file for want of a
// serial number, an existing file is left as it is: it was never read, so
// writing would replace it with defaults.
void write_hw_config_file(std::string_view home);

// The buffer size the audio engine is using; the writer records it as p42.
// Without a source g_settings.asio_buffer_size is written as it is.
using BufferSizeSource = int (*)();
BufferSizeSource set_buffer_size_source(BufferSizeSource source);

// g_settings.ext_amplifier from "Force Ext. Amp." (g_settings.ext_amp_mode): On, Off, or in
// Auto bit 0x80 of the instrument's status word.
void take_ext_amplifier(int instrument_status);
