#pragma once
// The shell is the one place that knows every subsystem: it fills each link
// table before anything else runs. A subsystem that takes over an entry
// installs its own function in the table's install function.

#include <string>
#include <vector>

void install_links();

void install_typedb_links();
void install_curve_links();
void install_changelog_links();
void install_run_links();
void install_rundisplay_links();
void install_testdialogs_links();
void install_graphcmd_links();
// The program-wide sources of the graphs, checked with the tables.
void install_graph_sources();
void install_settings_links();
void install_setup_editor_links();
void install_utility_links();
// The instrument link's start-up and shut-down steps (shell/startup.h).
void install_instrument_steps();

// "table.entry" for every entry of every table that is not installed.
std::vector<std::string> missing_links();
// At start-up, in every build: an entry left out shows a box naming it and
// ends the program with exit code 1 (false when a test replaced the exit).
bool check_links_installed();
