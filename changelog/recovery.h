#pragma once
// The start-up's end of a change that did not finish (typedb/type_change.h):
// its types put back as they were and the LOG records it added without an
// entry naming them taken out, a clean-up or a media set finished, each with
// a line in the change log saying so. A damaged mark that lost the types'
// records undoes nothing: a box and the change log name its types and what
// became of each; one that lost its names as well names instead every type
// of the tables that is not whole, with its last backup.

#include <string_view>

namespace changelog {

// Runs after the change log's own repair. True when no mark was left, or
// the change it names was brought to an end and the mark removed; false
// (reported) when that failed: the mark stays for the next start.
bool finish_unfinished_change(std::string_view home);

}  // namespace changelog
