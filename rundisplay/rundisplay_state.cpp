/*
 * Creates the Run window's one shared state object and registers its reset.
 */
#include "rundisplay/rundisplay_state.h"

#include "app/state_resets.h"

RundisplayState g_rundisplay;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(5, "rundisplay", [] { g_rundisplay.reset(); });
