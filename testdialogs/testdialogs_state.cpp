/*
 * Defines the dialogs' shared state and registers its reset at program start.
 */
#include "testdialogs/testdialogs_state.h"

#include "app/state_resets.h"

TestDialogsState g_testdialogs;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "testdialogs", [] { g_testdialogs.reset(); });
