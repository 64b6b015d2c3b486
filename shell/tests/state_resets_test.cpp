// The one reset of the whole program state, as the test fixtures use it.

#include "app/state_resets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adaptive/state.h"
#include "app/app_state.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "graphcmd/graphcmd_state.h"
#include "hwcal/hwcal_state.h"
#include "modes/modes_state.h"
#include "run/run_state.h"
#include "rundisplay/rundisplay_state.h"
#include "settings/settings_state.h"
#include "setupeditor/state.h"
#include "testdialogs/testdialogs_state.h"
#include "transfer/state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

// A folder whose state is left out keeps what the test before left in it;
// one put back before a folder it builds on may be refilled from stale state.
TEST(StateResets, EveryFolderIsPutBackAfterTheFoldersItBuildsOn) {
    // The whole vector is compared, so a name added, dropped or moved in the reset order fails
    // here. A new folder has to be entered at its own place in this list, after the folders it
    // builds on.
    EXPECT_EQ(state_reset_order(), (std::vector<std::string>{
                                       "app", "settings", "typedb", "curves", "engine", "graph",
                                       "adaptive", "graphcmd", "hwcal", "rundisplay", "testdialogs",
                                       "run", "setupeditor", "modes", "utility", "transfer"}));
}

// All states are dirtied first, then reset by one call, and only then checked. A state refilled
// during the reset from another that is still dirty can therefore show up, which dirtying and
// resetting them one at a time would hide.
TEST(StateResets, OneCallPutsEveryStateBackAndKeepsTheCurveBuffers) {
    struct Case {
        const char* what;
        // Must write a value that `clean` rejects; otherwise the row passes even if the reset
        // skips that state.
        std::function<void()> dirty;
        std::function<bool()> clean;
    };
    // One field stands for each folder in the reset order. Nothing ties this table to that list,
    // so a new folder needs its row added by hand. Not every reset value is 0: sample_rate returns
    // to 96000, header_kind to -1 and first_flag to 1, which is why first_flag is dirtied with 0.
    const std::vector<Case> cases = {
        {"app", [] { g_app.instrument_serial = 7; }, [] { return g_app.instrument_serial == 0; }},
        {"settings", [] { g_settings.multi_system = 1; },
         [] { return g_settings.multi_system == 0; }},
        {"typedb", [] { g_typedb.setup_create_answer = 1; },
         [] { return g_typedb.setup_create_answer == 0; }},
        {"curves", [] { g_curves.system_number = 2; }, [] { return g_curves.system_number == 0; }},
        {"engine", [] { engine_state.sample_rate = 44100; },
         [] { return engine_state.sample_rate == 96000; }},
        {"graph", [] { g_graph.delta_mode = 1; }, [] { return g_graph.delta_mode == 0; }},
        {"adaptive", [] { g_adaptive.ai_include_flags[0] = 1; },
         [] { return g_adaptive.ai_include_flags[0] == 0; }},
        {"graphcmd", [] { g_graphcmd.edit_smoothing[0] = 3; },
         [] { return g_graphcmd.edit_smoothing[0] == 0; }},
        {"hwcal", [] { g_hwcal.re_readout_text[0][0] = '8'; },
         [] { return g_hwcal.re_readout_text[0][0] == '\0'; }},
        {"rundisplay", [] { g_rundisplay.flags.header_kind = 3; },
         [] { return g_rundisplay.flags.header_kind == -1; }},
        {"testdialogs", [] { g_testdialogs.phase_tool_enabled = 1; },
         [] { return g_testdialogs.phase_tool_enabled == 0; }},
        {"run", [] { run_state.res_point = 40; }, [] { return run_state.res_point == 0; }},
        {"setupeditor", [] { g_setup_editor.check_filter_b = 1; },
         [] { return g_setup_editor.check_filter_b == 0; }},
        {"modes", [] { modes_state.ref_measured = 1; },
         [] { return modes_state.ref_measured == 0; }},
        {"utility", [] { g_utility.no_smoothing = 1; }, [] { return g_utility.no_smoothing == 0; }},
        {"transfer", [] { g_transfer.first_flag = 0; }, [] { return g_transfer.first_flag == 1; }},
    };
    alloc_curve_buffers();
    // The address is kept from before the reset, because g_typedb holds both this pointer and a
    // field the reset must clear.
    std::int16_t* const upper = g_typedb.loaded.curves.upper_limit_x;
    for (const Case& c : cases) c.dirty();

    reset_all_state();

    // EXPECT rather than ASSERT lets one run name every folder left dirty, and still reaches the
    // freeing of the buffers below.
    for (const Case& c : cases) EXPECT_TRUE(c.clean()) << c.what;
    // The curve buffers belong to whoever allocated them.
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x, upper);
    free_curve_buffers();
}
