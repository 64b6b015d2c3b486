#pragma once
// What a reader took otherwise than its file holds it: a settings file's
// value brought into its range or an option it does not know, a stored
// type's number read by its field's rule. Every reader hands its lines here;
// each is named once a run, in the change log, before any writer puts the
// value taken over the file. Where the log cannot take them the error box
// names them: the one place left that always reaches the user.

#include <string>
#include <string_view>
#include <vector>

namespace changelog {

// The lines go to the change log when the start-up has mended it (until
// then they wait); a line already named in this run is not named again.
void note_repairs(std::string_view home, const std::vector<std::string>& lines);
// The change log may be written: the waiting lines go in, one entry, or into
// the box when the log cannot take them. Called by the start-up after
// its mending and by every writer of a file whose reader notes lines, before
// it replaces the file.
void write_repair_notes(std::string_view home);

}  // namespace changelog
