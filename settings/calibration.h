#pragma once
// The instrument's calibration file in the program folder, named from its
// serial number: seven factors of the stimulus level and the impedance
// measurement.

#include <string>
#include <string_view>

// "Z9_" + the serial's digits from the third on + ".cfg" (213456: Z9_3456.cfg).
std::string calibration_file_name(int serial);

// Sets the seven factors to 1.0, then reads the file of g_app.instrument_serial.
// `home` is the program folder.
void read_calibration_file(std::string_view home);
// Writes the seven factors; only serial numbers 210000..219999 may write.
void write_calibration_file(std::string_view home);

// The range the reader keeps factor p00..p06 in.
struct CalibrationRange {
    double low, high;
};
CalibrationRange calibration_factor_range(int key);

// The ohms besides the unit that production's Re takes off on output
// `output` with sense resistance `rs` and Re factor `re_factor`:
// re_factor x (rs + load factor) - rs. The sine measurements of channel C
// take off the same, so that one calibration reads a load alike on both.
double series_ohm(int output, double rs, double re_factor);
