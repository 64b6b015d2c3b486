#pragma once

// Display of channel C's panel after "Select Display", from the Ch C,
// Current and Bl flags; `previous` where the flags name none.
int display_mode_from_flags(int previous);
