#include "typedb/typedb_state.h"

#include <memory>

#include "typedb/curve_buffers.h"

TypeDatabaseState g_typedb;
TypeDbLinks g_typedb_links;

// In place: the engine contexts cannot be copied, and their tables' places
// are held by the table descriptions.
void TypeDatabaseState::reset() {
    free_curve_buffers();
    std::destroy_at(this);
    std::construct_at(this);
}

void set_setup_start_values() {
    g_typedb.loaded.setup = TypeSetup{};
    g_typedb.loaded.setup.POINT[1] = 500;
    g_typedb.loaded.setup.POINT[2] = 500;
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            g_typedb.loaded.setup.RES_START[k][s] = -1;
            g_typedb.loaded.setup.RES_END[k][s] = -1;
            g_typedb.loaded.setup.R_START[k][s] = -1;
            g_typedb.loaded.setup.R_END[k][s] = -1;
        }
    }
}
