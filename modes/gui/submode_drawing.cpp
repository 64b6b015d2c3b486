/*
 * Holds the label, colour scheme and print steps that the sub-mode views share, acting on the
 * global settings and on the view passed in.
 */
#include "modes/gui/submode_drawing.h"

#include "app/app_state.h"
#include "app/gui/view_image.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"
#include "settings/settings_state.h"

namespace submode {

void draw_fast_label(graph::Canvas& dc, bool on) {
    const graph::Rgb white = graph::colour_white;
    graph::Rgb text, bk;
    if (g_settings.print_scheme == 1) {
        // The setters return the previous colours, which are put back after the text.
        bk = dc.set_bk_colour(white);
        text = dc.set_text_colour(on ? graph::g_background_colour : white);
    } else {
        bk = dc.set_bk_colour(on ? graph::colour_dark_grey : white);
        text = dc.set_text_colour(white);
    }
    const int w = g_graph.char_width;
    dc.text_out(11 * w + static_cast<int>(0.75 * w), 1, "Fast cursor");
    dc.set_bk_colour(bk);
    dc.set_text_colour(text);
}

void invert_scheme(ui::View& view) {
    g_settings.print_scheme = g_settings.print_scheme == 0 ? 1 : 0;
    view.invalidate();
}

void print(ui::View& view, ui::Printable& printout) {
    // Saved first, because the view's on_print draws this stored image.
    save_view_image(&view, g_app.home_path);
    ui::print_view(printout);
}

}  // namespace submode
