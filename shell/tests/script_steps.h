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
// of the statistics file the file dialog offers, every record; `extract`
// processes and extracts, to the target file the dialog proposes.
inline std::string into_channel_choice(bool extract = false) {
    return std::string(R"(click ids::utility_select::kProcessStat
wait "Open Statistical Data File"
key Enter
wait "List Data File"
key End
key Home
click ids::util_list::kOk
wait "Statistical Data - Select Menu"
)") +
           (extract ? "click ids::how_to_process::kProcessExtract\n"
                    : "click ids::how_to_process::kProcess\n") +
           R"(wait "Utility - Record Select"
click ids::ask_stat::kOk
)" + (extract ? "wait \"Select destination file\"\nkey Enter\n" : "") +
           "wait \"Select Processing Ch\"\n";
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

// From the main window into the Reference Utility's menu.
inline std::string into_reference_utility(bool first_entry = true) {
    return into_utility(first_entry) +
           "click ids::utility_select::kCopyReference\nwait \"Reference Utility - Select \"\n";
}

// From the Reference Utility's menu, every type to a media set under its
// default name, and back at the menu.
inline std::string every_type_to_media() {
    return R"(click ids::util_copy::kToMedia
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
wait "Save Seleted Types to File"
key Enter
wait "Reference Utility - Select "
)";
}

// From the Reference Utility's menu, every type of that set copied back;
// `boxes`: the steps of the boxes the copy shows before the menu comes back;
// `first_change`: the first change of the session, which asks the key code.
inline std::string every_type_from_media(const std::string& boxes = {}, bool first_change = false) {
    return "click ids::util_copy::kFromMedia\n" + (first_change ? code_prompt() : "") +
           R"(wait "Open DBS Data File"
type "DbsCopy.DBS"
key Enter
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
)" + boxes +
           "wait \"Reference Utility - Select \"\n";
}

// Back at the main window, and out of the program.
inline std::string exit_program() {
    return main_window() + "key Alt+M\nkey X\n" + code_prompt();
}

// From the Reference Utility's menu out of the program.
inline std::string out_of_reference_utility() {
    return "key Escape\nwait \"Utility Select\"\nclick ids::utility_select::kExit\n" +
           exit_program();
}

}  // namespace steps
