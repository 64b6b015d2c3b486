#include "testdialogs/testdialogs_state.h"

TestDialogsState g_testdialogs;
