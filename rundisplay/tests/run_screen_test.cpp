// The Run Mode window's texts, colours and grid positions, and the picture
// painted into an image.

#include "rundisplay/run_screen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "rundisplay/gui/run_painter.h"
#include "rundisplay/gui/run_tables_view.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

using namespace rundisplay;

// Fixture for the Run Mode window's drawing functions. A test fills the loaded type, the flags,
// the settings and unit_, draws into a RunPicture and looks cells up by exact pixel position or by
// text. On grid_ a column is 8 pixels and a row 16, or 7 and 14 on the finer grid, so 18 * 8 means
// column 18. Most setup arrays are indexed by step first and then by system or channel.
class RunScreen : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        // Font 0 fixes g_graph.char_width, on which the description column and the slope line
        // depend.
        graph::init_graph_font(0);
        std::strcpy(g_typedb.loaded.type_name[0], "WOOFER-8");
        std::strcpy(g_typedb.loaded.type_name[2], "TWEETER");
        std::strcpy(g_typedb.loaded.setup.MEMO[0], "8 inch woofer");
        std::strcpy(g_typedb.loaded.setup.MEMO[2], "dome tweeter");
        std::strcpy(g_typedb.loaded.setup.CHAIN[0], "CHAIN-A");
    }
    void TearDown() override { TypeDbState::TearDown(); }
    const RunGrid grid_ = run_grid_for_client(636, 298);  // 640 x 350
    RunScreenState unit_;
    // The setting is kept as text padded with blanks, so "ON " is passed with its blank.
    static void screen_statistics(const char* value) {
        std::strcpy(g_settings.global_settings[16], value);
    }
    // The label texts of the column at x, top to bottom, as "row:text".
    static std::vector<std::string> column(const RunPicture& pic, int x) {
        // Only grey cells count as labels, which keeps value cells at the same x out. The row is
        // kept as a number until after the sort, since as text "9" would come after "10".
        std::vector<std::pair<int, std::string>> cells;
        for (const RunCell& c : pic.cells())
            if (c.x == x && c.back_colour == kGrey)
                cells.emplace_back(c.y / pic.grid().ru(), c.text);
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> out;
        for (auto& [row, text] : cells) out.push_back(std::to_string(row) + ":" + text);
        return out;
    }
    using Labels = std::vector<std::string>;
    // Left edge of the description texts, which is also where the banners start.
    int desc() const { return description_column(grid_); }
};

// The stored size is the client size plus 4 and 52. The units are cut, not rounded: for 804 x 652,
// 804 * 8 / 640 = 10.05 gives 10, 804 * 7 / 640 = 8.79 gives 8 and 652 * 16 / 350 = 29.8 gives 29.
// The last two cases differ by one pixel in height, which is where the large font begins.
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
    // The description column is not purely a grid position: it is column 34 plus three character
    // widths, so it moves with the font too.
    EXPECT_EQ(desc(), 34 * 8 + 3 * g_graph.char_width);
}

TEST_F(RunScreen, SingleSystemHeaderShowsTypeChainMemoAndCompensationNote) {
    g_settings.chain_on = 1;
    // Both curves are set for step 1 of system 0, and the header is drawn for step 1, its last
    // argument.
    g_typedb.loaded.has_comp_curve[1][0] = g_typedb.loaded.has_out_comp_curve[1][0] = 1;
    RunPicture pic(grid_);
    draw_type_header(g_typedb.loaded, pic, 3, unit_, 1);
    // Rows are counted in units of 16 pixels; the note takes the row below the memo.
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
    // The count makes sure nothing else was drawn besides the cells looked up above.
    EXPECT_EQ(pic.cells().size(), std::size(wants));

    // With multi-system operation on the single layout names no type and no chain.
    g_settings.multi_system = 1;
    // Of the seven cells three remain, since the type and chain labels and their two names drop
    // out.
    RunPicture multi(grid_);
    draw_type_header(g_typedb.loaded, multi, 3, unit_, 1);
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
        // Step 2 and system 1, the same pair as in the call below; different numbers show up a
        // swap of the two indices.
        g_typedb.loaded.has_comp_curve[2][1] = static_cast<std::int16_t>(c.comp);
        g_typedb.loaded.has_out_comp_curve[2][1] = static_cast<std::int16_t>(c.out);
        EXPECT_EQ(compensation_note(g_typedb.loaded, 2, 1), c.note);
    }
}

TEST_F(RunScreen, MultiSystemHeaderStandsTwoRowsLowerForTheUnitsSystem) {
    // The system is an index from 0 and picks the texts of entry 2, while system_number is the
    // number shown to the operator.
    unit_.system = 2;
    unit_.system_number = 3;
    g_typedb.loaded.has_comp_curve[0][2] = 1;
    RunPicture off(grid_);
    // Layout 4 puts type, memo and note on rows 3, 4 and 5, where layout 3 has them on rows 1, 2
    // and 3.
    draw_type_header(g_typedb.loaded, off, 4, unit_, 0);
    EXPECT_EQ(off.find("System 3"), nullptr);
    ASSERT_NE(off.at(18 * 8, 3 * 16), nullptr);
    EXPECT_EQ(off.at(18 * 8, 3 * 16)->text, "TWEETER");
    EXPECT_EQ(off.at(desc(), 4 * 16)->text, "dome tweeter");
    EXPECT_EQ(off.at(desc(), 5 * 16)->text, "*** Compensation used ***");
    EXPECT_EQ(off.find("Chain:"), nullptr);

    // The system's number appears only with multi-system operation on, in the row above the type.
    g_settings.multi_system = 1;
    RunPicture on(grid_);
    draw_type_header(g_typedb.loaded, on, 4, unit_, 0);
    ASSERT_NE(on.at(desc(), 2 * 16), nullptr);
    EXPECT_EQ(on.at(desc(), 2 * 16)->text, "System 3");
}

TEST_F(RunScreen, HeaderFontFollowsTheStoredHeight) {
    // Client heights 600 and 601 are stored as 652 and 653, the last small and the first large
    // one.
    for (auto [h, font] : {std::pair{600, RunFont::Graph}, std::pair{601, RunFont::Large}}) {
        RunPicture pic(run_grid_for_client(800, h));
        draw_type_header(g_typedb.loaded, pic, 3, unit_, 0);
        for (const RunCell& c : pic.cells()) EXPECT_EQ(c.font, font) << h;
    }
}

