#pragma once
// The rules of the Utility mode's selection dialogs, apart from the windows:
// digit fields right-aligned into the selection texts, the "Max Counts"
// rule, the statistics file's default name and the chosen type's name.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int64_t kMaxSelectCount = 512000;
inline constexpr char kFullNumberStart[] = "0000000000000000";
inline constexpr char kFullNumberEnd[] = "9999999999999999";
inline constexpr char kFullDateStart[] = "0000000000";
inline constexpr char kFullDateEnd[] = "1999999999";

// The digits of `text`, in order; everything else dropped.
std::string digits_only(std::string_view text);
// At most `width` characters of the field, ending at the last position of a
// text of `width` characters filled with '0' in front.
std::string right_aligned_digits(std::string_view text, int width);
// A count field's value; outside 1..512000 (or empty) it is 512000.
std::int64_t select_count_value(std::string_view text);

// Sets the full number and date ranges and both counts.
void set_full_number_range();
void set_full_date_range();

// The statistics file the open dialog proposes for the data folder.
std::string default_stat_file_name(const char* curve_file_path);
// The first 12 characters of a type name, every NUL blank, blank padded.
std::string padded_type_name(const char* name);
