#pragma once
// What makes a type held in system 0, chain step 0 impossible to store as
// it stands: the checks that the type-text import and the media copy both
// make before they write a type.

#include <string>
#include <vector>

struct LoadedType;

// Each reason in the words of the import's refusals ("the start frequency
// 20 Hz lies above the end frequency 10 Hz", "SWEEP_TIME holds 500, outside
// 1..320"); empty when the type may be stored.
std::vector<std::string> type_value_faults(const LoadedType& loaded);