TEST_F(RunScreen, BannersTextsAndColours) {
    // A label is centred in 18 characters, and an odd blank goes to the right: GOOD_UNIT leaves 9
    // blanks, 4 before and 5 after, and BAD leaves 15, 7 before and 8 after. Yellow always goes
    // with black letters, whether it comes from the band class or from the yellow reject setting.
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
        g_rundisplay.flags.approved_band_class = c.band_class;
        g_settings.reject_flag_yellow = c.yellow;
        // Both switches are set alike, but only the label of the banner being drawn is filled in
        // on the next line.
        g_settings.reject_text_on = g_settings.approve_text_on = c.label_on;
        std::strcpy(c.rejected ? g_settings.label_rejected : g_settings.label_approved, c.label);
        RunPicture pic(grid_);
        c.rejected ? draw_rejected_banner(g_typedb.loaded, pic, unit_)
                   : draw_approved_banner(g_typedb.loaded, pic, unit_);
        ASSERT_EQ(pic.cells().size(), 3u);
        // The blank bands lie 9 pixels above and below the text line at 96, that is at 87 and 105,
        // and widen the coloured area.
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
    // The value 2 rather than 1: anything other than zero counts as noise found.
    unit_.test_fail[27] = 2;
    // Draws either banner and returns a copy of the cell on row 7, since the picture is gone after
    // the call; x = -1 stands for no cell.
    auto noise_row = [&](bool rejected) {
        RunPicture pic(grid_);
        rejected ? draw_rejected_banner(g_typedb.loaded, pic, unit_)
                 : draw_approved_banner(g_typedb.loaded, pic, unit_);
        return pic.at(desc(), 7 * 16) ? *pic.at(desc(), 7 * 16) : RunCell{-1, -1, ""};
    };
    g_typedb.loaded.setup.N_ON[0][0] = 1;  // another step
    EXPECT_EQ(noise_row(false).x, -1);
    g_typedb.loaded.setup.N_ON[1][0] = 1;
    // The noise row looks the same under both banners, black on yellow, even though the rejected
    // banner itself is yellow on red.
    for (bool rejected : {false, true}) {
        const RunCell row = noise_row(rejected);
        EXPECT_EQ(row.text, "  Ambient Noise   ");
        EXPECT_EQ(row.text_colour, kBlack);
        EXPECT_EQ(row.back_colour, kYellow);
    }
    // An own label replaces the built-in text and is centred the same way: 13 blanks, 6 before and
    // 7 after.
    g_settings.noise_text_on = 1;
    std::strcpy(g_settings.label_ambient_noise, "NOISE");
    EXPECT_EQ(noise_row(false).text, "      NOISE       ");
    // The check is still on at this step, but without noise found the row disappears.
    unit_.test_fail[27] = 0;
    EXPECT_EQ(noise_row(true).x, -1);
}

