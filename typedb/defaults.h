#pragma once
// The setup of a new type.

#include <cstdint>

// Puts the values of a new type into system 0 (step members at chain step 0
// unless the table of defaults says otherwise), resets system 0's limit
// envelopes except Hi-2, and clears the state that belonged to the type held
// before. Keeps the name, OUT_CH, C_REF_CH, HELP_FILE, the sweep direction and
// speed, the delays and the output settings of the previous type. Needs the
// curve buffers. Returns 0.
std::int16_t set_setup_defaults();
