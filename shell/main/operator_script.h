#pragma once
// What the entry point starts besides the program. The shipped z950 starts
// nothing (and lets a missing link entry pass in a release build,
// app/link_table.h); z950_scripted, the same program built for the black-box tests,
// starts the operator script player when a test names a script
// (platform/ui/testing/script_player.h). Keeps the player, and Qt Test with
// it, out of the shipped program.

#include <memory>

// A test of the link's timeouts names the program's slack beyond each run
// here (set_link_wait_slack_ms, milliseconds); only z950_scripted takes it.
inline constexpr const char* kLinkSlackVariable = "Z950_LINK_SLACK_MS";

// Held until the program ends; null when nothing was started.
std::shared_ptr<void> start_operator_script();
