/*
 * Builds the six tool windows over the loaded type and shows them on command. One index ties
 * together kCommands, the Tool enum and windows_, so all three must keep the same order. Three
 * tools have an enable flag: create clears it, enable_measured_tools sets it, and showing the
 * window clears it again. Their commands therefore work once after each enabling, while the other
 * three are not held back by a flag.
 */
#include "testdialogs/gui/tool_windows.h"

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "engine/filter_bank.h"
#include "testdialogs/bl_r23_test.h"
#include "testdialogs/fb_monitor.h"
#include "testdialogs/hi2_limits.h"
#include "testdialogs/hi2_test.h"
#include "testdialogs/noise_check.h"
#include "testdialogs/phase_test.h"
#include "testdialogs/testdialogs_state.h"
#include "testdialogs/thd_test.h"
#include "typedb/typedb_state.h"

namespace testdialogs {

namespace {

constexpr int kCommands[kToolCount] = {ID_PHASE_TEST_SETUP, ID_THD_TEST, ID_NOISE_CHECK_SETUP,
                                       ID_BL_TEST,          ID_HI2_TEST, ID_R23_TEST};

int tool_of(int id) {
    for (int i = 0; i < kToolCount; ++i)
        if (kCommands[i] == id) return i;
    return -1;
}

// Null means that the tool has no flag and its command counts as enabled.
int* enable_flag(int tool) {
    switch (static_cast<Tool>(tool)) {
        case Tool::phase:
            return &g_testdialogs.phase_tool_enabled;
        case Tool::bl:
            return &g_testdialogs.bl_tool_enabled;
        case Tool::hi2:
            return &g_testdialogs.hi2_tool_enabled;
        default:
            return nullptr;
    }
}

template <class Rules>
std::unique_ptr<RulesDialog> make(const int (&dialog)[3], ui::Window* owner) {
    auto w = std::make_unique<RulesDialog>(dialog_resource(dialog),
                                           std::make_unique<Rules>(g_typedb.loaded), owner);
    w->create_modeless();
    return w;
}

}  // namespace

ToolWindows::~ToolWindows() {
    destroy();
}

void ToolWindows::create(ui::Window* owner) {
    destroy();
    auto& t = g_typedb.loaded.setup;
    // Settled before the windows are built over the same setup. An unsupported sweep switches H_ON
    // off in the loaded type itself; a supported one has its filters, band edges and limits
    // prepared only if H_ON is already 1.
    if (!hi2_sweep_supported(g_typedb.loaded)) {
        t.H_ON[0][0] = 0;
    } else if (t.H_ON[0][0] == 1) {
        setup_tracking_filters(g_typedb.loaded, 0, 0);
        set_hi2_band_edges(g_typedb.loaded, 0);
        apply_hi2_limit_offset(g_typedb.loaded, 0, 0);
    }
    windows_[0] = make<PhaseTestRules>(ids::phase_test::kDialog, owner);
    windows_[1] = make<ThdTestRules>(ids::thd_test::kDialog, owner);
    windows_[2] = make<NoiseCheckRules>(ids::noise_check::kDialog, owner);
    windows_[3] = make<BlTestRules>(ids::bl_test::kDialog, owner);
    reset_fb_monitor();
    windows_[4] = make<Hi2TestRules>(ids::hi2_test::kDialog, owner);
    windows_[5] = make<R23TestRules>(ids::r23_test::kDialog, owner);
    g_testdialogs.phase_tool_enabled = g_testdialogs.bl_tool_enabled =
        g_testdialogs.hi2_tool_enabled = 0;
}

void ToolWindows::destroy() {
    for (auto& w : windows_) w.reset();
}

// True means that the id belongs to a tool, even when nothing is shown because the windows do not
// exist or the command is disabled. False leaves the id to the caller.
bool ToolWindows::command(int id) {
    const int tool = tool_of(id);
    if (tool < 0) return false;
    if (!created() || !command_enabled(id)) return true;
    windows_[tool]->show();
    if (int* flag = enable_flag(tool)) *flag = 0;
    return true;
}

bool ToolWindows::command_enabled(int id) const {
    const int tool = tool_of(id);
    if (tool < 0) return false;
    const int* flag = enable_flag(tool);
    return !flag || *flag != 0;
}

void enable_measured_tools() {
    g_testdialogs.phase_tool_enabled = g_testdialogs.bl_tool_enabled =
        g_testdialogs.hi2_tool_enabled = 1;
}

}  // namespace testdialogs
