#pragma once
// The serial numbers the station has given, kept across restarts in
// "V7S_SN.TXT" in the program folder (beside V7S_RUN.BIN), so that a number
// is not given twice for a type unless the operator says so.
//
// Layout: text, one line per type and chain step, each ended by CR LF: the
// type name (12 characters, blank padded), a blank, the chain step (one
// digit, 0..3), a blank, the last number given at that step (16 digits), a
// blank, the highest number ever given there (16 digits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LoadedType;

inline constexpr const char* kSerialMemoryFile = "V7S_SN.TXT";

struct GivenSerials {
    std::uint64_t last = 0;
    std::uint64_t highest = 0;
};

// What the file holds for the type at the step.
std::optional<GivenSerials> given_serials(std::string_view home, const char* type, int step);
// Keeps `number` as the last given; the highest only grows.
void remember_serial(std::string_view home, const char* type, int step, std::uint64_t number);
// The last numbers of the type in system s's serial texts, for every step the
// file knows (the next unit goes on from there).
void restore_unit_serials(const LoadedType& loaded, std::string_view home, int system);
// An empty home keeps nothing and asks nothing.
// True when the numbers from `entered` on may be given at the step: none of
// them was given before, or the operator answers Yes to the question.
bool confirm_entered_serial(std::string_view home, const char* type, int step,
                            std::uint64_t entered);
