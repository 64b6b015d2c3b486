/*
 * Picks the loaded setup's path buffer for a kind and system, then hands it to the overload taking
 * a buffer and its size.
 */
#include "typedb/config_path.h"

#include "app/dir_files.h"
#include "typedb/typedb_state.h"

int ensure_config_path(int which, int system) {
    if (system < 0 || system >= SYSTEM_COUNT) return 0;
    char* path = which == kConfigDatPath    ? g_typedb.loaded.setup.DAT_PATH[system]
                 : which == kConfigStatPath ? g_typedb.loaded.setup.STAT_PATH[system]
                                            : nullptr;
    if (!path) return 0;
    return ensure_config_path(path, PATH_SIZE);
}
