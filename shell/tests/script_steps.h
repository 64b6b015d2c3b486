#pragma once
// The steps the operator scripts of the program tests share: the main window,
// the ways into the modes of a new station (the code prompt and the two
// tables a first entry makes) and the way out of the program.

#include <string>

namespace steps {

inline std::string main_window() {
    return "wait \" Z950  sn 210001\"\n";
}

// The main window, then every wait bound to `seconds`.
inline std::string start(int seconds) {
    return main_window() + "timeout " + std::to_string(seconds) + "\n";
}

// The Setup code prompt, answered as the station ships it.
inline std::string code_prompt() {
    return "wait \"Divuva Devaruv\"\nkey Enter\n";
}

// The result table and the database file, made on the first entry into Run,
// Setup or Utility; nothing on a later one.
inline std::string create_tables(bool first_entry = true) {
    if (!first_entry) return {};
    return "wait \"CREATE V7STAT DATABASE FILE\"\nclick ui::IDYES\n"
           "wait \"CREATE DATABASE FILE\"\nclick ui::IDYES\n";
}

// From the main window into Utility Select.
inline std::string into_utility(bool first_entry = true) {
    return "menu 32973\n" + code_prompt() + create_tables(first_entry) +
           "wait \"Utility Select\"\n";
}

// From the main window into Run Mode with the first type of the choice.
inline std::string into_run(bool first_entry = true) {
    return "key Alt+M\nkey R\n" + create_tables(first_entry) +
           "wait \"Available Setup's\"\nkey Enter\nwait \"Run Mode\"\n";
}

// From the main window into the setup dialog of the first type of the choice.
inline std::string into_setup(bool first_entry = true) {
    return "key Alt+M\nkey S\n" + code_prompt() + create_tables(first_entry) +
           "wait \"Available Setup's\"\nkey Enter\nwait \"Setup Of Parameters\"\n";
}

// From the main window through the setup dialog of the first type into
// Reference Mode.
inline std::string into_reference_mode() {
    return into_setup() + "click ids::setup::kReference\nwait \" Z950 - Reference  Mode\"\n";
}

// From the main window into Edit Mode, a measurement included into the
// limits on channel A on the way.
inline std::string into_edit_with_measurement() {
    return into_reference_mode() + R"(menu 32796
idle
menu 32797
wait "Include Measurement to Limits"
click ids::include_limits::kChannelA
wait " Z950 - Reference  Mode"
menu 32800
wait " Z950 - Edit Mode"
)";
}

// From Utility Select to the processing job's channel choice: the first type
// of the statistics file the file dialog offers, every record.
inline std::string into_channel_choice() {
    return R"(click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
key Enter
wait "List Data File"
key End
key Home
click ids::util_list::kOk
wait "Statistical Data - Select Menu"
click ids::how_to_process::kProcess
wait "Utility - Record Select"
click ids::ask_stat::kOk
wait "Select Processing Ch"
)";
}

// From the channel choice through the stepping window to the statistics
// window: all channels, one record skipped and two included by hand.
inline std::string step_all_channels_by_hand() {
    return R"(click ids::ask_channel::kAll
wait "Statistical Data - Collect"
click ids::auto_step::kManual
wait "Utility - Select Limit & Background"
click ids::limit_gfx::kContinue
wait "Utility functions"
key S
key I
key I
key C
wait "Utility - Process Statistical Data"
)";
}

// From Utility Select through the stepping window to the statistics window.
inline std::string into_statistics_window() {
    return into_channel_choice() + step_all_channels_by_hand();
}

// Back at the main window, and out of the program.
inline std::string exit_program() {
    return main_window() + "key Alt+M\nkey X\n" + code_prompt();
}

}  // namespace steps
