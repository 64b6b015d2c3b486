#pragma once
// Where g_app.instrument_serial comes from: the station file "Z950-SN.CFG" in the
// program folder, one line "sn = 213456" that the installer edits. A missing
// file or one without a number of at most nine digits gives 0 (no serial
// number: Z950-HW.CFG is not read and the calibration file is Z9_.cfg); a
// first word that begins with a digit but is no such number is named in an
// error box.

#include <string_view>

inline constexpr const char* kStationSerialFile = "Z950-SN.CFG";

// Reads the serial number into g_app.instrument_serial and returns it.
int load_instrument_serial(std::string_view home);
