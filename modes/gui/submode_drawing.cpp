#include "modes/gui/submode_drawing.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/view_image.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"
#include "settings/settings_state.h"

namespace submode {

void draw_fast_label(graph::Canvas& dc, bool on) {
    const graph::Rgb white = graph::colour_white;
    graph::Rgb text, bk;
    if (g_settings.print_scheme == 1) {
        bk = dc.set_bk_colour(white);
        text = dc.set_text_colour(on ? graph::g_background_colour : white);
    } else {
        bk = dc.set_bk_colour(on ? graph::colour_dark_grey : white);
        text = dc.set_text_colour(white);
    }
    const int w = g_graph_char_width;
    dc.text_out(11 * w + static_cast<int>(0.75 * w), 1, "Fast cursor");
    dc.set_bk_colour(bk);
    dc.set_text_colour(text);
}

bool in_plot_area(int x, int y) {
    const auto& gv = g_graph_view_state;
    const bool white = g_settings.print_scheme == 1;
    return x >= gv.area_left1 && x <= gv.area_right2 + (white ? 3 : 2) && y >= gv.area_top1 + 1 &&
           y <= gv.area_bottom2 - (white ? 2 : 1);
}

int point_in_column(int group, int x, int points) {
    if (group < 0 || group >= 11) return -1;
    const int n = std::clamp(points, 0, 500);
    for (int i = 0; i < n; ++i)
        if (g_point_x_span[group][0][i] <= x && x <= g_point_x_span[group][1][i]) return i;
    return -1;
}

int digit_key(int vk) {
    if (vk >= '0' && vk <= '9') return vk - '0';
    if (vk >= ui::VK_NUMPAD0 && vk <= ui::VK_NUMPAD0 + 9) return vk - ui::VK_NUMPAD0;
    return -1;
}

void invert_scheme(ui::View& view) {
    g_settings.print_scheme = g_settings.print_scheme == 0 ? 1 : 0;
    view.invalidate();
}

void print(ui::View& view, ui::Printable& printout) {
    save_view_image(&view, g_app.home_path);
    ui::print_view(printout);
}

}  // namespace submode
