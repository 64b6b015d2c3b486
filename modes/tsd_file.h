#pragma once
// The Thiele & Small data file (.tsd): 550 bytes, little-endian, no header:
// the 52 parameters as doubles, the model and the description as 61-byte
// texts, and the three done flags as 32-bit integers.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "modes/thiele_small_params.h"

struct LoadedType;

inline constexpr int kTsdFileSize = 550;
inline constexpr int kTsTextSize = 61;

struct TsdRecord {
    ThieleSmallParams params;
    char model[kTsTextSize] = {};
    char description[kTsTextSize] = {};
    int free_air_done = 0, mass_done = 0, box_done = 0;
};

// The texts end at their terminator; the bytes after it are written as 0.
std::array<unsigned char, kTsdFileSize> encode_tsd(const TsdRecord& r);
// Empty when the bytes are not a whole file (the wrong size). Every double
// comes back bit for bit, infinities and NaN too; texts come back
// terminated, flags as 0 or 1.
std::optional<TsdRecord> decode_tsd(std::string_view bytes);

// The program's record (modes_state) and a file. Each returns an empty text
// on success, else the error message; a failed read changes nothing. A file
// whose typed-in values (Re, diameter, mass, box volume) or flags lie outside
// what the program writes is refused with the value named.
std::string save_ts_record(std::string_view path);
std::string load_ts_record(std::string_view path);

// The file dialogs' default name: the limit-curve folder (when its third
// character is a backslash) followed by system 0's type name and ".tsd".
std::string default_ts_file_name(const LoadedType& loaded);