TEST_F(RunScreen, BannerLabelsLongerThanTheBandAreCut) {
    // The first 18 letters stay, A to R; nothing is centred once the label fills the band.
    EXPECT_EQ(centred_banner("ABCDEFGHIJKLMNOPQRSTUV"), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(centred_banner(""), std::string(18, ' '));
}

TEST_F(RunScreen, BannersUseTheBoldFontOnlyFrom653) {
    // This time the picture is composed by paint_run_tables, which decides from these flags what
    // is drawn.
    g_rundisplay.flags.header_kind = 3;
    g_rundisplay.flags.approved_banner = 1;
    RunPicture pic = paint_run_tables(g_typedb.loaded, run_grid_for_client(800, 601), unit_);
    EXPECT_EQ(pic.find("     APPROVED     ")->font, RunFont::Banner);
    // The header turns to the large font at the same height, but not to the bold one of the
    // banner.
    EXPECT_EQ(pic.find("Type:")->font, RunFont::Large);
    RunPicture small = paint_run_tables(g_typedb.loaded, run_grid_for_client(800, 600), unit_);
    EXPECT_EQ(small.find("     APPROVED     ")->font, RunFont::Graph);
}

TEST_F(RunScreen, SlopeValuesFillSixCharacters) {
    // The number of decimals gives way to the width: 42.123 keeps three, while 123.456 would need
    // seven characters and is shown with two.
    EXPECT_EQ(format_slope(9.5), " 9.500");
    EXPECT_EQ(format_slope(42.123), "42.123");
    EXPECT_EQ(format_slope(123.456), "123.46");
    EXPECT_EQ(format_slope(-1.25), "-1.250");
}

TEST_F(RunScreen, ChainSlopeRowShowsTheMeasuredStepsAtTheirColumns) {
    g_settings.chain_on = 1;
    const RunGrid g = run_grid_for_client(1276, 948);  // cu7 14: half columns are cut
    // Measured steps 0 and 1 get a cell; step 2 holds a value but no measured mark and must stay
    // empty.
    unit_.slope_measured[0] = unit_.slope_measured[1] = 1;
    unit_.slope_value[0] = 1.5;
    unit_.slope_value[1] = 2.25;
    unit_.slope_value[2] = 7.0;  // left from an earlier unit, not measured
    unit_.step_fail[1][29] = 1;
    RunPicture pic(g);
    draw_slope_values(pic, unit_);
    const int y = 10 * 40;
    // The label and two values, so the stale 7.0 of step 2 was left out.
    ASSERT_EQ(pic.cells().size(), 3u);
    EXPECT_EQ(pic.at(4 * 14, y)->text, "Slope");
    const RunCell* pass = pic.at(8 * 14, y);
    // Steps lie 4.5 columns apart from column 8 on, so step 1 starts at a half column.
    const RunCell* fail = pic.at(175, y);  // trunc(12.5 x 14)
    ASSERT_TRUE(pass && fail);
    EXPECT_EQ(pass->text, " 1.500");
    EXPECT_EQ(pass->back_colour, kGreen);
    EXPECT_EQ(pass->text_colour, kBlack);
    EXPECT_EQ(fail->text, " 2.250");
    EXPECT_EQ(fail->back_colour, kRed);
    EXPECT_EQ(fail->text_colour, kYellow);
    // This grid is stored 1000 high, so the values take the large font.
    EXPECT_EQ(pass->font, RunFont::Large);
}

TEST_F(RunScreen, SingleSlopeRowShowsStepZeroEvenWhenNotMeasured) {
    // The value is set but slope_measured is left at 0: without the chain the row does not ask for
    // it.
    unit_.slope_value[0] = 3.0;
    // The single layout takes its verdict from test_fail, not from step_fail as the chain row
    // does.
    unit_.test_fail[29] = 1;
    RunPicture pic(grid_);
    draw_slope_values(pic, unit_);
    EXPECT_EQ(pic.at(9 * 7, 140)->text, "Slope");
    ASSERT_NE(pic.at(15 * 7, 140), nullptr);
    EXPECT_EQ(pic.at(15 * 7, 140)->text, " 3.000");
    EXPECT_EQ(pic.at(15 * 7, 140)->back_colour, kRed);
}

TEST_F(RunScreen, NumberLineShowsStepZeroOverStepThree) {
    // Returns the number shown at column 18 of row 3, or "-" when there is none.
    auto number = [&] {
        RunPicture pic(grid_);
        draw_serial_numbers(pic, unit_);
        const RunCell* c = pic.at(18 * 8, 3 * 16);
        return c ? c->text : std::string("-");
    };
    std::strcpy(unit_.serial_text[0], "0000000000000042");
    std::strcpy(unit_.serial_text[3], "0000000000000099");
    // Both steps are selected from the start, so the first checks turn on the written marks alone.
    unit_.serial_selected[0] = unit_.serial_selected[3] = 1;
    EXPECT_EQ(number(), "-");  // nothing written for this unit
    unit_.serial_written[3] = 1;
    EXPECT_EQ(number(), "0000000000000099");
    // Once step 0 has been written it wins, although step 3 is still written and selected.
    unit_.serial_written[0] = 1;
    EXPECT_EQ(number(), "0000000000000042");
    // A first character of 27 takes step 0's text out of the choice, and step 3 comes through
    // again.
    unit_.serial_text[0][0] = 27;
    EXPECT_EQ(number(), "0000000000000099");
    // With step 3 no longer selected either, there is no number left to show.
    unit_.serial_selected[3] = 0;
    EXPECT_EQ(number(), "-");
}

TEST_F(RunScreen, ResultAreaModeLeavesOutTheTableLayout) {
    g_rundisplay.flags.header_kind = 3;
    g_rundisplay.flags.slope_values = 1;
    unit_.serial_written[0] = unit_.serial_selected[0] = 1;
    std::strcpy(unit_.serial_text[0], "0000000000000001");
    // The same state is drawn before and after the switch to view_mode, so the missing rows can
    // only come from that flag.
    EXPECT_NE(paint_run_tables(g_typedb.loaded, grid_, unit_).find("Slope"), nullptr);
    EXPECT_NE(paint_run_tables(g_typedb.loaded, grid_, unit_).find("Number:"), nullptr);
    g_rundisplay.flags.view_mode = 1;
    EXPECT_EQ(paint_run_tables(g_typedb.loaded, grid_, unit_).find("Slope"), nullptr);
    EXPECT_EQ(paint_run_tables(g_typedb.loaded, grid_, unit_).find("Number:"), nullptr);
}

TEST_F(RunScreen, SingleVerdictTableMovesUpAsChannelAGrows) {
    screen_statistics("ON ");
    g_typedb.loaded.setup.group_enabled[0][0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    RunPicture four(grid_);
    // The return value is the table's row offset. Channel A's four rows begin at row 11 + 0 and
    // end on row 14.
    EXPECT_EQ(draw_verdict_table(g_typedb.loaded, four, unit_), 0);
    EXPECT_EQ(column(four, 8 * 8), (Labels{"11:CH A ", "12:2-L  ", "13:3-L  ", "14:POL  ",
                                           "17:AVE-1", "18:AVE-2", "19:F-AVE"}));
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    // P_CH 0 puts the phase row on channel A.
    g_typedb.loaded.setup.P_CH[0][0] = 0;
    RunPicture five(grid_);
    // A fifth row moves the start up to row 10 instead of lengthening the table downwards, so the
    // last row is still 14.
    EXPECT_EQ(draw_verdict_table(g_typedb.loaded, five, unit_), -1);
    EXPECT_EQ(column(five, 8 * 8).front(), "10:CH A ");
    EXPECT_EQ(column(five, 8 * 8)[4], "14:PHASE");
    for (const RunCell& c : five.cells()) EXPECT_EQ(c.text_colour, kBlack);

    // Nothing at all with "Screen statistics" off.
    screen_statistics("OFF");
    // A new picture is needed for an empty result, because cells are added and never taken away.
    RunPicture off(grid_);
    draw_verdict_table(g_typedb.loaded, off, unit_);
    EXPECT_TRUE(off.cells().empty());
}

TEST_F(RunScreen, TallSingleTableMovesHi2ToChannelBUnlessEightRows) {
    screen_statistics("ON ");
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = t.group_enabled[0][1] = 1;
    t.PULS_ON[0][0] = 1;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    t.P_ON[0][0] = 1;
    t.H_ON[0][0] = 1;  // Hi-2 on channel A: 6 rows, then the slope makes 7
    t.SLP_START[0][0] = 100;
    t.SLP_END[0][0] = 1000;
    t.SLP_UPPER[0][0] = 2.0;
    RunPicture seven(grid_);
    draw_verdict_table(g_typedb.loaded, seven, unit_);
    // At seven rows Hi-2 stands under channel B, and the level labels of that column start on row
    // 18 instead of 17.
    EXPECT_EQ(column(seven, 25 * 8),
              (Labels{"10:CH B ", "11:Hi-2 ", "18:SEN  ", "19:SEN-1", "20:SEN-2"}));
    // Without Hi-2, channel A's column holds six rows, 10 to 15, the last being the slope.
    EXPECT_EQ(column(seven, 8 * 8)[5], "15:SLOPE");

    t.group_enabled[0][2] = 1;  // Bl on channel A with C on: 8 rows
    t.B_ON[0][0] = 1;
    RunPicture eight(grid_);
    draw_verdict_table(g_typedb.loaded, eight, unit_);
    // At eight rows Hi-2 is back on channel A, on row 16.
    EXPECT_EQ(column(eight, 8 * 8)[6], "16:Hi-2 ");
    EXPECT_EQ(column(eight, 25 * 8).front(), "10:CH B ");
    // The level label follows the channel title directly, so Hi-2 is not drawn twice.
    EXPECT_EQ(column(eight, 25 * 8)[1], "18:SEN  ");
}

TEST_F(RunScreen, ChannelCLabelsNeedTheirLimitsAndAMeasuredValue) {
    screen_statistics("ON ");
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][2] = 1;
    t.RES_START[0][0] = 10;
    t.RES_END[0][0] = 90;
    // Q has an upper limit but no lower one at first, which is not enough for its row even though
    // a Q was measured.
    t.Q_HIGH[0][0] = 200;
    t.EBP_HIGH[0][0] = 500;
    t.EBP_LOW[0][0] = 100;
    unit_.q_x100 = 150;
    unit_.ebp = 12.0;
    RunPicture no_q_low(grid_);
    draw_verdict_table(g_typedb.loaded, no_q_low, unit_);
    // EBP has both limits and a measured value, so it moves up to row 13; no gap is kept for the
    // absent Q.
    EXPECT_EQ(column(no_q_low, 42 * 8),
              (Labels{"11:CH C ", "12:RES  ", "13:EBP  ", "17:SEN-3", "18:SEN-4", "19:SEN-5"}));
    // Now the two change places: Q has both limits, while an EBP of 0 counts as not measured and
    // loses its row.
    t.Q_LOW[0][0] = 50;
    unit_.ebp = 0.0;
    RunPicture q(grid_);
    draw_verdict_table(g_typedb.loaded, q, unit_);
    EXPECT_EQ(column(q, 42 * 8)[2], "13:Q    ");
    // The fourth label is already the level label on row 17, which shows that the EBP row is gone.
    EXPECT_EQ(column(q, 42 * 8)[3], "17:SEN-3");
}

// The R row stands wherever the run judges the R point, so that a reject by
// its frequency limits is always shown, whatever the type's R fields say.
TEST_F(RunScreen, RRowWhereverTheRunJudgesTheRPoint) {
    screen_statistics("ON ");
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][2] = 1;
    // The window runs backwards, from 50 down to 10, although the limits are valid. These fields
    // stay the same in both passes of the loop, so only r_test_judged can bring the row in or out.
    t.R_START[0][0] = 50, t.R_END[0][0] = 10;
    t.R_HIGH[0][0] = 900, t.R_LOW[0][0] = 100;
    for (bool judged : {true, false}) {
        unit_.r_test_judged[0] = judged;
        RunPicture pic(grid_);
        draw_verdict_table(g_typedb.loaded, pic, unit_);
        EXPECT_EQ(pic.find("R    ") != nullptr, judged);
    }
}

