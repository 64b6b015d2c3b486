#pragma once
// The six inputs, their three pairs and the conflicts between the input
// choices of channels A, B and D (0, 1, 3).

#include <cstdint>
#include <string>

// Input 1..6 of a Mux code (11..13, 21..23); 0 for any other code.
int input_of(int code);
int input_code(int input);
// The Mux list row of a code; -1 for a code that names no input.
int mux_row(int code);
// The channel (0, 1, 3) owning the pair of a code's input; -1 for none.
int pair_owner(int code);
bool on_own_pair(int ch, int code);
// True when channel A, B or D's pair is in use by another of the three.
bool pair_used_by_other(int ch, const std::int16_t mux[4]);
// Empty when channel ch may take the input; else the "Not Valid" message.
std::string input_refusal(int ch, int input, const std::int16_t mux[4]);
