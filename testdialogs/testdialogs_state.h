#pragma once
// Program-wide state of the test-parameter dialogs: the enable flags of the
// tool windows' Reference mode commands and the phase window's scale
// settings that wait for the next phase refresh. Used on the thread of the
// window that has input; the feedback monitor's values live with the engine
// (read by the audio callback).

struct TestDialogsState {
    // 1 while the Reference mode's phase, Bl and Hi-2 commands are enabled.
    int phase_tool_enabled = 0;
    int bl_tool_enabled = 0;
    int hi2_tool_enabled = 0;
    // P_SCALE, P_ST2XPT and P_ST4XPT as set in the phase window, applied by
    // reevaluate_phase.
    int phase_scale_edit = 0;
    int phase_x2_start_edit = 0;
    int phase_x4_start_edit = 0;

    void reset() { *this = TestDialogsState{}; }
};

extern TestDialogsState g_testdialogs;
