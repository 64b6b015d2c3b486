#pragma once
// The held-key poll of the graph windows: which of the keys they react to
// is held now, by a fixed precedence.

// With Ctrl held: Right 116, Left 73, End 117, Page Down 118, Home 119;
// without: 'P' 80, 'H' 72, 'W' 87, 'G' 71, 'R' 82, 'T' 84, 'S' 83, 'C' 67,
// Right 77, Left 75, Page Down 51; 0 when none of them is held.
int poll_held_key();
