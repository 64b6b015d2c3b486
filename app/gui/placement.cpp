#include "app/gui/placement.h"

#include "platform/ui/modal.h"
#include "platform/ui/view.h"

WindowPlacement to_record(const ui::Placement& p) {
    WindowPlacement r;
    r.flags = p.flags;
    r.show_cmd = p.show_cmd;
    r.min_x = p.min_position.x;
    r.min_y = p.min_position.y;
    r.max_x = p.max_position.x;
    r.max_y = p.max_position.y;
    r.left = p.normal_position.left;
    r.top = p.normal_position.top;
    r.right = p.normal_position.right;
    r.bottom = p.normal_position.bottom;
    return r;
}

ui::Placement to_placement(const WindowPlacement& r) {
    ui::Placement p;
    p.flags = r.flags;
    p.show_cmd = r.show_cmd;
    p.min_position = {r.min_x, r.min_y};
    p.max_position = {r.max_x, r.max_y};
    p.normal_position = {r.left, r.top, r.right, r.bottom};
    return p;
}

void save_main_placement(const ui::Window& w) {
    g_app.main_placement.current = to_record(w.placement());
    g_app.main_placement.saved = g_app.main_placement.current;
}

void keep_frame_placement(ui::Window& frame, short& counter) {
    // The first two size messages of a new frame come from its creation.
    if (counter < 2) {
        ++counter;
        return;
    }
    g_app.main_placement.current = to_record(frame.placement());
    if (reconcile_main_placement()) frame.set_placement(to_placement(g_app.main_placement.current));
}

void open_mode_window(ui::Window& opened_from, ui::Frame& mode) {
    // A view's command opens it for the view's frame: the window the user
    // sees, which hides and whose placement the mode window takes.
    auto* view = dynamic_cast<ui::View*>(&opened_from);
    ui::Window& opener = view && view->frame() ? *view->frame() : opened_from;
    save_main_placement(opener);
    // The opener's own, not what the mode window makes of the shared one: a
    // mode window moved, resized or maximised leaves every other window
    // where it was.
    const ui::Placement own = opener.placement();
    mode.set_placement(to_placement(g_app.main_placement.current));
    ui::run_mode_window(opener, mode, [&opener, own] { opener.set_placement(own); });
}
