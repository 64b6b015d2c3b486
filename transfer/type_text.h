#pragma once
// The type text format: one stored type as labelled lines, written from the
// setup, curves and flags loaded into system 0 (chain step 0).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct LoadedType;

// The export header line and the empty line after it.
inline constexpr char kTypeTextHeader[] = "\"Export Utility ver. 3.9\"\r\n\r\n";

// The text of one type block (with the header line when `first` is 1), ending
// with its three empty lines. Plans the sweep of system 0 and recomputes its
// C2 correction; the display settings are left as they were. Empty when the
// type's sweep cannot be planned.
std::string format_type_text(LoadedType& loaded, int first, char separator, int line_length_choice);

// Appends the type of system 0 to the text of an export (`first` 1: its
// beginning). False, after an error box, when the sweep of the type cannot be
// planned (nothing appended).
bool export_type_text(LoadedType& loaded, int first, std::string& out, int delimiter_choice,
                      int line_length_choice);

// Appends printf-style text.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The writers of the sections, each starting with an empty line.
namespace type_text {
// A text line and an OFF line of the format.
void text_line(std::string& out, char s, const char* label, std::string_view text);
void off_line(std::string& out, char s, const char* label);
// An entry of a text list, empty outside it.
template <std::size_t N>
const char* pick(const char* const (&texts)[N], long i) {
    return i >= 0 && i < static_cast<long>(N) ? texts[i] : "";
}

struct Units {
    std::string a, b, c, d, c2;
};
Units channel_units(const LoadedType& loaded);
// The unit of the line "Channel A:" .. "Channel D:" (channel 0 to 3).
std::string channel_line_unit(const LoadedType& loaded, int channel);
double c2_correction();
double point_frequency(int point);
void write_channel_sections(const LoadedType& loaded, std::string& out, char s, const Units& u,
                            const std::int16_t (&range)[11], const std::int16_t (&window)[11]);
void write_test_sections(const LoadedType& loaded, std::string& out, char s,
                         const std::int16_t (&range)[11], const std::int16_t (&window)[11]);
void write_curve_blocks(LoadedType& loaded, std::string& out, char s, int line_length_choice);
}  // namespace type_text
