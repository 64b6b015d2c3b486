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

struct RepairLine {
    std::string text;
    // What the line is about ("Z950-SW.CFG: p76"): the start of its text.
    std::string subject;
    // The file keeps the value after the program's writes (a field written
    // back as read, a file rewritten only on a user's OK), so every start
    // would find it again: it is named only when the change log's last line
    // about its subject is another, so once for as long as the file keeps it.
    bool kept = false;
};

// The lines go to the change log when the start-up has mended it (until
// then they wait); a line already named in this run is not named again.
void note_repairs(std::string_view home, const std::vector<RepairLine>& lines);
// Lines the file does not keep (a stored type's, named at each read).
void note_repairs(std::string_view home, const std::vector<std::string>& lines);
// The change log may be written: the waiting lines go in, one entry, or into
// the box when the log cannot take them. Called by the start-up after its
// mending and by the replacement of a settings file before the file is
// replaced.
void write_repair_notes(std::string_view home);

}  // namespace changelog
