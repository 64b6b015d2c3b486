#pragma once
// The shell is the one place that knows every subsystem: it fills each link
// table as a value and hands it to its folder before anything else runs.

#include <string>
#include <vector>

struct SetupEditorLinks;

void install_links();
// The setup editor's table as the program fills it (in a file of its own).
SetupEditorLinks setup_editor_links();

// "table.entry" for every entry of every table that is not installed.
std::vector<std::string> missing_links();
// At start-up, in every build: an entry left out shows a box naming it and
// ends the program with exit code 1 (false when a test replaced the exit).
bool check_links_installed();
