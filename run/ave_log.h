#pragma once
// V7_AVE.TXT, the optional log of the band-average groups: one line per
// classified unit, open for as long as the Run mode lasts. Every operation
// does nothing unless entry 18 of the hardware configuration is 1.

#include <cstdio>
#include <string>

struct LoadedType;

inline constexpr char kAveLogName[] = "V7_AVE.TXT";

// False, after a box naming the file and the reason, when the log is on and
// cannot be written: the Run mode does not start then.
bool open_ave_log();
// "TYPE","MMDDYYhhmmss", level,group - flushed to the disk at once.
void write_ave_log_line(const LoadedType& loaded, float level, int group, int system);
// The log's path when the unit tested in system s at chain step k gets a line
// (the log is open and the step classifies it into a band-average group);
// else empty.
std::string ave_log_line_due(const LoadedType& loaded, int system, int step);
void close_ave_log();
