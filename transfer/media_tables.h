#pragma once
// The engine contexts and handles of the eight tables of a media set, one
// context per table, apart from the reference tables' contexts.

#include "platform/dbase/dbase.h"

enum MediaKind : int {
    MEDIA_DBS,  // V7SETUP
    MEDIA_DBC,  // V7CURVE
    MEDIA_DBA,  // V7F_AVE
    MEDIA_DBN,  // V7S_AVE
    MEDIA_DPS,  // PH_SETUP
    MEDIA_DPC,  // PH_CURVE
    MEDIA_DIS,  // AI_SETUP
    MEDIA_DIC,  // AI_CURVE
    MEDIA_KINDS
};

struct MediaTables {
    dbase::Context context[MEDIA_KINDS];
    dbase::Table* table[MEDIA_KINDS] = {};
    dbase::Index* index[MEDIA_KINDS] = {};
    // Present in the set being read, with its temporary index built.
    bool usable[MEDIA_KINDS] = {};

    MediaTables() = default;
    // Taking another state's values (a reset) closes every table of this one.
    MediaTables& operator=(const MediaTables&) {
        for (int k = 0; k < MEDIA_KINDS; ++k) {
            context[k].close_all();
            table[k] = nullptr;
            index[k] = nullptr;
            usable[k] = false;
        }
        return *this;
    }
};
