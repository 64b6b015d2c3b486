// The adaptive work of one approved unit: the limits restored, the unit
// folded into the running averages of every kind (the limits moving with
// them), counted, and the counts and running averages written and flushed to
// AI_SETUP and AI_CURVE. Argument: the type's points. Goal: under 5 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "adaptive/engine.h"
#include "adaptive/services.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

void run_units(benchmark::State& state) {
    sys::TempDir dir;
    dir.make_station();
    settings::copy_text(g_settings.ref_path, sizeof g_settings.ref_path, "C:\\V7\\REF\\");
    sys::make_dirs("C:\\V7\\REF");
    set_setup_start_values();
    alloc_curve_buffers();
    g_adaptive.reset();
    const int points = static_cast<int>(state.range(0));
    std::strcpy(g_typedb.loaded.type_name[0], padded_type_name("BENCH").c_str());
    g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(points);
    for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
    g_typedb.loaded.setup.filter_type[0][2] = 1;
    g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
        g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
    g_typedb.loaded.setup.R23_IN[0][0] = 1;
    g_typedb.loaded.c2_available[0] = 1;
    g_typedb.loaded.setup.AI_ON[0] = 1;
    for (int k = 0; k < AI_KINDS; ++k)
        g_typedb.loaded.setup.ai_limits_on[0][k] = g_typedb.loaded.setup.ai_kind_available[0][k] =
            1;
    check_ai_curve_table();
    // AI_SETUP is created without the question in a fresh folder.
    {
        dbase::Context c;
        c.create("C:\\V7\\REF\\AI_SETUP", field_infos(ai_setup_fields()), type_tag_list());
        c.close_all();
    }
    if (open_ai_setup_table_for_use() != 0 || open_ai_curve_table_for_use() != 0) {
        state.SkipWithError("tables did not open");
        return;
    }
    write_ai_run_flags(g_typedb.loaded, g_typedb.loaded.type_name[0]);
    write_ai_setup_record(g_typedb.loaded, g_typedb.loaded.type_name[0]);
    write_ai_curves(g_typedb.loaded, g_typedb.loaded.type_name[0]);
    std::fill(g_typedb.loaded.curves.input_data, g_typedb.loaded.curves.input_data + 11 * 501,
              std::int16_t{2048});
    int unit = 0;
    for (auto _ : state) {
        g_typedb.loaded.curves.input_data[0] = static_cast<std::int16_t>(2000 + unit++ % 100);
        learn_adaptive_limits(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0);
    }
    close_ai_tables();
    free_curve_buffers();
}

void approved_unit(benchmark::State& state) {
    run_units(state);
}

// The same without the flushes to the disk: what the unit costs the program
// itself, apart from the disk's answer to each flush.
void approved_unit_unsynced(benchmark::State& state) {
    dbase::detail::skip_flushes(true);
    run_units(state);
    dbase::detail::skip_flushes(false);
}

}  // namespace

BENCHMARK(approved_unit)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(approved_unit_unsynced)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
