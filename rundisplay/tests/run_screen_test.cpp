// The Run Mode window's texts, colours and grid positions, and the picture
// painted into an image.

#include "rundisplay/run_screen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

using namespace rundisplay;

class RunScreen : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        graph::init_graph_font(0);
        g_multi_system = g_chain_on = 0;
        g_font_size_setting = 0;
        g_reject_flag_yellow = g_reject_text_on = g_approve_text_on = g_noise_text_on = 0;
        std::strcpy(g_label_rejected, "REJECTED");
        std::strcpy(g_label_approved, "APPROVED");
        std::strcpy(g_label_ambient_noise, "Ambient Noise");
        g_run_display_flags = RunDisplayFlags{};
        g_run_display_saved = RunDisplayFlags{};
        std::strcpy(g_type_name[0], "WOOFER-8");
        std::strcpy(g_type_name[2], "TWEETER");
        std::strcpy(g_setup.MEMO[0], "8 inch woofer");
        std::strcpy(g_setup.MEMO[2], "dome tweeter");
        std::strcpy(g_setup.CHAIN[0], "CHAIN-A");
    }
    void TearDown() override {
        g_multi_system = g_chain_on = 0;
        g_run_display_flags = RunDisplayFlags{};
        TypeDbState::TearDown();
    }
    const RunGrid grid_ = run_grid_for_client(636, 298);  // 640 x 350
    RunScreenState unit_;
    int desc() const { return description_column(grid_); }
};

TEST_F(RunScreen, GridScalesWithTheClientAreaAndPicksTheLargeFontFrom653) {
    struct Case {
        int w, h, stored_w, stored_h, cu, ru, cu7, ru14;
        bool large;
    } cases[] = {
        {636, 298, 640, 350, 8, 16, 7, 14, false},
        {1276, 948, 1280, 1000, 16, 45, 14, 40, true},
        {800, 600, 804, 652, 10, 29, 8, 26, false},
        {800, 601, 804, 653, 10, 29, 8, 26, true},
    };
    for (const Case& c : cases) {
        const RunGrid g = run_grid_for_client(c.w, c.h);
        SCOPED_TRACE(c.h);
        EXPECT_EQ(g.width, c.stored_w);
        EXPECT_EQ(g.height, c.stored_h);
        EXPECT_EQ(g.cu(), c.cu);
        EXPECT_EQ(g.ru(), c.ru);
        EXPECT_EQ(g.cu7(), c.cu7);
        EXPECT_EQ(g.ru14(), c.ru14);
        EXPECT_EQ(g.large(), c.large);
    }
    EXPECT_EQ(desc(), 34 * 8 + 3 * g_graph_char_width);
}

TEST_F(RunScreen, SingleSystemHeaderShowsTypeChainMemoAndCompensationNote) {
    g_chain_on = 1;
    g_has_comp_curve[1][0] = g_has_out_comp_curve[1][0] = 1;
    RunPicture pic(grid_);
    draw_type_header(pic, 3, unit_, 1);
    struct Want {
        int x, row;
        const char* text;
    } wants[] = {
        {11 * 8, 1, "Type:"},
        {desc(), 1, "Description:"},
        {18 * 8, 1, "WOOFER-8"},
        {11 * 8, 2, "Chain:"},
        {18 * 8, 2, "CHAIN-A"},
        {desc(), 2, "8 inch woofer"},
        {desc(), 3, "*** Compensation & Compress used ***"},
    };
    for (const Want& w : wants) {
        const RunCell* c = pic.at(w.x, w.row * 16);
        ASSERT_NE(c, nullptr) << w.text;
        EXPECT_EQ(c->text, w.text);
        EXPECT_EQ(c->text_colour, kBlack);
        EXPECT_EQ(c->back_colour, kWhite);
    }
    EXPECT_EQ(pic.cells().size(), std::size(wants));

    // With multi-system operation on the single layout names no type and no chain.
    g_multi_system = 1;
    RunPicture multi(grid_);
    draw_type_header(multi, 3, unit_, 1);
    ASSERT_EQ(multi.cells().size(), 3u);
    EXPECT_EQ(multi.find("WOOFER-8"), nullptr);
    EXPECT_EQ(multi.find("Chain:"), nullptr);
    EXPECT_NE(multi.find("8 inch woofer"), nullptr);
}

