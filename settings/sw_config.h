#pragma once
// The software configuration Z950-SW.CFG in the program folder: read into
// g_settings.global_settings and its derived values at start-up and by the Global Menu;
// written (after its change entry) by the dialogs that change it and at
// shut-down, unless the user made it read-only. Every failure goes to the
// fatal error box.

#include <string>
#include <string_view>

// `home` is the program folder (g_app.home_path).
void read_sw_config(std::string_view home);
void write_sw_config(std::string_view home);

// The folders of p02 (the reference tables), p03 (the data files) and p32
// (the result files) are kept as the file holds them; one the folder rule
// refuses (sys::classify_folder: no drive, a network folder, outside the drive
// folders, a drive not mapped) is refused where a mode would use it, never
// replaced by another. False, after the error box naming the first such
// folder and its key, when one is.
bool folder_keys_usable();

// Option tests of a settings field by its second character.
bool global_option_on(int field);    // 'N' of "ON "
bool global_option_ext(int field);   // 'X' of "EXT"
bool global_option_auto(int field);  // 'U' of "AUT"
// n of the statistics curves at plus and minus n standard deviations (p29):
// its first character '2' to '5', anything else 3 as the writer stores it.
int stat_sigma_multiple();
