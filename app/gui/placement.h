#pragma once
// The shared window placement g_app.main_placement and the frames.

#include "app/app_state.h"
#include "platform/ui/frame.h"

WindowPlacement to_record(const ui::Placement& p);
ui::Placement to_placement(const WindowPlacement& r);

// Reads the window's placement into g_app.main_placement and its copy.
void save_main_placement(const ui::Window& w);

// Called by every mode frame's size handler with the frame's own counter
// (0 when the frame is created): from the third call on, keeps
// g_app.main_placement current and puts a frame restored from maximised back at
// the normal rectangle it had before.
void keep_frame_placement(ui::Window& frame, short& counter);
inline void keep_dialog_placement(ui::Window& frame, short& counter) {
    keep_frame_placement(frame, counter);
}

// Opens a mode window over `opener` (a view: its frame) as the modes do: the
// mode frame opens at the opener's placement (kept in g_app.main_placement,
// which the mode frame keeps current), the opener hides until the mode frame
// closes and comes back at its own placement.
void open_mode_window(ui::Window& opener, ui::Frame& mode);