TEST_F(RunScreen, CompensationNoteFollowsBothCurveFlags) {
    struct Case {
        int comp, out;
        const char* note;
    } cases[] = {{0, 0, ""},
                 {1, 0, "*** Compensation used ***"},
                 {0, 1, "*** Compress Output ***"},
                 {1, 1, "*** Compensation & Compress used ***"}};
    for (const Case& c : cases) {
        g_has_comp_curve[2][1] = static_cast<std::int16_t>(c.comp);
        g_has_out_comp_curve[2][1] = static_cast<std::int16_t>(c.out);
        EXPECT_EQ(compensation_note(2, 1), c.note);
    }
}

TEST_F(RunScreen, MultiSystemHeaderStandsTwoRowsLowerForTheUnitsSystem) {
    unit_.system = 2;
    unit_.system_number = 3;
    g_has_comp_curve[0][2] = 1;
    RunPicture off(grid_);
    draw_type_header(off, 4, unit_, 0);
    EXPECT_EQ(off.find("System 3"), nullptr);
    ASSERT_NE(off.at(18 * 8, 3 * 16), nullptr);
    EXPECT_EQ(off.at(18 * 8, 3 * 16)->text, "TWEETER");
    EXPECT_EQ(off.at(desc(), 4 * 16)->text, "dome tweeter");
    EXPECT_EQ(off.at(desc(), 5 * 16)->text, "*** Compensation used ***");
    EXPECT_EQ(off.find("Chain:"), nullptr);

    g_multi_system = 1;
    RunPicture on(grid_);
    draw_type_header(on, 4, unit_, 0);
    ASSERT_NE(on.at(desc(), 2 * 16), nullptr);
    EXPECT_EQ(on.at(desc(), 2 * 16)->text, "System 3");
}

TEST_F(RunScreen, HeaderFontFollowsTheStoredHeight) {
    for (auto [h, font] : {std::pair{600, RunFont::Graph}, std::pair{601, RunFont::Large}}) {
        RunPicture pic(run_grid_for_client(800, h));
        draw_type_header(pic, 3, unit_, 0);
        for (const RunCell& c : pic.cells()) EXPECT_EQ(c.font, font) << h;
    }
}

TEST_F(RunScreen, BannersTextsAndColours) {
    struct Case {
        const char* name;
        bool rejected;
        int band_class, yellow, label_on;
        const char* label;
        const char* text;
        graph::Rgb fg, bg;
    } cases[] = {
        {"approved", false, 0, 0, 0, "", "     APPROVED     ", kBlack, kGreen},
        {"second band", false, 1, 0, 0, "", "     APPROVED     ", kBlack, kYellow},
        {"own label", false, 0, 0, 1, "OK", "        OK        ", kBlack, kGreen},
        {"nine letters", false, 0, 0, 1, "GOOD_UNIT", "    GOOD_UNIT     ", kBlack, kGreen},
        {"rejected", true, 0, 0, 0, "", "     REJECTED     ", kYellow, kRed},
        {"rejected yellow", true, 0, 1, 0, "", "     REJECTED     ", kBlack, kYellow},
        {"rejected label", true, 0, 0, 1, "BAD", "       BAD        ", kYellow, kRed},
    };
    const int x = desc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_run_display_flags.approved_band_class = c.band_class;
        g_reject_flag_yellow = c.yellow;
        g_reject_text_on = g_approve_text_on = c.label_on;
        std::strcpy(c.rejected ? g_label_rejected : g_label_approved, c.label);
        RunPicture pic(grid_);
        c.rejected ? draw_rejected_banner(pic, unit_) : draw_approved_banner(pic, unit_);
        ASSERT_EQ(pic.cells().size(), 3u);
        for (int y : {6 * 16 - 9, 6 * 16 + 9, 6 * 16}) {
            const RunCell* cell = pic.at(x, y);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text, y == 96 ? c.text : std::string(18, ' '));
            EXPECT_EQ(cell->text_colour, c.fg);
            EXPECT_EQ(cell->back_colour, c.bg);
        }
        // The text comes after the blank band, so nothing covers it.
        EXPECT_EQ(pic.cells().back().y, 96);
    }
}

