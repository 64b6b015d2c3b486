#pragma once
// The global-settings entries of the change log: before Z950-SW.CFG is
// written, its values still on disk are compared with the settings in memory
// and the differences appended to LOG\V7_LOG.TXT as one dated entry.

#include <string_view>

// `home` is the program folder (g_app.home_path). Called by write_sw_config only.
void log_global_settings_changes(std::string_view home);
