// The Run Statistics table: reject rows of the active tests and the
// regression rows.

#include "rundisplay/stat_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

using namespace rundisplay;

// Tests change st_ or the loaded setup, call build and look the cells up again. Rows are mostly
// found by their label, so a check keeps working when the layout moves a row.
class StatTable : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        g_settings.chain_on = 0;
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        // "ALL " makes the regression use the count of tested units; the last regression check
        // switches to "PASS" to see the other count.
        std::strcpy(g_settings.global_settings[17], "ALL ");
        auto& t = g_typedb.loaded.setup;
        // Channels A and C are on, B and D stay off; the row tests below depend on this.
        t.group_enabled[0][0] = t.group_enabled[0][2] = 1;
        t.RES_START[0][0] = 10;
        t.RES_END[0][0] = 90;
    }
    void TearDown() override {
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        g_settings.chain_on = 0;
        TypeDbState::TearDown();
    }
    // A place without a cell gives "-", so a test can also ask for emptiness. When two cells share
    // a place, the later one counts.
    std::string at(int column, int row) const {
        std::string found = "-";
        for (const StatCell& c : cells_)
            if (c.column == column && c.row == row) found = c.text;
        return found;
    }
    // Labels must match in full, padding blanks included.
    int row_of(const std::string& label) const {
        for (const StatCell& c : cells_)
            if (c.text == label) return c.row;
        return -1;
    }
    // Replaces cells_ but leaves st_ alone, so counts set for one build carry over into the next.
    void build(int q_x100 = 0) { cells_ = build_stat_table(g_typedb.loaded, st_, 0, 0, q_x100); }
    StepStatistics st_;
    std::vector<StatCell> cells_;
};

// The expected deviation is the root of p(1 - p): 1 reject in 20 gives p = 0.05 and the root of
// 0.0475, 0.218. With nothing tested both columns must show zero instead of dividing by zero.
TEST_F(StatTable, RejectRowsShowShareAndDeviation) {
    struct Case {
        int rejects, tested;
        const char *share, *dev;
    } cases[] = {{0, 0, "  0.0", "0.000"},
                 {5, 10, " 50.0", "0.500"},
                 {10, 10, "100.0", "0.000"},
                 {1, 20, "  5.0", "0.218"}};
    for (const Case& c : cases) {
        st_.rejects[5] = c.rejects;
        st_.tested[0] = c.tested;
        build();
        const int row = row_of("Ch C");
        ASSERT_EQ(row, 5);  // left block of the right side starts at row 2 + 3
        EXPECT_EQ(at(48, row), c.share);
        EXPECT_EQ(at(56, row), c.dev);
    }
}

// First each test has a reason to get no row: its channel is off or it has no limit. Then channel
// D and the two limits are set and three rows must appear. "Thd" is left out of the second loop
// because channel B stays off.
TEST_F(StatTable, OnlyTestsThatCanRejectGetARow) {
    auto& t = g_typedb.loaded.setup;
    t.B_ON[0][0] = 1;
    t.B_CH[0][0] = 3;  // channel D is off
    t.R_START[0][0] = 20;
    t.R_END[0][0] = 80;  // no R limits
    t.QR_HIGH[0][0] = 0.0;
    t.T_ON[0][0] = 1;
    t.T_CH[0][0] = 1;  // channel B is off
    build();
    for (const char* label : {"Bl ", "R  ", "QR ", "Thd"}) EXPECT_EQ(row_of(label), -1) << label;
    t.group_enabled[0][3] = 1;
    t.R_HIGH[0][0] = 1000;
    t.QR_HIGH[0][0] = 5.0;
    build();
    for (const char* label : {"Bl ", "R  ", "QR "}) EXPECT_NE(row_of(label), -1) << label;
}