TEST_F(RunScreen, ChainTableShowsTestsActiveAtAnyStep) {
    screen_statistics("ON ");
    g_settings.chain_on = 1;
    // The counts are indexed by step and then by test: 5 stands for channel C's curve, 6 for the
    // resonance and 24 for THD.
    unit_.step_test_counts[2][5] = 1;  // channel C only at step 2
    unit_.step_test_counts[2][6] = 1;
    unit_.step_test_counts[0][24] = 3;  // THD without channel B's curve
    RunPicture pic(grid_);
    EXPECT_EQ(draw_verdict_table_b(pic, unit_), 0);
    EXPECT_EQ(column(pic, 47 * 7),
              (Labels{"11:CH C ", "12:RES  ", "17:SEN-3", "18:SEN-4", "19:SEN-5"}));
    // THD stays on row 12 although channel B's title is not drawn, so the title's row 11 is left
    // blank.
    EXPECT_EQ(column(pic, 25 * 7).front(), "12:THD  ");
    // The level labels of the first column are there even though no step has a test on channel A.
    EXPECT_EQ(column(pic, 4 * 7), (Labels{"17:AVE-1", "18:AVE-2", "19:F-AVE"}));
}

TEST_F(RunScreen, ImpedanceRowsFollowTheUnitOfEachStep) {
    screen_statistics("ON ");
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][2] = 1;
    t.RES_START[0][0] = 10;
    t.RES_END[0][0] = 90;
    // 85.25 is exact in binary and lies halfway between two one-decimal texts; the expected text
    // is 85.2, not 85.3.
    unit_.stat_last_value[0][1] = 85.25;
    unit_.stat_last_value[0][2] = 7.5;
    unit_.stat_last_value[1][2] = -3.0;
    RunPicture single(grid_);
    draw_zres_values_b(g_typedb.loaded, single, unit_, 0);  // no R2: one row lower
    ASSERT_NE(single.at(64 * 8, 6 * 16), nullptr);
    EXPECT_EQ(single.at(59 * 8, 6 * 16)->text, "Z-res");
    EXPECT_EQ(single.at(64 * 8, 6 * 16)->text, "85.2 Hz");
    EXPECT_EQ(single.at(64 * 8, 7 * 16)->text, "7.5 dBR");
    // Four labels and four values.
    EXPECT_EQ(single.cells().size(), 8u);
    // Channel C's scale setting at step 0 changes the unit from dBR to ohm; the value itself is
    // not converted.
    t.lin_log[0][2] = 1;
    RunPicture ohm(grid_);
    draw_zres_values_b(g_typedb.loaded, ohm, unit_, 0);
    EXPECT_EQ(ohm.at(64 * 8, 7 * 16)->text, "7.5 ohm");

    // Chain: labels with step 0 only, each step in its own unit.
    unit_.step_test_counts[0][6] = 1;
    unit_.stat_ohm_units[0] = 1;
    // Both steps go into one picture, as in the chain layout, with step 1 five columns to the
    // right of step 0.
    RunPicture chain(grid_);
    draw_zres_values(chain, unit_, 0, 0);
    draw_zres_values(chain, unit_, 1, 0);
    EXPECT_EQ(chain.at(54 * 8, 7 * 16)->text, "Z-res");
    EXPECT_EQ(chain.at(58 * 8, 7 * 16)->text, "7.5 ohm");
    EXPECT_EQ(chain.at(63 * 8, 7 * 16)->text, "-3.0 dBR");
    // Four labels once, then four values for each of the two steps; labels drawn again with step 1
    // would make it 16.
    EXPECT_EQ(chain.cells().size(), 4u + 8u);
}

TEST_F(RunScreen, TotalsCountAndShares) {
    // The shares are percentages of the units tested: 2 of 3 gives 66.7. With none tested there is
    // nothing to divide by and stars stand in their place. The count is padded to five characters
    // but not cut, so 123456 takes six.
    struct Case {
        int tested, approved, rejected;
        const char *count, *app, *rej;
    } cases[] = {
        {0, 0, 0, "    0", "*****", "*****"},
        {3, 2, 1, "    3", " 66.7", " 33.3"},
        {7, 7, 0, "    7", "100.0", "  0.0"},
        {12345, 12345, 0, "12345", "100.0", "  0.0"},
        {123456, 0, 123456, "123456", "  0.0", "100.0"},
    };
    for (const Case& c : cases) {
        unit_.stat_tested[0][0] = c.tested;
        unit_.stat_approved[0][0] = c.approved;
        unit_.stat_rejected[0][0] = c.rejected;
        RunPicture pic(grid_);
        draw_totals(g_typedb.loaded, pic, unit_, 0);
        EXPECT_EQ(pic.at(60 * 8, 17 * 16)->text, "Tot.");
        EXPECT_EQ(pic.at(64 * 8, 17 * 16)->text, c.count);
        EXPECT_EQ(pic.at(64 * 8, 18 * 16)->text, c.app);
        EXPECT_EQ(pic.at(64 * 8, 19 * 16)->text, c.rej);
    }
}

TEST_F(RunScreen, ChainTotalsSitThreeColumnsApartAndDropUnderTallTables) {
    g_settings.chain_on = 1;
    unit_.stat_tested[2][0] = 4;
    unit_.stat_approved[2][0] = 1;
    RunPicture pic(grid_);
    draw_totals(g_typedb.loaded, pic, unit_, 2);
    // A later step draws just two cells; the labels are not repeated for it.
    ASSERT_EQ(pic.cells().size(), 2u);
    // Step 2 stands at column 64 + 2 * 3 = 70, and 1 approved of 4 is 25.0.
    EXPECT_EQ(pic.at(70 * 8, 18 * 16)->text, " 25.0");
    // The tests are counted at step 1 while the totals are drawn for step 2: the table's height
    // comes from the steps together, so that its rows stay level.
    for (int k : {5, 6, 7, 9, 25, 15, 27}) unit_.step_test_counts[1][k] = 1;  // channel C: 7 rows
    RunPicture tall(grid_);
    draw_totals(g_typedb.loaded, tall, unit_, 2);
    EXPECT_NE(tall.at(70 * 8, 19 * 16), nullptr);
    EXPECT_EQ(tall.at(70 * 8, 19 * 16)->text, " 25.0");
}

