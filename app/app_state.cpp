/*
 * Holds the program's one global state and derives from it the fonts, dialog resources and window
 * placement. derive_font_size_values has to run before make_program_fonts and dialog_resource,
 * because they read the sizes and the variant it stores.
 */
#include "app/app_state.h"

#include "app/state_resets.h"

AppState g_app;
// The variable exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(0, "app", [] { g_app.reset(); });

FontSizeValues font_size_values(int setting) {
    static const FontSizeValues kValues[5] = {
        {0, 8, 14, 17, -200},  {0, 9, 16, 19, -225},  {1, 10, 17, 21, -250},
        {1, 11, 19, 22, -275}, {2, 12, 21, 24, -300},
    };
    // A setting outside 0..4, such as 5 or -1, takes the first row.
    return kValues[setting >= 0 && setting <= 4 ? setting : 0];
}

void derive_font_size_values(int setting) {
    g_app.font_size = font_size_values(setting);
    g_app.dialog_variant = g_app.menu_scale = g_app.toolbar_variant = g_app.font_size.variant;
    g_app.frame_caption_style = g_app.dialog_caption_style = 0;
}

void make_program_fonts() {
    g_app.banner_font = {"Courier New", 22, 700};
    g_app.large_run_font = {"Courier New", g_app.font_size.large_run_height, 400};
    g_app.graph_font = {"Courier New", g_app.font_size.cell_height, 400};
    g_app.page_font_large = {"Courier New", 90, 400};
    g_app.page_font_small = {"Courier New", 45, 400};
    g_app.print_font = {"Courier New", g_app.font_size.print_height, 400};
    g_app.print_bold_font = {"Courier New Bold", g_app.font_size.print_height, 700};
}

int dialog_resource(int variant0, int variant1, int variant2) {
    switch (g_app.dialog_variant) {
        case 1:
            return variant1;
        case 2:
            return variant2;
        default:
            return variant0;
    }
}

std::string main_window_title(int serial) {
    std::string title = " Z950";
    title += "  sn ";
    // Without a positive serial the title ends after "sn ".
    if (serial >= 1) title += std::to_string(serial);
    return title;
}

// True only when a maximised window has just become normal. A show command that is neither normal
// nor maximised changes nothing.
bool reconcile_main_placement() {
    WindowPlacement& cur = g_app.main_placement.current;
    WindowPlacement& saved = g_app.main_placement.saved;
    const bool saved_max = saved.show_cmd == kShowCmdMaximized;
    const bool cur_max = cur.show_cmd == kShowCmdMaximized;
    bool apply = false;
    // While maximised, the current placement carries the saved normal rectangle, so it is not
    // lost.
    if (saved_max && cur_max) cur.copy_normal_rect(saved);
    if (saved_max && cur.show_cmd == kShowCmdNormal) {
        // Just restored: back to the normal rectangle kept while maximised.
        cur.copy_normal_rect(saved);
        saved = cur;
        apply = true;
    }
    if (saved.show_cmd == kShowCmdNormal && cur_max) saved = cur;
    // A moved or resized normal window is remembered here; after a restore both are already equal.
    if (cur.show_cmd == kShowCmdNormal && !cur.same_normal_rect(saved)) saved = cur;
    return apply;
}