// x is the unit number and y the value, so index_sum and sum_xx hold the sums of x and x squared.
// Columns 31, 40, 49, 58 and 67 show a, b, the spread, the correlation in percent and the count.
TEST_F(StatTable, RegressionOverTheUnitNumbers) {
    build();
    const int z_res = row_of("Z res");
    ASSERT_GT(z_res, 0);
    EXPECT_EQ(at(67, z_res), "-");  // before the first unit: the label only
    EXPECT_EQ(row_of("f(y) = a + bx"), z_res - 2);

    // One unit: a is its value.
    st_.tested[0] = 1;
    // With one unit the slope's denominator, n times sum_xx less index_sum squared, is 1 - 1 = 0,
    // so b has to be set to zero rather than divided out.
    st_.index_sum[0] = 1;
    st_.sum[1] = 85.0;
    st_.sum_sq[1] = 85.0 * 85.0;
    st_.sum_xy[1] = 85.0;
    st_.sum_xx[1] = 1;
    st_.last_value[1] = 85.0;
    build();
    EXPECT_EQ(at(20, z_res), " 85.0 Hz");
    EXPECT_EQ(at(31, z_res), " 85.0");
    EXPECT_EQ(at(40, z_res), "  0.00");
    EXPECT_EQ(at(49, z_res), "  0.00");
    EXPECT_EQ(at(58, z_res), "  0.0");
    EXPECT_EQ(at(67, z_res), "1");

    // Two units 110 and 120: b 10, a 100, fully correlated, no spread yet.
    st_.tested[0] = 2;
    // b = (2 * 350 - 3 * 230) / (2 * 5 - 3 * 3) = 10 and a = (230 - 10 * 3) / 2 = 100.
    st_.index_sum[0] = 3;
    st_.sum[1] = 230;
    st_.sum_sq[1] = 110.0 * 110 + 120.0 * 120;
    st_.sum_xy[1] = 110 + 240;
    st_.sum_xx[1] = 5;
    build();
    EXPECT_EQ(at(31, z_res), "100.0");
    EXPECT_EQ(at(40, z_res), " 10.00");
    EXPECT_EQ(at(49, z_res), "  0.00");
    EXPECT_EQ(at(58, z_res), "100.0");
    // Two equal values: no correlation.
    st_.sum[1] = 220;
    // The values have no variance, 2 * 24200 - 220 * 220 = 0, so the correlation would be 0 / 0
    // and must show as zero.
    st_.sum_sq[1] = 2 * 110.0 * 110;
    st_.sum_xy[1] = 330;
    build();
    EXPECT_EQ(at(58, z_res), "  0.0");
    EXPECT_EQ(at(40, z_res), "  0.00");

    // "PASS" counting takes the value's own count: none contributed.
    std::strcpy(g_settings.global_settings[17], "PASS");
    build();
    EXPECT_EQ(at(67, z_res), "-");
}

TEST_F(StatTable, StepHeadingOnlyWithTheChainFunction) {
    build();
    // A copy, since the next build replaces cells_.
    const std::vector<StatCell> plain = cells_;
    EXPECT_EQ(row_of("First Test"), -1);
    g_settings.chain_on = 1;
    build();
    // An assertion that stops the test here, because the loop below indexes cells_ one place
    // beyond plain.
    ASSERT_EQ(cells_.size(), plain.size() + 1);
    EXPECT_EQ(cells_.front().text, "First Test");
    EXPECT_EQ(cells_.front().back_colour, (graph::Rgb{127, 127, 127}));
    // The rows stay where they were.
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(cells_[i + 1].row, plain[i].row);
    EXPECT_EQ(build_stat_table(g_typedb.loaded, st_, 0, 3, 0).front().text, "Last  Test");
}

}  // namespace

#include <QImage>

#include "rundisplay/gui/run_painter.h"

namespace {

TEST_F(StatTable, PaintedTableRunsDownwardsWithTheHeadingOnGrey) {
    g_settings.chain_on = 1;
    st_.tested[0] = 4;
    st_.rejects[0] = 1;
    build();
    QImage img(900, 700, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the context before the pixels are read.
        ui::DrawContext dc(&img);
        // 1440 logical units an inch at 96 pixels, y up, as the log views draw.
        dc.set_map_mode(ui::MapMode::Anisotropic);
        dc.set_window_ext({1440, 1440});
        // The negative extent turns the y axis: 1440 units downwards, y = -1440, land 96 pixels
        // below the origin.
        dc.set_viewport_ext({96, -96});
        paint_stat_table(dc, cells_);
    }
    int grey_row = -1, text_rows = 0;
    for (int y = 0; y < img.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < img.width(); ++x) {
            if (grey_row < 0 && img.pixel(x, y) == qRgb(127, 127, 127)) grey_row = y;
            // The limit of 64 lies below the heading's grey of 127, so its background does not
            // count as text.
            dark = dark || qGray(img.pixel(x, y)) < 64;
        }
        text_rows += dark;
    }
    EXPECT_GE(grey_row, 0);
    EXPECT_LT(grey_row, 100);  // the heading on the first rows
    EXPECT_GT(text_rows, 50);  // the rows below it
    // Saves the picture for viewing only when the variable names a file.
    if (const char* out = std::getenv("Z950_STAT_PNG")) img.save(out);
}

}  // namespace