TEST_F(RunScreen, RejectPercentFillsFiveCharacters) {
    // The borderline cases follow the binary value: 199 of 2000 is 9.95, stored slightly below and
    // shown as 9.9, while 1999 of 2000 is 99.95, stored slightly above and shown as 100.0. Rejects
    // with no tested unit give 0.0 instead of a division by zero.
    struct Case {
        int rejects, tested;
        const char* text;
    } cases[] = {{0, 0, "  0.0"},       {0, 5, "  0.0"},        {1, 3, " 33.3"},
                 {3, 3, "100.0"},       {1, 20, "  5.0"},       {199, 2000, "  9.9"},
                 {1999, 2000, "100.0"}, {1999, 20000, " 10.0"}, {2, 0, "  0.0"}};
    for (const Case& c : cases) {
        unit_.stat_rejects[1][0][7] = c.rejects;
        unit_.stat_tested[1][0] = c.tested;
        EXPECT_EQ(reject_percent_text(unit_, 7, 1, CellKind::Failed), c.text)
            << c.rejects << "/" << c.tested;
    }
    // An inactive cell shows stars whatever the counts are.
    EXPECT_EQ(reject_percent_text(unit_, 7, 1, CellKind::Inactive), "***.*");
}

TEST_F(RunScreen, SingleTableLabelsStandBesideTheirOwnCells) {
    screen_statistics("ON ");
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = t.group_enabled[0][1] = 1;
    t.H_ON[0][0] = 1;
    t.LOUDNESS[0][0] = 1;
    t.SLP_START[0][0] = 100;
    t.SLP_END[0][0] = 1000;
    t.SLP_UPPER[0][0] = 2.0;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    unit_.test_fail[11] = 1;  // test 10 failed, accepted in band 2
    unit_.band2_accepted = 1;
    // The failure flags are numbered one higher than the counts: the slope is test 28 in
    // stat_rejects below and flag 29 here.
    unit_.test_fail[29] = 1;  // slope
    unit_.stat_tested[0][0] = 4;
    unit_.stat_rejects[0][0][28] = 1;
    RunPicture pic(grid_);
    // Labels and values are drawn by separate functions that must agree on the rows; the loop
    // below checks both against the same plan.
    draw_verdict_table(g_typedb.loaded, pic, unit_);
    draw_value_table_a(g_typedb.loaded, pic, unit_, 0);
    const TablePlan plan = single_table_plan(g_typedb.loaded, unit_);
    ASSERT_EQ(plan.entries.size(), 7u);  // CH A, 2-L, 3-L, Hi-2, loudness, SLOPE, CH B
    for (const TableEntry& e : plan.entries) {
        // Plan rows are relative to row 11. The values stand five columns to the right of their
        // labels, at 13 for channel A and at 30 for channel B.
        const int y = (e.row + 11) * 16;
        const int label_x = (e.column == 0 ? 8 : 25) * 8, cell_x = (e.column == 0 ? 13 : 30) * 8;
        ASSERT_NE(pic.at(label_x, y), nullptr) << e.test;
        ASSERT_NE(pic.at(cell_x, y), nullptr) << e.test;
        EXPECT_EQ(pic.at(label_x, y)->text, e.label);
    }
    // The slope is the sixth row of channel A's column, thus 11 + 5 = 16 plus the plan's offset.
    const int slope_y = (plan.o + 16) * 16;
    EXPECT_EQ(pic.at(8 * 8, slope_y)->text, "SLOPE");
    EXPECT_EQ(pic.at(13 * 8, slope_y)->text, " 25.0");
    EXPECT_EQ(pic.at(13 * 8, slope_y)->back_colour, kRed);
    EXPECT_EQ(pic.at(8 * 8, slope_y - 16)->text, "     ");  // loudness keeps its row
    // The row below the title is 2-L, which failed but was accepted in band 2: yellow instead of
    // red.
    const RunCell* band = pic.at(13 * 8, (plan.o + 12) * 16);
    EXPECT_EQ(band->back_colour, kYellow);
    EXPECT_EQ(band->text_colour, kBlack);
    // Level tests that are off: inactive cells on white, three rows per column.
    for (int row : {17, 18, 19}) {
        EXPECT_EQ(pic.at(13 * 8, row * 16)->text, "***.*");
        EXPECT_EQ(pic.at(13 * 8, row * 16)->back_colour, kWhite);
    }
    t.sen_ok[0][0][5] = 1;  // Ave-1 on and passed
    RunPicture ave(grid_);
    draw_value_table_a(g_typedb.loaded, ave, unit_, 0);
    EXPECT_EQ(ave.at(13 * 8, 17 * 16)->back_colour, kGreen);
}

TEST_F(RunScreen, ChainCellsKeepTheLabelRowsOfTestsActiveElsewhere) {
    screen_statistics("ON ");
    g_settings.chain_on = 1;
    // Test 0 is channel A's curve and 28 the slope, counted at steps 0 and 2.
    for (int k : {0, 28}) unit_.step_test_counts[0][k] = unit_.step_test_counts[2][k] = 1;
    unit_.step_test_counts[2][1] = unit_.step_test_counts[3][1] = 1;  // polarity only late
    // Test 16 is Ave-1, counted at step 0 only.
    unit_.step_test_counts[0][16] = 1;
    unit_.step_fail[0][29] = 1;
    RunPicture pic(grid_);
    draw_verdict_table_b(pic, unit_);
    draw_value_table_b(pic, unit_, 0);
    draw_value_table_b(pic, unit_, 2);
    // Polarity gets its label although step 0 never tested it, so the slope is on row 13 for each
    // step.
    EXPECT_EQ(column(pic, 4 * 7),
              (Labels{"11:CH A ", "12:POL  ", "13:SLOPE", "17:AVE-1", "18:AVE-2", "19:F-AVE"}));
    // Step 0 (grid column 7): no polarity cell, the slope cell beside SLOPE.
    EXPECT_EQ(pic.at(7 * 8, 12 * 16), nullptr);
    ASSERT_NE(pic.at(7 * 8, 13 * 16), nullptr);
    EXPECT_EQ(pic.at(7 * 8, 13 * 16)->back_colour, kRed);
    EXPECT_NE(pic.at(13 * 8, 12 * 16), nullptr);  // step 2 tested polarity
    // Ave-1 was tested at step 0 and did not fail, while step 2 did not test it and shows an
    // inactive cell.
    EXPECT_EQ(pic.at(7 * 8, 17 * 16)->back_colour, kGreen);
    EXPECT_EQ(pic.at(13 * 8, 17 * 16)->text, "***.*");
}

// Fixture for the result area's compact blocks, on a fixed geometry instead of one worked out from
// the graph: characters 14 high, the upper panels starting at 28, the lower ones at 314, and the
// right-hand panels at 400. A block's title stands two character heights below its panel's top.
class CompactRow : public RunScreen {
  protected:
    const PanelGeometry geo_{14, 28, 300, 314, 400, 600};
    int yu() const { return 28 + 28; }
    int yl() const { return 314 + 28; }
    // Channel 0 draws the blocks of all channels, 1 to 4 zoom onto A to D. Step -1 stands for no
    // chain step and reads test_fail; a step from 0 on reads step_fail.
    RunPicture draw(int channel = 0, int step = -1) {
        RunPicture pic(grid_);
        draw_compact_result_row(g_typedb.loaded, pic, geo_, unit_, channel, step);
        return pic;
    }
};

