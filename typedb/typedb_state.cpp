/*
 * Holds the program's one TypeDatabaseState and gives it, or a separate TypeSetup, its start
 * values.
 */
#include "typedb/typedb_state.h"

#include <cstring>

#include "app/state_resets.h"

TypeDatabaseState g_typedb;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(2, "typedb", [] { g_typedb.reset(); });

void TypeDatabaseState::reset() {
    // Only the buffer pointers outlive the wipe; as_read goes back to null with the rest.
    const CurveBuffers curves = loaded.curves;
    loaded = LoadedType{};
    loaded.curves = curves;
    std::memset(default_type_name, 0, sizeof default_type_name);
    manager = DbaseManagerSettings{};
    setup_create_answer = 0;
    table_refused = false;
    table_refusal.clear();
    change_key_visits = 0;
}

void set_setup_start_values(TypeSetup& t) {
    t = TypeSetup{};
    t.POINT[1] = 500;
    t.POINT[2] = 500;
    // Runs over steps 0..2, so step 3 keeps 0 in these bounds, not -1.
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            t.RES_START[k][s] = -1;
            t.RES_END[k][s] = -1;
            t.R_START[k][s] = -1;
            t.R_END[k][s] = -1;
        }
    }
}

void set_setup_start_values() {
    set_setup_start_values(g_typedb.loaded.setup);
}
