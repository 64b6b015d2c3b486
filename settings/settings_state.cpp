#include "settings/settings_state.h"

SettingsState g_settings;
