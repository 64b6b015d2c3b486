#include "rundisplay/gui/run_painter.h"

#include <algorithm>

#include "graph/gui/draw_canvas.h"
#include "settings/settings_state.h"

namespace rundisplay {

ui::Font run_font(RunFont font) {
    static constexpr int kLargeHeights[5] = {17, 19, 21, 22, 24};
    switch (font) {
        case RunFont::Large:
            return ui::Font{"Courier New",
                            kLargeHeights[std::clamp(g_settings.font_size_setting, 0, 4)], 400};
        case RunFont::Banner:
            return ui::Font{"Courier New", 22, 700};
        default:
            return graph::graph_font();
    }
}

void paint_run_picture(ui::DrawContext& dc, const RunPicture& picture) {
    const int saved = dc.save_dc();
    dc.set_bk_mode(ui::BkMode::Opaque);
    for (const RunCell& cell : picture.cells()) {
        dc.select_font(run_font(cell.font));
        dc.set_text_color(ui::rgb(cell.text_colour.r, cell.text_colour.g, cell.text_colour.b));
        dc.set_bk_color(ui::rgb(cell.back_colour.r, cell.back_colour.g, cell.back_colour.b));
        dc.text_out({cell.x, cell.y}, cell.text);
    }
    dc.restore_dc(saved);
}

ui::Font stat_font() {
    return ui::Font{"Courier New", 200 + 25 * std::clamp(g_settings.font_size_setting, 0, 4), 400};
}
ui::Font stat_bold_font() {
    ui::Font f = stat_font();
    f.weight = 700;
    return f;
}

void paint_stat_table(ui::DrawContext& dc, const std::vector<StatCell>& cells) {
    const int saved = dc.save_dc();
    dc.select_font(stat_font());
    const ui::TextMetrics tm = dc.text_metrics();
    const int ru = -(tm.height + tm.external_leading), cu = tm.max_char_width;
    dc.set_bk_mode(ui::BkMode::Opaque);
    for (const StatCell& c : cells) {
        dc.set_text_color(ui::rgb(c.text_colour.r, c.text_colour.g, c.text_colour.b));
        dc.set_bk_color(ui::rgb(c.back_colour.r, c.back_colour.g, c.back_colour.b));
        dc.text_out({c.column * cu, c.row * ru}, c.text);
    }
    dc.restore_dc(saved);
}

}  // namespace rundisplay