TEST_F(CompactRow, ChannelABlockCellsAndColours) {
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = 1;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    // The first and third sensitivity points are on, the second is not.
    t.sen_ok[0][0][0] = t.sen_ok[0][0][2] = 1;
    t.N_ON[0][0] = 1;
    unit_.test_fail[11] = 1;  // 2-L failed, accepted in band 2
    unit_.band2_accepted = 1;
    unit_.test_fail[12] = 1;  // 3-L failed, band 3 not accepted
    unit_.test_fail[27] = 1;  // noise found
    const RunPicture pic = draw();
    // Rows count from the panel's top in character heights, the title being row 2. The block
    // closes up: S-3 follows S-1 directly. A failure is maroon unless its band was accepted, as
    // for 2-L, and then it is yellow.
    struct Want {
        int row;
        const char* label;
        graph::Rgb fg, bg;
    } wants[] = {
        {3, "2-L", kBlack, kYellow},    {4, "3-L", kYellow, kMaroon},
        {5, "S-1", kWhite, kDarkGreen}, {6, "S-3", kWhite, kDarkGreen},
        {7, "Chk", kBlack, kYellow},
    };
    ASSERT_NE(pic.at(8, yu()), nullptr);
    EXPECT_EQ(pic.at(8, yu())->text, "ChA");
    EXPECT_EQ(pic.at(8, yu())->back_colour, kDarkGreen);
    for (const Want& w : wants) {
        const RunCell* c = pic.at(8, 28 + w.row * 14);
        ASSERT_NE(c, nullptr) << w.label;
        EXPECT_EQ(c->text, w.label);
        EXPECT_EQ(c->text_colour, w.fg) << w.label;
        EXPECT_EQ(c->back_colour, w.bg) << w.label;
    }
    // The hidden flag removes the noise row although the check is on and noise was found.
    unit_.noise_check_hidden = 1;
    EXPECT_EQ(draw().find("Chk"), nullptr);

    // Too low for eight rows: nothing.
    RunPicture low(grid_);
    // The last number is the plot's bottom: 28 + 8 * 14 = 140 would just hold eight rows, and 139
    // is one pixel short.
    draw_compact_result_row(g_typedb.loaded, low, {14, 28, 300, 314, 400, 28 + 8 * 14 - 1}, unit_,
                            0,
                            -1);  // one panel: AB counts
    EXPECT_TRUE(low.cells().empty());
}

TEST_F(CompactRow, ZoomedOntoChannelCShowsItsBlockWithFixedRows) {
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
    t.filter_type[0][2] = 1;
    t.R_START[1][0] = 10;  // the shown step's setup
    t.R_END[1][0] = 50;
    t.R_HIGH[1][0] = 100;
    unit_.r_test_judged[1] = true;
    unit_.step_fail[1][31] = 1;
    // Channel 3 is C and step 1 is shown, so the verdict comes from step_fail[1] and not from
    // test_fail.
    const RunPicture pic = draw(3, 1);
    EXPECT_EQ(pic.find("ChA"), nullptr);
    ASSERT_NE(pic.at(8, yu()), nullptr);
    EXPECT_EQ(pic.at(8, yu())->text, "ChC");
    EXPECT_EQ(pic.cells().size(), 3u);  // no resonance window: rows 1-4 and 8 empty
    EXPECT_EQ(pic.at(8, yu() + 5 * 14)->text, "I  ");
    EXPECT_EQ(pic.at(8, yu() + 7 * 14)->text, "R  ");
    EXPECT_EQ(pic.at(8, yu() + 7 * 14)->back_colour, kMaroon);
}

// Zoomed onto A: the other measured channels' labels stay off the panel,
// also those only a chain step measured.
TEST_F(CompactRow, ZoomedOntoChannelAShowsNoOtherChannel) {
    auto& t = g_typedb.loaded.setup;
    t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
    // Here the channels count from 0, so these are B and D; neither is enabled in the setup, and
    // they are known from step 0's measurement alone.
    unit_.step_channel_valid[0][1] = unit_.step_channel_valid[0][3] = 1;
    const RunPicture all = draw();
    EXPECT_NE(all.find("ChB"), nullptr);
    EXPECT_NE(all.find("ChC"), nullptr);
    // The zoom argument counts from 1, so 1 is channel A.
    const RunPicture zoomed = draw(1);
    EXPECT_NE(zoomed.find("ChA"), nullptr);
    for (const char* other : {"ChB", "ChC", "ChD"}) EXPECT_EQ(zoomed.find(other), nullptr) << other;
}

TEST_F(CompactRow, BlocksFollowThePanelArrangement) {
    for (auto& e : g_typedb.loaded.setup.group_enabled[0]) e = 0;
    // An x of 8 is a left panel and 402 a right one; a y of 56 is an upper panel and 342 a lower
    // one. Channels move up when earlier ones are missing: without A, B takes the first panel.
    // With A, C and D, automatic scaling keeps C and D together in the lower row, while the fixed
    // layout puts C beside A.
    struct Case {
        const char* name;
        bool a, b, c, d, auto_scale;
        int bx, by, cx, cy, dx, dy;  // -1: no block
    } cases[] = {
        {"four, auto", true, true, true, true, true, 402, 56, 8, 342, 402, 342},
        {"four, fixed", true, true, true, true, false, 402, 56, 8, 342, 402, 342},
        {"B and C, auto", false, true, true, false, true, 8, 56, 8, 342, -1, -1},
        {"C alone first, auto", false, false, true, true, true, -1, -1, 8, 56, 8, 342},
        {"C and D, fixed", false, false, true, true, false, -1, -1, 8, 56, 402, 56},
        {"A, C, D, fixed", true, false, true, true, false, -1, -1, 402, 56, 8, 342},
        {"A, C, D, auto", true, false, true, true, true, -1, -1, 8, 342, 402, 342},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_typedb.loaded.setup.group_enabled[0][0] = c.a;
        g_typedb.loaded.setup.group_enabled[0][1] = c.b;
        g_typedb.loaded.setup.group_enabled[0][2] = c.c;
        g_typedb.loaded.setup.group_enabled[0][3] = c.d;
        std::strcpy(g_settings.global_settings[8], c.auto_scale ? "ON " : "OFF");
        const RunPicture pic = draw();
        // Position of a label, or -1, -1 when its block is not drawn, which matches the table's
        // entries for no block.
        auto place = [&](const char* label) {
            const RunCell* cell = pic.find(label);
            return cell ? std::pair{cell->x, cell->y} : std::pair{-1, -1};
        };
        EXPECT_EQ(place("ChB"), (std::pair{c.bx, c.by}));
        EXPECT_EQ(place("ChC"), (std::pair{c.cx, c.cy}));
        EXPECT_EQ(place("ChD"), (std::pair{c.dx, c.dy}));
    }
    // Two panels one above the other: C's label 28 units below the top.
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][1] = 0;
    g_typedb.loaded.setup.group_enabled[0][2] = g_typedb.loaded.setup.group_enabled[0][3] = 1;
    std::strcpy(g_settings.global_settings[8], "ON ");
    EXPECT_EQ(draw().find("ChC")->y, 28 + 28);
}

