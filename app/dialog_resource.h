#pragma once
// A dialog's resource by the three variant ids its ids header names.

#include "app/app_state.h"

inline int dialog_resource(const int (&variants)[3]) {
    return dialog_resource(variants[0], variants[1], variants[2]);
}
