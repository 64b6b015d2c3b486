#pragma once
// Control ids of the dialogs in ai_monitor.rc, a namespace a dialog.

// "Ai Monitor"; the rows of boxes by kind: Ch A, B, C, D, Current, Phase,
// Thd, Bl, R-23.
namespace ids::ai_monitor {
inline constexpr int kDialog[3] = {2514, 2515, 2517};
inline constexpr int kCancel = 33505;
inline constexpr int kDefault = 33371;
inline constexpr int kActive = 33506;
inline constexpr int kShiftOn = 33622;
inline constexpr int kOk = 33523;
inline constexpr int kKindLimits[9] = {33507, 33508, 33509, 33510, 33513,
                                       33512, 33514, 33511, 37683};
inline constexpr int kKindInclude[9] = {33515, 33516, 33517, 33518, 33521,
                                        33520, 33522, 33519, 37684};
}  // namespace ids::ai_monitor