TEST_F(CompactRow, SlopeLineAndNumberLineFollowThePanelLayout) {
    PanelGeometry geo = geo_;
    geo.ql = 32;
    geo.qr = 400;
    const int cw = g_graph.char_width;
    // The line is 20 characters wide and centred between the plot's left and right edges, 32 and
    // 400. The label starts one character in, and the value at the eighth, after the six letters
    // of "Slope:" and a blank.
    const int x0 = 32 + (400 - 32 - 20 * cw) / 2;
    unit_.slope_value[0] = 9.5;
    unit_.slope_value[2] = 123.456;
    unit_.slope_measured[2] = 1;
    unit_.step_fail[2][29] = 1;
    RunPicture off(grid_);
    draw_slope_line(off, geo, unit_, 2);  // chain off: step 0, not measured
    // The label stands alone; its value waits until step 0 has been measured.
    ASSERT_EQ(off.cells().size(), 1u);
    EXPECT_EQ(off.at(x0 + cw, 1)->text, "Slope:");
    unit_.slope_measured[0] = 1;
    RunPicture measured(grid_);
    // Step 2 is asked for, but with the chain off it is step 0's 9.5 that appears.
    draw_slope_line(measured, geo, unit_, 2);
    ASSERT_NE(measured.at(x0 + 8 * cw, 1), nullptr);
    EXPECT_EQ(measured.at(x0 + 8 * cw, 1)->text, " 9.500");
    EXPECT_EQ(measured.at(x0 + 8 * cw, 1)->back_colour, kDarkGreen);
    g_settings.chain_on = 1;
    RunPicture chain(grid_);
    draw_slope_line(chain, geo, unit_, 2);
    // With the chain on the requested step counts: step 2's value and its own failure flag, hence
    // maroon.
    EXPECT_EQ(chain.at(x0 + 8 * cw, 1)->text, "123.46");
    EXPECT_EQ(chain.at(x0 + 8 * cw, 1)->back_colour, kMaroon);
    EXPECT_EQ(chain.at(x0 + 8 * cw, 1)->text_colour, kYellow);

    // The Number line moves with the plot area's bottom.
    unit_.serial_written[0] = unit_.serial_selected[0] = 1;
    std::strcpy(unit_.serial_text[0], "0000000000000007");
    for (int ab : {300, 450}) {
        geo.ab = ab;
        RunPicture area(grid_);
        draw_serial_numbers_in_area(area, geo, unit_);
        // The line stands one character height, 14, below the plot's bottom, and the number starts
        // 56 pixels to the right of its label.
        ASSERT_NE(area.at(32 + 56, ab + 14), nullptr);
        EXPECT_EQ(area.at(32, ab + 14)->text, "Number:");
        EXPECT_EQ(area.at(32 + 56, ab + 14)->text, "0000000000000007");
    }
}

class LevelTables : public RunScreen {
  protected:
    // Stores a kept result for step k and average j. The lower limit comes before the upper one in
    // the arguments.
    static void ave(int k, int j, double v, double lo, double hi) {
        g_rundisplay.ave_valid[k][j] = 1;
        g_rundisplay.ave_value[k][j] = v;
        g_rundisplay.ave_lower[k][j] = lo;
        g_rundisplay.ave_upper[k][j] = hi;
    }
};

TEST_F(LevelTables, AveTableJudgesEachStepAgainstItsLimits) {
    const int ru14 = 14;
    ave(0, 0, 5.0, -5.0, 5.0);   // equal to the upper limit: passed
    ave(0, 1, 5.01, -5.0, 5.0);  // above: failed
    RunPicture pic(grid_);
    draw_run_ave_table(pic, unit_);
    EXPECT_EQ(pic.at(9 * 7, 6 * ru14)->text, "Ave 1");  // chain off: column 9
    EXPECT_EQ(pic.at(9 * 7, 7 * ru14)->text, "Ave 2");
    ASSERT_NE(pic.at(15 * 7, 6 * ru14), nullptr);
    EXPECT_EQ(pic.at(15 * 7, 6 * ru14)->text, "5.00");
    EXPECT_EQ(pic.at(15 * 7, 6 * ru14)->back_colour, kGreen);
    EXPECT_EQ(pic.at(15 * 7, 7 * ru14)->back_colour, kRed);
    EXPECT_EQ(pic.at(15 * 7, 7 * ru14)->text_colour, kYellow);

    // Chain: a later step's own failure flag counts; a step tested without a
    // kept value shows "xxx.xx".
    g_settings.chain_on = 1;
    // 1.0 lies well inside its limits, so the red expected for step 2 can only come from the
    // failure flag on the next line.
    ave(2, 0, 1.0, -5.0, 5.0);
    unit_.step_fail[2][17] = 1;
    // Ave-2 is test 17 in the counts and 18 in the failure flags; step 1 was tested but has no
    // kept result.
    unit_.step_test_counts[1][17] = 1;
    unit_.step_fail[1][18] = 1;
    RunPicture chain(grid_);
    draw_run_ave_table(chain, unit_);
    EXPECT_EQ(chain.at(4 * 7, 6 * ru14)->text, "Ave 1");
    // Step 2 stands at column 8 + 2 * 4.5 = 17.
    EXPECT_EQ(chain.at(17 * 7, 6 * ru14)->back_colour, kRed);
    ASSERT_NE(chain.at(87, 7 * ru14), nullptr);  // trunc(12.5 x 7)
    EXPECT_EQ(chain.at(87, 7 * ru14)->text, "xxx.xx");
    EXPECT_EQ(chain.at(87, 7 * ru14)->back_colour, kRed);
    // Step 1 did not test Ave-1, so that place stays empty rather than showing "xxx.xx".
    EXPECT_EQ(chain.at(87, 6 * ru14), nullptr);
}

TEST_F(LevelTables, FaveTableShowsGroupAndLimitColours) {
    const int ru14 = 14;
    unit_.system = 1;
    // The index order differs between these arrays: the valid flags and the value take system and
    // then step, while the group and the limits take step and then system. Here it is system 1 at
    // step 0.
    g_rundisplay.fave_group_valid[1][0] = 1;
    g_rundisplay.fave_value[1][0] = 2.5f;
    g_rundisplay.fave_group[0][1] = 3;
    RunPicture plain(grid_);
    draw_run_fave_table(plain, unit_);
    EXPECT_EQ(plain.at(9 * 7, 8 * ru14)->text, "F-Ave ");
    EXPECT_EQ(plain.at(15 * 7, 8 * ru14)->text, "2.50");
    EXPECT_EQ(plain.at(15 * 7, 8 * ru14)->back_colour, kWhite);  // no limits
    // The group's name stands in the row below the level.
    EXPECT_EQ(plain.at(15 * 7, 9 * ru14)->text, group_name(3));

    g_rundisplay.fave_limit_valid[1][0] = 1;
    g_rundisplay.fave_upper[0][1] = 2.0;
    g_rundisplay.fave_lower[0][1] = -2.0;
    RunPicture judged(grid_);
    draw_run_fave_table(judged, unit_);
    // 2.5 is above the upper limit of 2.0.
    EXPECT_EQ(judged.at(15 * 7, 8 * ru14)->back_colour, kRed);

    // Limits without a group: chain step 0 stands at column 9, no group row.
    g_settings.chain_on = 1;
    g_rundisplay.fave_group_valid[1][0] = 0;
    // 1.0 lies within -2.0 to 2.0, so the cell turns green once the chain is on.
    g_rundisplay.fave_value[1][0] = 1.0f;
    RunPicture chain(grid_);
    draw_run_fave_table(chain, unit_);
    ASSERT_NE(chain.at(9 * 7, 8 * ru14), nullptr);
    EXPECT_EQ(chain.at(9 * 7, 8 * ru14)->text, "1.00");
    EXPECT_EQ(chain.at(9 * 7, 8 * ru14)->back_colour, kGreen);
    EXPECT_EQ(chain.at(8 * 7, 9 * ru14), nullptr);
}