TEST_F(RunScreen, AmbientNoiseRowOnlyWithTheNoiseCheckOnAtTheDisplayedStep) {
    unit_.displayed_step = 1;
    unit_.test_fail[27] = 2;
    auto noise_row = [&](bool rejected) {
        RunPicture pic(grid_);
        rejected ? draw_rejected_banner(pic, unit_) : draw_approved_banner(pic, unit_);
        return pic.at(desc(), 7 * 16) ? *pic.at(desc(), 7 * 16) : RunCell{-1, -1, ""};
    };
    g_setup.N_ON[0][0] = 1;  // another step
    EXPECT_EQ(noise_row(false).x, -1);
    g_setup.N_ON[1][0] = 1;
    for (bool rejected : {false, true}) {
        const RunCell row = noise_row(rejected);
        EXPECT_EQ(row.text, "  Ambient Noise   ");
        EXPECT_EQ(row.text_colour, kBlack);
        EXPECT_EQ(row.back_colour, kYellow);
    }
    g_noise_text_on = 1;
    std::strcpy(g_label_ambient_noise, "NOISE");
    EXPECT_EQ(noise_row(false).text, "      NOISE       ");
    unit_.test_fail[27] = 0;
    EXPECT_EQ(noise_row(true).x, -1);
}

TEST_F(RunScreen, BannerLabelsLongerThanTheBandAreCut) {
    EXPECT_EQ(centred_banner("ABCDEFGHIJKLMNOPQRSTUV"), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(centred_banner(""), std::string(18, ' '));
}

TEST_F(RunScreen, BannersUseTheBoldFontOnlyFrom653) {
    g_run_display_flags.header_kind = 3;
    g_run_display_flags.approved_banner = 1;
    RunPicture pic = paint_run_tables(run_grid_for_client(800, 601), unit_);
    EXPECT_EQ(pic.find("     APPROVED     ")->font, RunFont::Banner);
    EXPECT_EQ(pic.find("Type:")->font, RunFont::Large);
    RunPicture small = paint_run_tables(run_grid_for_client(800, 600), unit_);
    EXPECT_EQ(small.find("     APPROVED     ")->font, RunFont::Graph);
}

TEST_F(RunScreen, SlopeValuesFillSixCharacters) {
    EXPECT_EQ(format_slope(9.5), " 9.500");
    EXPECT_EQ(format_slope(42.123), "42.123");
    EXPECT_EQ(format_slope(123.456), "123.46");
    EXPECT_EQ(format_slope(-1.25), "-1.250");
}

TEST_F(RunScreen, ChainSlopeRowShowsTheMeasuredStepsAtTheirColumns) {
    g_chain_on = 1;
    const RunGrid g = run_grid_for_client(1276, 948);  // cu7 14: half columns are cut
    unit_.slope_measured[0] = unit_.slope_measured[1] = 1;
    unit_.slope_value[0] = 1.5;
    unit_.slope_value[1] = 2.25;
    unit_.slope_value[2] = 7.0;  // left from an earlier unit, not measured
    unit_.step_fail[1][29] = 1;
    RunPicture pic(g);
    draw_slope_values(pic, unit_);
    const int y = 10 * 40;
    ASSERT_EQ(pic.cells().size(), 3u);
    EXPECT_EQ(pic.at(4 * 14, y)->text, "Slope");
    const RunCell* pass = pic.at(8 * 14, y);
    const RunCell* fail = pic.at(175, y);  // trunc(12.5 x 14)
    ASSERT_TRUE(pass && fail);
    EXPECT_EQ(pass->text, " 1.500");
    EXPECT_EQ(pass->back_colour, kGreen);
    EXPECT_EQ(pass->text_colour, kBlack);
    EXPECT_EQ(fail->text, " 2.250");
    EXPECT_EQ(fail->back_colour, kRed);
    EXPECT_EQ(fail->text_colour, kYellow);
    EXPECT_EQ(pass->font, RunFont::Large);
}

TEST_F(RunScreen, SingleSlopeRowShowsStepZeroEvenWhenNotMeasured) {
    unit_.slope_value[0] = 3.0;
    unit_.test_fail[29] = 1;
    RunPicture pic(grid_);
    draw_slope_values(pic, unit_);
    EXPECT_EQ(pic.at(9 * 7, 140)->text, "Slope");
    ASSERT_NE(pic.at(15 * 7, 140), nullptr);
    EXPECT_EQ(pic.at(15 * 7, 140)->text, " 3.000");
    EXPECT_EQ(pic.at(15 * 7, 140)->back_colour, kRed);
}

TEST_F(RunScreen, NumberLineShowsStepZeroOverStepThree) {
    auto number = [&] {
        RunPicture pic(grid_);
        draw_serial_numbers(pic, unit_);
        const RunCell* c = pic.at(18 * 8, 3 * 16);
        return c ? c->text : std::string("-");
    };
    std::strcpy(unit_.serial_text[0], "0000000000000042");
    std::strcpy(unit_.serial_text[3], "0000000000000099");
    unit_.serial_selected[0] = unit_.serial_selected[3] = 1;
    EXPECT_EQ(number(), "-");  // nothing written for this unit
    unit_.serial_written[3] = 1;
    EXPECT_EQ(number(), "0000000000000099");
    unit_.serial_written[0] = 1;
    EXPECT_EQ(number(), "0000000000000042");
    unit_.serial_text[0][0] = 27;
    EXPECT_EQ(number(), "0000000000000099");
    unit_.serial_selected[3] = 0;
    EXPECT_EQ(number(), "-");
}

TEST_F(RunScreen, ResultAreaModeLeavesOutTheTableLayout) {
    g_run_display_flags.header_kind = 3;
    g_run_display_flags.slope_values = 1;
    unit_.serial_written[0] = unit_.serial_selected[0] = 1;
    std::strcpy(unit_.serial_text[0], "0000000000000001");
    EXPECT_NE(paint_run_tables(grid_, unit_).find("Slope"), nullptr);
    EXPECT_NE(paint_run_tables(grid_, unit_).find("Number:"), nullptr);
    g_run_display_flags.view_mode = 1;
    EXPECT_EQ(paint_run_tables(grid_, unit_).find("Slope"), nullptr);
    EXPECT_EQ(paint_run_tables(grid_, unit_).find("Number:"), nullptr);
}

TEST_F(RunScreen, PaintedBannerFillsItsBandAndLeavesTheContextAsItWas) {
    g_run_display_flags.header_kind = 3;
    g_run_display_flags.rejected_banner = 1;
    g_run_display_flags.slope_values = 1;
    g_setup.N_ON[0][0] = 1;
    unit_.test_fail[27] = 1;
    unit_.test_fail[29] = 1;
    unit_.slope_value[0] = 12.5;
    unit_.serial_written[0] = unit_.serial_selected[0] = 1;
    std::strcpy(unit_.serial_text[0], "0000000000001234");
    QImage img(636, 298, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        ui::DrawContext dc(&img);
        dc.set_bk_mode(ui::BkMode::Transparent);
        const ui::Color text = dc.text_color();
        const ui::Font font = dc.font();
        paint_run_picture(dc, paint_run_tables(grid_, unit_));
        EXPECT_EQ(dc.text_color(), text);
        EXPECT_EQ(dc.font(), font);
        EXPECT_EQ(dc.bk_mode(), ui::BkMode::Transparent);
    }
    // Band from 9 pixels above the text line: red at its top left corner.
    EXPECT_EQ(img.pixel(desc() + 1, 6 * 16 - 8), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(desc() + 1, 7 * 16 + 2), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(desc() - 2, 6 * 16), qRgb(255, 255, 255));
    const char* out = std::getenv("Z950_RUN_PNG");
    if (out) img.save(out);
}

}  // namespace
