#include "rundisplay/rundisplay_state.h"

RundisplayState g_rundisplay;
