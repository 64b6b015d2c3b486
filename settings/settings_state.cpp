/*
 * Defines the settings state and registers the function that resets it.
 */
#include "settings/settings_state.h"

#include "app/state_resets.h"

SettingsState g_settings;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(1, "settings", [] { g_settings.reset(); });
