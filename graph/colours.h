#pragma once
// The fixed palette of every graph window and the run display, and the pens
// of the curve plotter.

#include "graph/canvas.h"

namespace graph {

inline constexpr Rgb colour_dark_grey{63, 63, 63};
inline constexpr Rgb colour_paper{255, 255, 255};
inline constexpr Rgb colour_white{255, 255, 255};
inline constexpr Rgb colour_red{255, 0, 0};
inline constexpr Rgb colour_light_green{0, 255, 0};
inline constexpr Rgb colour_dark_red{175, 0, 0};
inline constexpr Rgb colour_green{0, 175, 0};
inline constexpr Rgb colour_blue{0, 0, 255};
inline constexpr Rgb colour_magenta{255, 0, 255};
inline constexpr Rgb colour_teal{0, 159, 159};
inline constexpr Rgb colour_purple{159, 0, 159};
inline constexpr Rgb colour_brown{159, 95, 79};
inline constexpr Rgb colour_yellow{255, 255, 0};
inline constexpr Rgb colour_dark_yellow{207, 207, 0};
inline constexpr Rgb colour_cyan{0, 255, 255};
inline constexpr Rgb colour_navy{0, 0, 127};
inline constexpr Rgb colour_maroon{127, 0, 0};
inline constexpr Rgb colour_dark_green{0, 127, 0};
inline constexpr Rgb colour_grey{127, 127, 127};

// The panel background on screen.
inline constexpr Rgb g_background_colour{0, 0, 0};

// Width of every graph pen: the "Fine"/"Bold" setting (p76), 1 or 2.
int graph_line_width();
// 1 while the white scheme is on (p78).
bool white_scheme();

// The 21 pens of the curve plotter, made with the line width in force.
struct PlotterPens {
    GraphPen background, dark_red, red, green, light_green, blue, teal, purple, magenta, white,
        brown;
    GraphPen background_dash, background_dashdot, paper_dash, paper_dashdot;
    GraphPen brown_dash, brown_dashdot, teal_dash, teal_dashdot;
    GraphPen background_dot, white_dot;

    PlotterPens();
    // Scheme rule: the erase pen, the pen of the white curves (spectrum,
    // master, user) and the cross pen by part-mark state (0, 1, 2).
    const GraphPen& erase() const;
    const GraphPen& white_curve() const;
    const GraphPen* cross(int part_mark_mode) const;
};

// Background of the plotter and of styled lines: paper in the white scheme.
Rgb plot_background();

}  // namespace graph
