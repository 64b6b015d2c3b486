#pragma once
// System 1 of a fresh station holds type BENCH: 500 points, channels A..D,
// its data records in C:\DATA; the run's links quiet.

#include <cstring>

#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "run/tests/run_links_fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

inline void prepare_bench_unit() {
    // The run's links as its tests install them: a bench that measures the
    // engine's values links those over these.
    install_quiet_run_links();
    sys::make_dirs("C:\\DATA");
    std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
    set_setup_start_values();
    alloc_curve_buffers();
    std::strcpy(g_typedb.loaded.type_name[0], "BENCH       ");
    std::strcpy(sys::g_date_stamp, "121226103059");
    g_typedb.loaded.setup.POINT[0] = 500;
    for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
}
