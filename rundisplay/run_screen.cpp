#include "rundisplay/run_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace rundisplay {

RunDisplayFlags g_run_display_flags;
RunDisplayFlags g_run_display_saved;

namespace {

// Fields of the setup may fill their whole array without a terminator.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

RunFont table_font(const RunGrid& grid) {
    return grid.large() ? RunFont::Large : RunFont::Graph;
}

int clamp_step(int step) {
    return step < 0 ? 0 : step >= CHAIN_STEPS ? CHAIN_STEPS - 1 : step;
}

int clamp_system(int system) {
    return system < 0 ? 0 : system >= SYSTEM_COUNT ? SYSTEM_COUNT - 1 : system;
}

// The blank band 9 pixels above and below the text line, then the text.
void draw_banner(RunPicture& pic, const std::string& text, graph::Rgb fg, graph::Rgb bg,
                 const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = g.large() ? RunFont::Banner : RunFont::Graph;
    const int x = description_column(g);
    const std::string blank(18, ' ');
    pic.text(x, 6 * g.ru() - 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru() + 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru(), text, fg, bg, font);
    const int step = clamp_step(unit.displayed_step);
    const int s = clamp_system(unit.system);
    if (g_setup.N_ON[step][s] == 1 && unit.test_fail[27] > 0)
        pic.text(
            x, 7 * g.ru(),
            g_noise_text_on == 1 ? centred_banner(g_label_ambient_noise) : "  Ambient Noise   ",
            kBlack, kYellow, font);
}

}  // namespace

RunGrid run_grid_for_client(int client_width, int client_height) {
    return {static_cast<std::int16_t>(client_width + 4),
            static_cast<std::int16_t>(client_height + 52)};
}

void RunPicture::text(int x, int y, std::string text, graph::Rgb fg, graph::Rgb bg, RunFont font) {
    cells_.push_back({x, y, std::move(text), fg, bg, font});
}

const RunCell* RunPicture::at(int x, int y) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->x == x && it->y == y) return &*it;
    return nullptr;
}

const RunCell* RunPicture::find(const std::string& text) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->text == text) return &*it;
    return nullptr;
}

int description_column(const RunGrid& grid) {
    return 34 * grid.cu() + 3 * g_graph_char_width;
}

std::string compensation_note(int step, int system) {
    const bool comp = g_has_comp_curve[step][system] == 1;
    const bool out = g_has_out_comp_curve[step][system] == 1;
    if (comp && out) return "*** Compensation & Compress used ***";
    if (comp) return "*** Compensation used ***";
    if (out) return "*** Compress Output ***";
    return {};
}

std::string centred_banner(const char* label) {
    std::string text = std::string(label, strnlen(label, 18));
    const std::size_t lead = (18 - text.size()) / 2;
    text.insert(0, lead, ' ');
    text.resize(18, ' ');
    return text;
}

std::string format_slope(double slope) {
    char buf[64];
    std::snprintf(buf, sizeof buf, slope < 100.0 ? "%6.3f" : "%6.2f", slope);
    return buf;
}

void draw_type_header(RunPicture& pic, int kind, const RunScreenState& unit, int step) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu = g.cu(), ru = g.ru(), desc = description_column(g);
    step = clamp_step(step);
    auto put = [&](int x, int row, std::string text) {
        if (!text.empty()) pic.text(x, row * ru, std::move(text), kBlack, kWhite, font);
    };
    if (kind == 3) {
        put(11 * cu, 1, "Type:");
        put(desc, 1, "Description:");
        if (g_multi_system == 0) {
            put(18 * cu, 1, field_text(g_type_name[0]));
            put(desc, 3, compensation_note(step, 0));
            if (g_chain_on == 1) {
                put(11 * cu, 2, "Chain:");
                put(18 * cu, 2, field_text(g_setup.CHAIN[0]));
            }
        }
        put(desc, 2, field_text(g_setup.MEMO[0]));
        return;
    }
    if (kind != 4) return;
    const int s = clamp_system(unit.system);
    if (g_multi_system != 0 && unit.system_number >= 1 && unit.system_number <= 3)
        put(desc, 2, "System " + std::to_string(unit.system_number));
    put(11 * cu, 3, "Type:");
    put(desc, 3, "Description:");
    put(18 * cu, 3, field_text(g_type_name[s]));
    put(desc, 5, compensation_note(step, s));
    if (g_chain_on == 1) {
        put(11 * cu, 4, "Chain:");
        put(18 * cu, 4, field_text(g_setup.CHAIN[s]));
    }
    put(desc, 4, field_text(g_setup.MEMO[s]));
}

void draw_approved_banner(RunPicture& pic, const RunScreenState& unit) {
    const graph::Rgb bg = g_run_display_flags.approved_band_class == 1 ? kYellow : kGreen;
    draw_banner(pic,
                g_approve_text_on == 1 ? centred_banner(g_label_approved) : "     APPROVED     ",
                kBlack, bg, unit);
}

void draw_rejected_banner(RunPicture& pic, const RunScreenState& unit) {
    const bool yellow = g_reject_flag_yellow == 1;
    draw_banner(pic,
                g_reject_text_on == 1 ? centred_banner(g_label_rejected) : "     REJECTED     ",
                yellow ? kBlack : kYellow, yellow ? kYellow : kRed, unit);
}

void draw_slope_values(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu7 = g.cu7(), y = 10 * g.ru14();
    auto value = [&](int x, double slope, int failed) {
        const bool fail = failed >= 1;
        pic.text(x, y, format_slope(slope), fail ? kYellow : kBlack, fail ? kRed : kGreen, font);
    };
    pic.text((g_chain_on == 1 ? 4 : 9) * cu7, y, "Slope", kBlack, kWhite, font);
    if (g_chain_on != 1) {
        value(15 * cu7, unit.slope_value[0], unit.test_fail[29]);
        return;
    }
    static constexpr double kColumns[CHAIN_STEPS] = {8.0, 12.5, 17.0, 21.5};
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (unit.slope_measured[k] == 1)
            value(static_cast<int>(kColumns[k] * cu7), unit.slope_value[k], unit.step_fail[k][29]);
}

void draw_serial_numbers(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    bool any = false;
    for (int k = 0; k < CHAIN_STEPS; ++k) any = any || unit.serial_written[k] != 0;
    if (!any) return;
    // Step 0's number is drawn last, over step 3's.
    for (int k : {3, 0}) {
        if (unit.serial_selected[k] == 0 || unit.serial_written[k] == 0 ||
            unit.serial_text[k][0] == 27)
            continue;
        pic.text(11 * g.cu(), 3 * g.ru(), "Number:", kBlack, kWhite, font);
        pic.text(18 * g.cu(), 3 * g.ru(), field_text(unit.serial_text[k]), kBlack, kWhite, font);
    }
}

RunPicture paint_run_tables(const RunGrid& grid, const RunScreenState& unit) {
    RunPicture pic(grid);
    const RunDisplayFlags& f = g_run_display_flags;
    if (f.header_kind >= 0) draw_type_header(pic, f.header_kind, unit, unit.displayed_step);
    if (f.approved_banner) draw_approved_banner(pic, unit);
    if (f.rejected_banner) draw_rejected_banner(pic, unit);
    if (f.result_area || f.view_mode) return pic;
    draw_serial_numbers(pic, unit);
    if (f.slope_values) draw_slope_values(pic, unit);
    return pic;
}

}  // namespace rundisplay
