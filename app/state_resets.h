#pragma once
// One call puts every state object of the program back to its start, so a
// test begins on a fresh station without listing what it may touch. A folder
// registers the reset of its state object in the file that defines the
// object: whenever the object is linked, so is its reset. Link tables are
// wiring, not state: they stay as installed.

#include <string>
#include <vector>

// `level` orders the resets: a folder's level is above those of the folders
// it builds on, so lower folders are put back first; equal levels go by name.
// Returns true, for a namespace-scope initialiser.
bool register_state_reset(int level, const char* name, void (*reset)());

void reset_all_state();

// The registered names in the order reset_all_state() runs them.
std::vector<std::string> state_reset_order();
