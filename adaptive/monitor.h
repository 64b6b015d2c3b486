#pragma once
// The rules of the "Ai Monitor" window of the Reference mode, on its boxes
// as g_adaptive.ai_monitor holds them: whether system 0's adaptive limits
// are active in the Run mode, which kinds follow their running average,
// whether the working limits are shown shifted, and which kinds' running
// averages become their reference at the next parameter save. Kinds 0..8 as
// the engine counts them.

#include <string>

#include "resources/ai_monitor_ids.h"

struct LoadedType;

// The window is made (the Reference mode opens): boxes from the type of
// system 0, which it does not change.
void ai_monitor_init(const LoadedType& loaded);
// The window is shown ("Ai-Mode"): a type with available kinds but none on
// gets every available kind on, until Cancel or the close box.
void ai_monitor_show(LoadedType& loaded);
// The boxes clicked; `checked` is the box's state after the click. True
// when the working limits may have changed (the graphs are drawn again).
bool ai_monitor_active_clicked(LoadedType& loaded, bool checked);
bool ai_monitor_shift_clicked(LoadedType& loaded, bool checked);
void ai_monitor_kind_limits_clicked(LoadedType& loaded, int kind, bool checked);
void ai_monitor_kind_include_clicked(int kind, bool checked);
// The buttons; each hides the window. True when the working limits changed.
void ai_monitor_ok(LoadedType& loaded);
bool ai_monitor_cancel(LoadedType& loaded);
bool ai_monitor_close(LoadedType& loaded);
// After the Reference mode's Edit: "On" and the include boxes unchecked,
// the include boxes disabled.
void ai_monitor_clear_checks();

// The Reference mode's Edit command around the Edit mode: the working
// limits back to the saved ones while they are shown shifted, saved again
// afterwards, then the monitor's checks cleared.
void ai_edit_around(LoadedType& loaded, void (*run_edit)(void* context), void* context);
