#pragma once
// The six test tool windows beside the Reference mode's graph view: created
// hidden when the Reference mode frame opens, shown by its commands, hidden
// by their Close buttons, destroyed when the frame closes. Each change in a
// window goes into the setup of system 0, chain step 0 at once and redraws
// the owner.

#include <memory>

#include "testdialogs/gui/rules_dialog.h"

namespace testdialogs {

// The Reference mode commands that show the windows.
enum ToolCommand : int {
    ID_PHASE_TEST_SETUP = 33132,
    ID_THD_TEST = 33136,
    ID_NOISE_CHECK_SETUP = 33139,
    ID_BL_TEST = 33164,
    ID_HI2_TEST = 33384,
    ID_R23_TEST = 37664,
};
enum class Tool { phase, thd, noise, bl, hi2, r23 };
inline constexpr int kToolCount = 6;

class ToolWindows {
  public:
    ToolWindows() = default;
    ~ToolWindows();
    ToolWindows(const ToolWindows&) = delete;
    ToolWindows& operator=(const ToolWindows&) = delete;

    // The frame's part in their creation: the Hi-2 test set for the sweep of
    // the type, the feedback monitor reset, the windows made from the
    // variant of g_app.dialog_variant (loading the setup) and the phase, Bl and
    // Hi-2 commands greyed until a unit is measured.
    void create(ui::Window* owner);
    void destroy();
    bool created() const { return windows_[0] != nullptr; }

    // A Reference mode command of the table above: shows its window. False
    // for another id.
    bool command(int id);
    bool command_enabled(int id) const;

    RulesDialog* window(Tool t) const { return windows_[static_cast<int>(t)].get(); }

  private:
    std::unique_ptr<RulesDialog> windows_[kToolCount];
};

// A measurement of the Reference mode enables the phase, Bl and Hi-2 commands.
void enable_measured_tools();

}  // namespace testdialogs
