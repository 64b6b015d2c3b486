#pragma once
// The "Ai Monitor" tool window of the Reference mode: made hidden with the
// Reference mode's frame, shown by its "Ai-Mode" command, hidden by Ok,
// Cancel and the close box, destroyed with the frame. Its rules are
// adaptive/monitor.h.

#include <memory>

#include "platform/ui/dialog.h"

class AI_Monitor : public ui::Dialog {
  public:
    AI_Monitor(int resource_id, ui::Window* parent);
    bool on_init() override;
    void on_cancel() override;
    // After the Reference mode's Edit.
    void ClearChecks();
    // Shows the window ("Ai-Mode").
    void show_monitor();

  private:
    // Puts the boxes as the rules left them.
    void apply();
    void after_shift(bool redraw);
};

// What the Reference mode's frame calls. The frame is created: its working
// limits of system 0 saved, the window made hidden with the frame as parent.
void create_ai_monitor(ui::Window* frame);
// "Ai-Mode": shows the window; enabled once it was made.
void show_ai_monitor();
bool ai_monitor_made();
// The frame is destroyed.
void destroy_ai_monitor();
// The Edit command: the Edit mode run between the restore and the save of the
// working limits, then the checks cleared.
void edit_around_ai_monitor(void (*run_edit)(void* context), void* context);

// The window while it exists (tests).
AI_Monitor* ai_monitor_window();
