/*
 * Turns the line style and print scheme held in g_settings into pen widths, colours and pen
 * choices for the curve plotter. The width is fixed when a PlotterPens is built, while the scheme
 * is looked up at each request for a pen, so a width change needs a new PlotterPens and a scheme
 * change does not.
 */
#include "graph/colours.h"

#include "settings/settings_state.h"

namespace graph {

int graph_line_width() {
    return g_settings.curve_style == 2 ? 2 : 1;
}

bool white_scheme() {
    return g_settings.print_scheme == 1;
}

Rgb plot_background() {
    return white_scheme() ? colour_paper : g_background_colour;
}

PlotterPens::PlotterPens() {
    const int w = graph_line_width();
    auto solid = [w](Rgb c) { return GraphPen{LineStyle::Solid, w, c}; };
    auto styled = [w](LineStyle s, Rgb c) { return GraphPen{s, w, c}; };
    background = solid(g_background_colour);
    dark_red = solid(colour_dark_red);
    red = solid(colour_red);
    green = solid(colour_green);
    light_green = solid(colour_light_green);
    blue = solid(colour_blue);
    teal = solid(colour_teal);
    purple = solid(colour_purple);
    magenta = solid(colour_magenta);
    white = solid(colour_white);
    brown = solid(colour_brown);
    background_dash = styled(LineStyle::Dash, g_background_colour);
    background_dashdot = styled(LineStyle::DashDot, g_background_colour);
    paper_dash = styled(LineStyle::Dash, colour_paper);
    paper_dashdot = styled(LineStyle::DashDot, colour_paper);
    brown_dash = styled(LineStyle::Dash, colour_brown);
    brown_dashdot = styled(LineStyle::DashDot, colour_brown);
    teal_dash = styled(LineStyle::Dash, colour_teal);
    teal_dashdot = styled(LineStyle::DashDot, colour_teal);
    background_dot = styled(LineStyle::Dot, g_background_colour);
    white_dot = styled(LineStyle::Dot, colour_white);
}

// The white scheme swaps this pair: erasing takes the white pen and white_curve the background
// pen, so such curves stay visible on paper.
const GraphPen& PlotterPens::erase() const {
    return white_scheme() ? white : background;
}

const GraphPen& PlotterPens::white_curve() const {
    return white_scheme() ? background : white;
}

// The result points into this object and must not outlive it. Mode 2 is red in both schemes; an
// unlisted mode gives nullptr, which leaves the selected pen in use when the cross is drawn.
const GraphPen* PlotterPens::cross(int part_mark_mode) const {
    switch (part_mark_mode) {
        case 0:
            return white_scheme() ? &background : &white;
        case 1:
            return white_scheme() ? &background_dot : &white_dot;
        case 2:
            return &red;
        default:
            return nullptr;
    }
}

}  // namespace graph
