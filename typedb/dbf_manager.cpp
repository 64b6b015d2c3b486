/*
 * Copies settings between g_typedb.manager and a separate dialog state, so edits reach the shared
 * settings only through dbf_manager_confirm, and a state that is dropped changes nothing.
 */
#include "typedb/dbf_manager.h"

#include "typedb/typedb_state.h"

DbfManagerState dbf_manager_open() {
    DbfManagerState state;
    state.reindex = g_typedb.manager.reindex_at_startup == 1 ? 1 : 0;
    for (int i = 0; i < 12; ++i) state.kinds[i] = g_typedb.manager.demo_data_kinds[i];
    state.save_upper = 0;
    return state;
}

void dbf_manager_confirm(const DbfManagerState& state) {
    if (state.reindex == 1) g_typedb.manager.reindex_at_startup = 1;
    for (int i = 0; i < 12; ++i) g_typedb.manager.demo_data_kinds[i] = state.kinds[i];
    g_typedb.manager.save_upper_as_data = state.save_upper;
}
