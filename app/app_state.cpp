#include "app/app_state.h"

char g_home_path[260] = {};
int g_dialog_variant = 0;
int g_menu_scale = 0;
int g_toolbar_variant = 0;
int g_instrument_serial = 0;
MainPlacement g_main_placement;

int dialog_resource(int variant0, int variant1, int variant2) {
    switch (g_dialog_variant) {
        case 1: return variant1;
        case 2: return variant2;
        default: return variant0;
    }
}

std::string main_window_title(int serial) {
    std::string title = " Z950";
    title += "  sn ";
    if (serial >= 1) title += std::to_string(serial);
    return title;
}

bool reconcile_main_placement() {
    WindowPlacement& cur = g_main_placement.current;
    WindowPlacement& saved = g_main_placement.saved;
    const bool saved_max = saved.show_cmd == kShowCmdMaximized;
    const bool cur_max = cur.show_cmd == kShowCmdMaximized;
    bool apply = false;
    if (saved_max && cur_max) cur.copy_normal_rect(saved);
    if (saved_max && cur.show_cmd == kShowCmdNormal) {
        // Just restored: back to the normal rectangle kept while maximised.
        cur.copy_normal_rect(saved);
        saved = cur;
        apply = true;
    }
    if (saved.show_cmd == kShowCmdNormal && cur_max) saved = cur;
    if (cur.show_cmd == kShowCmdNormal && !cur.same_normal_rect(saved)) saved = cur;
    return apply;
}
