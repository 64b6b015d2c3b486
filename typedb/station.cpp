#include "app/app_state.h"
#include "settings/settings_state.h"
#include "typedb/links.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

// Every value the type database takes from the settings or from subsystems
// above it is read here.

std::string ref_folder() {
    return g_settings.ref_path;
}

std::string home_folder() {
    return g_app.home_path;
}

std::string log_folder() {
    return home_folder() + "\\LOG\\";
}

int max_frequency() {
    return g_typedb_links.max_frequency();
}

bool system_select_per_type() {
    return g_settings.hw_config[kHwIoSwitchMode] == kIoSwitchFromType;
}

int phase_delay_base() {
    return g_settings.phase_delay_base;
}

int active_system_slot() {
    const int s = g_typedb_links.active_system_slot();
    return s >= 0 && s < SYSTEM_COUNT ? s : 0;
}
