/*
 * Covers the run statistics window from its step commands to its printed page. run() starts the
 * modal window over a caller and lets a callback act on the open frame, while the tests set
 * counts, step limits and layout in the shared run_state, engine_state.run_record and
 * g_typedb.loaded beforehand and read them back afterwards. Printing is checked without a window,
 * by drawing a view onto an image.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "app/app_state.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/draw.h"
#include "platform/ui/testing/driver.h"
#include "run/gui/run_statistics_window.h"
#include "run/run_entry.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/tests/run_links_fixture.h"
#include "run/tests/stat_window_checks.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

namespace t = ui::testing;

class RunStatisticsTest : public ::testing::Test {
  protected:
    // Counters and the run record are globals, so they are cleared here as well as in TearDown;
    // the curve buffers taken here are given back there.
    void SetUp() override {
        dir.make_station();
        install_quiet_run_links();
        alloc_curve_buffers();  // the step commands restore curves into them
        clear_run_statistics();
        engine_state.run_record = {};
        caller.show();
        t::process_events();
    }
    void TearDown() override {
        g_settings.chain_on = 0;
        for (auto& v : run_state.last_step) v = 0;
        for (auto& v : run_state.step_enabled) v = 0;
        run_state.step_channel_layout = {};
        run_state.run_view_height = run_state.run_view_width = 0;
        g_settings.font_size_setting = 0;
        clear_run_statistics();
        engine_state.run_record = {};
        g_app.main_placement = {};
        sys::set_local_time_source(nullptr);
        free_curve_buffers();
    }
    // Runs the window; `step` acts on it and closes it.
    void run(const std::function<void(RunFrame2&)>& step) {
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run Statistics");
            step(*static_cast<RunFrame2*>(m.frame()));
            if (m.is_open()) m.close();
        });
        start_run_statistics_window(caller);
        EXPECT_TRUE(caller.is_visible());
    }
    static std::vector<bool> enabled(RunFrame2& f) {
        return enabled_commands(f, {ID_STAT_FIRST, ID_STAT_SECOND, ID_STAT_THIRD, ID_STAT_LAST});
    }

    sys::TempDir dir;
    ui::Frame caller;
};

TEST_F(RunStatisticsTest, StepEnablingFollowsTheLastStepOfTheShownSystem) {
    struct Case {
        int last_step;
        int expected[4];
    };
    engine_state.run_record.system = 2;
    // Limits 0 to 3 enable that many steps, so 2 gives 1, 1, 0; values outside that range, such as
    // 7 and -1, enable all three.
    for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{1, {1, 0, 0, 0}}, Case{2, {1, 1, 0, 0}},
                          Case{3, {1, 1, 1, 0}}, Case{7, {1, 1, 1, 0}}, Case{-1, {1, 1, 1, 0}}}) {
        SCOPED_TRACE(c.last_step);
        run_state.last_step[2] = static_cast<std::int16_t>(c.last_step);
        run_state.step_enabled[3] = 1;
        if (c.last_step >= 0 && c.last_step <= 3) run_state.step_enabled[3] = 0;
        set_stat_step_enabling();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(run_state.step_enabled[i], c.expected[i]) << i;
    }
    // The loop ends with -1 in the shown system, which would enable all three steps, so it is
    // zeroed before system 0 gets its limit.
    run_state.last_step[2] = 0;
    run_state.last_step[0] = 3;  // another system's chain does not count
    set_stat_step_enabling();
    EXPECT_EQ(run_state.step_enabled[0], 0);
}

TEST_F(RunStatisticsTest, WithoutChainTheStepCommandsAreOffAndStepZeroIsShown) {
    run_state.run_stats.unit_count[0][0][0] = 4;
    run([&](RunFrame2& f) {
        EXPECT_EQ(enabled(f), (std::vector<bool>{false, false, false, false}));
        EXPECT_FALSE(f.command(ID_STAT_FIRST));
        EXPECT_TRUE(drew_something(*f.stat_view()));
        t::key(f, 'E');
    });
}

TEST_F(RunStatisticsTest, ChainStepCommandsSwitchStepAndKeepThePolaritySwitch) {
    g_settings.chain_on = 1;
    engine_state.run_record.system = 1;
    engine_state.run_record.stat_step = 1;
    // A limit of 1 offers First alone, even though the window opens on step index 1.
    run_state.last_step[1] = 1;
    // The units sit at step 0, so the page is empty at step 1 and filled once F has switched.
    run_state.run_stats.unit_count[0][1][0] = 3;
    // A mixed 1, 0, 1 pattern, so that a reload that set all three switches alike would show.
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][1] = 0;
    g_typedb.loaded.setup.PULS_ON[0][2] = 1;
    run([&](RunFrame2& f) {
        // A second step nobody was tested at: an empty page.
        EXPECT_FALSE(drew_something(*f.stat_view()));
        EXPECT_EQ(enabled(f), (std::vector<bool>{true, false, false, false}));
        t::key(f, 'F');
        EXPECT_EQ(engine_state.run_record.stat_step, 0);
        EXPECT_EQ(enabled(f), (std::vector<bool>{true, false, false, false}));
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][0], 1);
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][1], 0);
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[0][2], 1);
        EXPECT_TRUE(drew_something(*f.stat_view()));
    });
}

TEST_F(RunStatisticsTest, ClosingRestoresTheRunLayoutSizeAndTheStepPoints) {
    run_state.run_view_height = 30;
    run_state.run_view_width = 80;
    engine_state.run_record.system = 1;
    // A value that closing has to replace: with step points of 200, 300 and 0, the result is 300.
    g_typedb.loaded.setup.POINT[1] = 500;
    run_state.step_channel_layout.points[0][0] = 200;
    run_state.step_channel_layout.points[1][0] = 300;
    run_state.step_channel_layout.points[2][0] = 0;  // not positive: the second step's count wins
    run([&](RunFrame2&) {
        // Changed while the window is open, so 30 and 80 have to come back from a copy taken
        // earlier.
        run_state.run_view_height = 12;
        run_state.run_view_width = 40;
    });
    EXPECT_EQ(run_state.run_view_height, 30);
    EXPECT_EQ(run_state.run_view_width, 80);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[1], 300);
}

// With tm_year counted from 1900 and tm_mon from 0, this is 7 March 2026 at midnight, so the stamp
// is 030726 followed by six zeros.
std::tm fixed_time() {
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    return tm;
}

// The vertical bar's thumb, which an operator reads as the part darker than
// its track, stands where the page is: at the top as the window opens on
// the page's top, at the bottom once clicks on the track below it have
// paged the view down.
TEST_F(RunStatisticsTest, TheScrollBarsThumbStandsWhereThePageIs) {
    run([](RunFrame2& f) {
        // Small enough that the page does not fit and the vertical bar appears.
        f.widget()->resize(700, 400);
        t::process_events();
        QScrollBar* bar = nullptr;
        for (QScrollBar* b : f.widget()->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical && b->isVisible()) bar = b;
        ASSERT_NE(bar, nullptr);
        // The darker half of the track between the arrows.
        auto thumb_end = [bar] {
            const QImage image = bar->grab().toImage();
            // Samples one column down the middle and leaves out a square at either end, as high as
            // the bar is wide, for the arrows. A bar 16 wide and 300 high is read from row 16 to
            // 283 and split at row 150.
            const int x = image.width() / 2, from = image.width(), to = image.height() - from;
            // Sums of gray levels: the halves have about the same number of rows, so the lower sum
            // marks the darker half, where the thumb is.
            long halves[2] = {0, 0};
            for (int y = from; y < to; ++y)
                halves[y < (from + to) / 2 ? 0 : 1] += qGray(image.pixel(x, y));
            return halves[0] < halves[1] ? "top" : "bottom";
        };
        const QImage page_top = f.stat_view()->render();
        EXPECT_STREQ(thumb_end(), "top");
        // The clicks land two pixels above the lower arrow's square, at row 282 of a bar 16 wide
        // and 300 high; four of them have to bring the thumb into the lower half.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              QPoint(bar->width() / 2, bar->height() - bar->width() - 2));
        t::process_events();
        EXPECT_TRUE(f.stat_view()->render() != page_top) << "the view did not move";
        EXPECT_STREQ(thumb_end(), "bottom");
    });
}

TEST_F(RunStatisticsTest, PrintedPageHasTheDatedHeaderAndTheFontSizeScale) {
    EXPECT_EQ(stat_print_header("030726101112"),
              "Z950 - Statistics Results A" + std::string(38, ' ') + "Date: 03/07/26");
    sys::set_local_time_source(fixed_time);
    struct Case {
        int setting, num, den;
    };
    // The window extent grows by num / den: 1000 becomes 5500, 6800 and 8250 for settings 0, 2 and
    // 4.
    for (const Case& c : {Case{0, 11, 2}, Case{2, 34, 5}, Case{4, 33, 4}}) {
        SCOPED_TRACE(c.setting);
        g_settings.font_size_setting = c.setting;
        RunView2 view;
        QImage page(850, 1100, QImage::Format_RGB32);
        page.fill(0xFFFFFF);
        ui::DrawContext dc(&page, true);
        dc.set_map_mode(ui::MapMode::Isotropic);
        dc.set_window_ext({1000, 1000});
        ui::PrintInfo info;
        info.draw_rect = {0, 0, 850, 1100};
        EXPECT_TRUE(view.on_prepare_printing(info));
        EXPECT_EQ(info.max_page, 1);
        view.on_print(dc, info);
        // Multiplying first keeps the integer division exact: 11 / 2 alone would give 5 and an
        // extent of 5000.
        EXPECT_EQ(dc.window_ext().cx, 1000 * c.num / c.den);
        EXPECT_EQ(view.page_rect(), info.draw_rect);
        EXPECT_STREQ(sys::g_date_stamp, "030726000000");
    }
}

}  // namespace
