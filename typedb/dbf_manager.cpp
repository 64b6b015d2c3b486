#include "typedb/dbf_manager.h"

#include "typedb/globals.h"

DbfManagerState dbf_manager_open() {
    DbfManagerState state;
    state.reindex = g_reindex_at_startup == 1 ? 1 : 0;
    for (int i = 0; i < 12; ++i) state.kinds[i] = g_demo_data_kinds[i];
    state.save_upper = 0;
    return state;
}

void dbf_manager_confirm(const DbfManagerState& state) {
    if (state.reindex == 1) g_reindex_at_startup = 1;
    for (int i = 0; i < 12; ++i) g_demo_data_kinds[i] = state.kinds[i];
    g_save_upper_as_data = state.save_upper;
}