TEST_F(RunScreen, PaintedBannerFillsItsBandAndLeavesTheContextAsItWas) {
    g_rundisplay.flags.header_kind = 3;
    g_rundisplay.flags.rejected_banner = 1;
    g_rundisplay.flags.slope_values = 1;
    // Noise is checked and found as well, so the yellow noise row is painted beneath the red band
    // and can be tested by its colour.
    g_typedb.loaded.setup.N_ON[0][0] = 1;
    unit_.test_fail[27] = 1;
    unit_.test_fail[29] = 1;
    unit_.slope_value[0] = 12.5;
    unit_.serial_written[0] = unit_.serial_selected[0] = 1;
    std::strcpy(unit_.serial_text[0], "0000000000001234");
    screen_statistics("ON ");
    // Setting 81 switches the impedance rows; its texts are four characters long, unlike those of
    // setting 16.
    std::strcpy(g_settings.global_settings[81], "ON  ");
    g_rundisplay.flags.verdict_table = g_rundisplay.flags.totals_first = 1;
    g_rundisplay.flags.value_table = 1;
    unit_.stat_rejects[0][0][5] = 1;
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][2] = 1;
    g_typedb.loaded.setup.RES_START[0][0] = 10;
    g_typedb.loaded.setup.RES_END[0][0] = 90;
    unit_.stat_last_value[0][1] = 85.25;
    unit_.stat_tested[0][0] = 3;
    unit_.stat_approved[0][0] = 2;
    unit_.stat_rejected[0][0] = 1;
    // The image has exactly the client size grid_ was made for, so cell positions are pixel
    // positions.
    QImage img(636, 298, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The context lives in a block of its own, so painting has ended before the pixels are
        // read.
        ui::DrawContext dc(&img);
        // Cells are painted with a background colour, so a mode left at opaque would show up in
        // the comparison after painting.
        dc.set_bk_mode(ui::BkMode::Transparent);
        const ui::Color text = dc.text_color();
        const ui::Font font = dc.font();
        paint_run_picture(dc, paint_run_tables(g_typedb.loaded, grid_, unit_));
        EXPECT_EQ(dc.text_color(), text);
        EXPECT_EQ(dc.font(), font);
        EXPECT_EQ(dc.bk_mode(), ui::BkMode::Transparent);
    }
    // Band from 9 pixels above the text line: red at its top left corner.
    EXPECT_EQ(img.pixel(desc() + 1, 6 * 16 - 8), qRgb(255, 0, 0));
    // Two pixels into the noise row at 112. The lower blank band starts at 105 and reaches into
    // this row, so yellow here shows that the noise row was painted after it.
    EXPECT_EQ(img.pixel(desc() + 1, 7 * 16 + 2), qRgb(255, 255, 0));
    // Just left of the description column the image is still white: the band does not spread
    // sideways.
    EXPECT_EQ(img.pixel(desc() - 2, 6 * 16), qRgb(255, 255, 255));
    const char* out = std::getenv("Z950_RUN_PNG");
    if (out) img.save(out);
}

}  // namespace

namespace {

using namespace rundisplay;

TEST_F(RunScreen, ViewDrawsTheUnitAndF8ShowsTheImpedanceRows) {
    screen_statistics("ON ");
    std::strcpy(g_settings.global_settings[81], "OFF ");
    g_rundisplay.flags.header_kind = 3;
    g_rundisplay.flags.approved_banner = 1;
    g_rundisplay.flags.verdict_table = 1;
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    g_typedb.loaded.setup.RES_START[0][0] = 10;
    g_typedb.loaded.setup.RES_END[0][0] = 90;
    // Counts how often the view asks for the unit's state, which proves that painting went through
    // the function given to it.
    int paints = 0;
    ui::Frame frame;
    auto owned = std::make_unique<RunTablesView>([&] {
        ++paints;
        return unit_;
    });
    RunTablesView* view = owned.get();
    frame.set_view(std::move(owned));
    // An ordinary size that is not a multiple of the smallest window, so positions have to be
    // scaled.
    frame.widget()->resize(700, 420);
    frame.show(ui::kShowNormal);
    ui::testing::process_events();
    view->invalidate();
    QImage img = ui::testing::render(*view);
    ASSERT_GT(paints, 0);
    // The grid comes from the rendered image and not from the frame's 700 x 420, since the view's
    // own size is what counts.
    const RunGrid g = run_grid_for_client(img.width(), img.height());
    // One pixel inside the banner's top left corner, as the band starts 9 pixels above row 6.
    const int band_y = 6 * g.ru() - 8, x = description_column(g) + 1;
    EXPECT_EQ(img.pixel(x, band_y), qRgb(0, 255, 0));
    // Looks for the letters of the label on row 6, columns 59 to 63; a cell without text would not
    // give dark pixels.
    auto z_res_drawn = [&](const QImage& i) {
        // The Z-res label's row, right of the banner: any dark pixel.
        for (int y = 6 * g.ru(); y < 7 * g.ru(); ++y)
            for (int px = 59 * g.cu(); px < 64 * g.cu(); ++px)
                if (qGray(i.pixel(px, y)) < 128) return true;
        return false;
    };
    EXPECT_FALSE(z_res_drawn(img));

    // VK_F1 + 7 is F8. Two key-downs without a release are what a held key sends.
    ui::testing::key_down(*view, ui::VK_F1 + 7);
    ui::testing::key_down(*view, ui::VK_F1 + 7);  // held: no second toggle
    EXPECT_STREQ(g_settings.global_settings[81], "ON  ");
    // The setting has changed, and the next render already shows the rows without anything else
    // being touched.
    EXPECT_TRUE(z_res_drawn(ui::testing::render(*view)));
    // The release ends the hold; the next press counts as a new one and switches the rows off
    // again.
    ui::testing::key_up(*view, ui::VK_F1 + 7);
    ui::testing::key(*view, ui::VK_F1 + 7);
    EXPECT_STREQ(g_settings.global_settings[81], "OFF ");
    EXPECT_FALSE(z_res_drawn(ui::testing::render(*view)));
    // The view's function refers to `paints` and unit_, so the window is closed while both still
    // exist.
    frame.destroy_window();
}

}  // namespace
