// The statistics window's Find and Cursor as the engineer uses them: the
// best-fit window on the record nearest the mean, and the new-limits window
// replacing and widening the limits over a marked part, on a generated file
// whose spread is known.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "resources/utility_ids.h"
#include "resources/utility_windows_ids.h"
#include "utility/gui/limit_windows.h"
#include "utility/gui/stat_driver.h"
#include "utility/gui/stat_windows.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

namespace t = ui::testing;
using namespace stat_testing;

constexpr int kPoints = 20;
// Channel A of record r at point j: 1000 + j + kSpread[r]. The spread's
// mean is 30 and its sample sigma sqrt(2000 / 3) = 25.82, so mean + 3 sigma
// is 1107 + j and mean - 3 sigma 952 + j (truncated).
constexpr int kSpread[] = {0, 20, 40, 60};

// Each toolbar button shows the state its command has in the menu once the
// program waits for input, however that state changed (a key, the wheel).
void expect_buttons_follow_commands(ui::Frame& fr) {
    t::wait_for_input();
    int buttons = 0;
    for (QToolBar* bar : fr.widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            const QVariant id = a->property("z950_cmd");
            if (!id.isValid()) continue;
            ++buttons;
            EXPECT_EQ(a->isEnabled(), fr.command_state(id.toInt()).enabled) << id.toInt();
        }
    EXPECT_GT(buttons, 0);
}

class LimitWindows : public UtilityTest {
  public:
    void SetUp() override {
        UtilityTest::SetUp();
        FileBuilder f;
        for (int r = 0; r < 4; ++r) {
            Record rec;
            rec.points = kPoints;
            rec.stamp = "0" + std::to_string(r + 1) + "0224120000";
            rec.serial = Serial::digits;
            rec.digits = "000000000000010" + std::to_string(r);
            Curve a = channel(1, kPoints, 0), b = channel(2, kPoints, 500);
            for (int j = 0; j < kPoints; ++j) a.values[j] = 1000 + j + kSpread[r];
            rec.curves = {a, b};
            f.add(rec);
        }
        write(kStat, f.str());
        for (int key = 22; key <= 28; ++key) std::memcpy(g_settings.global_settings[key], "OFF", 3);
        g_settings.global_settings[29][0] = '3';
        for (int key = 35; key <= 38; ++key) std::memcpy(g_settings.global_settings[key], "ON ", 3);
        g_settings.print_scheme = 0;
    }

    void step(const std::string& caption, std::function<void(ui::Dialog&)> act) {
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            if (m.dialog()) act(*m.dialog());
        });
    }
    void frame_step(const std::string& caption, std::function<void(ui::Frame&)> act) {
        drv.next([caption, act](t::Modal& m) {
            EXPECT_EQ(m.caption(), caption);
            ASSERT_NE(m.frame(), nullptr);
            m.frame()->widget()->resize(800, 600);
            t::process_events();
            act(*m.frame());
            if (m.is_open()) m.close();
        });
    }
    // TYPE1's every record collected without the graph; `statistics` runs
    // in the statistics window.
    void process(std::function<void(ui::Frame&)> statistics) {
        drv.next([](t::Modal& m) { m.choose(kStat); });
        step("List Data File", [](ui::Dialog& d) {
            t::click_item(d, ids::util_list::kList,
                          d.find_string(ids::util_list::kList, -1, "TYPE1"));
            t::click(d, ids::util_list::kOk);
        });
        step("Statistical Data - Select Menu",
             [](ui::Dialog& d) { t::click(d, ids::how_to_process::kProcess); });
        step("Utility - Record Select", [](ui::Dialog& d) {
            // Each field shows as many digits as it takes.
            for (auto [id, digits] :
                 {std::pair{ids::ask_stat::kNumberStart, 16},
                  std::pair{ids::ask_stat::kNumberEnd, 16},
                  std::pair{ids::ask_stat::kDateStart, 10}, std::pair{ids::ask_stat::kDateEnd, 10}})
                EXPECT_TRUE(d.edit_shows(id, std::string(static_cast<size_t>(digits), '0'))) << id;
            t::click(d, ids::ask_stat::kOk);
        });
        step("Select Processing Ch", [](ui::Dialog& d) { t::click(d, ids::ask_channel::kAll); });
        step("Statistical Data - Collect",
             [](ui::Dialog& d) { t::click(d, ids::auto_step::kAutomatic); });
        step("Statistical Data - Display Collect",
             [](ui::Dialog& d) { t::click(d, ids::display_collect::kReject); });
        step("Message", [](ui::Dialog&) {});
        frame_step("Utility - Process Statistical Data", [statistics](ui::Frame& fr) {
            fr.view()->draw_now();
            statistics(fr);
        });
        run_stat_data_utility(nullptr, kProcessStatistics);
        EXPECT_EQ(drv.pending(), 0u);
    }

    static bool enabled(ui::Frame& f, int id) { return f.command_state(id).enabled; }
    // Distinct colours of a picture: a blank one has one or two.
    static int colours(const QImage& image) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        return static_cast<int>(seen.size());
    }

    t::Driver drv;
};

TEST_F(LimitWindows, FindShowsTheRecordNearestTheMean) {
    process([this](ui::Frame& stats) {
        EXPECT_TRUE(enabled(stats, ID_UTIL_FIND));
        EXPECT_TRUE(enabled(stats, ID_UTIL_CURSOR));
        frame_step("Utility - Best Fit", [](ui::Frame& fr) {
            auto* v = dynamic_cast<UtilView3*>(fr.view());
            ASSERT_NE(v, nullptr);
            // Spread 20 and 40 lie 10 from the mean 30: the first of them wins.
            EXPECT_EQ(g_utility.stat_best_seq, 2);
            EXPECT_EQ(g_utility.stat_best_total, 2);
            EXPECT_STREQ(g_utility.stat_best_serial, "0000000000000101");
            EXPECT_STREQ(g_utility.stat_prev_text, "0202241200");
            EXPECT_EQ(g_typedb.loaded.curves.input_data[5], 1025);
            auto& gv = g_graph.view;
            EXPECT_EQ(gv.selected_curve, 3);
            EXPECT_EQ(gv.cursor_point, kPoints / 2);
            EXPECT_EQ(gv.stat_view, 5);
            // Two channel panels: Zoom In is offered, Zoom Out not yet.
            EXPECT_TRUE(enabled(fr, ID_UTIL3_ZOOM_IN));
            EXPECT_FALSE(enabled(fr, ID_UTIL3_ZOOM_OUT));
            t::key(*v, ui::VK_RIGHT);
            EXPECT_EQ(gv.cursor_point, kPoints / 2 + 1);
            EXPECT_TRUE(fr.command(ID_UTIL3_LEFT));
            EXPECT_EQ(gv.cursor_point, kPoints / 2);
            t::key(*v, ui::VK_PRIOR);
            EXPECT_EQ(gv.single_panel, gv.selected_group + 1);
            EXPECT_FALSE(enabled(fr, ID_UTIL3_ZOOM_IN));
            t::key(*v, ui::VK_NEXT);  // held Page Down: zoom out
            EXPECT_EQ(gv.single_panel, 0);
            EXPECT_TRUE(enabled(fr, ID_UTIL3_ZOOM_IN));
            // A wheel notch is half a curve step in this window.
            v->draw_now();
            const GraphPanel& p = gv.panels[0];
            const int x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
            const int curve = gv.selected_curve;
            t::wheel(*v, 120, x, y);
            EXPECT_EQ(gv.selected_curve, curve);
            EXPECT_EQ(v->wheel_sum(), 120);
            t::wheel(*v, 120, x, y);
            EXPECT_NE(gv.selected_curve, curve);
            EXPECT_EQ(v->wheel_sum(), 0);
            // A click on a point column of the other panel selects that panel
            // and puts the cursor on the point.
            v->draw_now();
            const GraphPanel& b = gv.panels[1];
            ASSERT_EQ(b.group, GROUP_B);
            const int bx =
                (g_graph.point_x_span[GROUP_B][0][4] + g_graph.point_x_span[GROUP_B][1][4]) / 2;
            t::click_at(*v, bx, (b.top + b.bottom) / 2);
            EXPECT_EQ(gv.cursor_point, 4);
            EXPECT_EQ(gv.selected_group, GROUP_B);
            EXPECT_EQ(gv.mouse_selected, 0);
            EXPECT_GT(colours(t::render(*v)), 3);
            fr.command(ID_UTIL3_EXIT);
        });
        EXPECT_TRUE(stats.command(ID_UTIL_FIND));
        EXPECT_TRUE(stats.is_visible());
    });
}

// With no channel chosen for the best fit every record would fit as well as
// the first: Find says so and opens nothing.
TEST_F(LimitWindows, FindWithNoBestFitChannelSaysSoAndOpensNothing) {
    for (int key = 35; key <= 38; ++key) std::memcpy(g_settings.global_settings[key], "OFF", 3);
    process([](ui::Frame& stats) {
        BoxScript boxes;
        EXPECT_TRUE(stats.command(ID_UTIL_FIND));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Best Fit");
        EXPECT_EQ(boxes.shown()[0].text,
                  "No channel is chosen for the best fit, so no record fits better than "
                  "another.\nChoose Ch A, Ch B, Ch C or Ch D under \"Select Best Fit\" in the "
                  "\"Select Curve \" dialog (Select).");
        EXPECT_EQ(g_utility.stat_best_seq, 0);
        EXPECT_TRUE(stats.is_visible());
    });
}

TEST_F(LimitWindows, BestFitOpensOnTheProcessedCurve) {
    struct Case {
        const char* what;
        int group, c_mode, p_on, phase_panel, t_on, thd_panel;
        int curve;
    } cases[] = {
        {"channel C with C2 shown alone", GROUP_C, 2, 0, 0, 0, 0, 37},
        {"channel C", GROUP_C, 1, 1, 2, 0, 0, 3},
        {"phase processed alone", GROUP_PHASE, 0, 1, 2, 0, 0, 45},
        {"THD processed alone", GROUP_THD, 0, 0, 0, 1, 2, 53},
        {"phase drawn over its channel", GROUP_A, 0, 1, 0, 1, 0, 3},
    };
    const int kept_phase = g_graph.phase_own_panel, kept_thd = g_graph.thd_own_panel;
    auto& gv = g_graph.view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_utility.util_group = static_cast<std::int16_t>(c.group);
        g_utility.util_c_mode = static_cast<std::int16_t>(c.c_mode);
        g_typedb.loaded.setup.P_ON[0][0] = c.p_on;
        g_typedb.loaded.setup.T_ON[0][0] = c.t_on;
        g_graph.phase_own_panel = c.phase_panel;
        g_graph.thd_own_panel = c.thd_panel;
        UtilView3 view;
        EXPECT_EQ(gv.selected_curve, c.curve);
        EXPECT_EQ(gv.selected_group, c.group);
    }
    g_graph.phase_own_panel = kept_phase;
    g_graph.thd_own_panel = kept_thd;
    // One panel: nothing to zoom into.
    for (int panels : {1, 2}) {
        gv.panel_count = static_cast<std::int16_t>(panels);
        UtilView3 view;
        EXPECT_EQ(view.zoom_in_enabled(), panels > 1);
    }
}

TEST_F(LimitWindows, ReplaceAndIncludeOverTheMarkedPart) {
    std::memcpy(g_settings.global_settings[27], "ON ", 3);
    std::memcpy(g_settings.global_settings[28], "ON ", 3);
    std::vector<std::int16_t> upper_before, lower_before;
    process([&](ui::Frame& stats) {
        frame_step("Utility - Process Statistical Data", [&](ui::Frame& fr) {
            auto* v = dynamic_cast<UtilView4*>(fr.view());
            ASSERT_NE(v, nullptr);
            auto& gv = g_graph.view;
            v->draw_now();
            upper_before.assign(g_typedb.loaded.curves.upper_limit_x,
                                g_typedb.loaded.curves.upper_limit_x + kPoints);
            lower_before.assign(g_typedb.loaded.curves.lower_limit_x,
                                g_typedb.loaded.curves.lower_limit_x + kPoints);
            // +STD is the first Display Curve choice that is on.
            EXPECT_EQ(gv.selected_curve, 14);
            EXPECT_TRUE(enabled(fr, ID_UTIL4_REPLACE));
            EXPECT_TRUE(enabled(fr, ID_UTIL4_INCLUDE));
            ASSERT_EQ(gv.cursor_point, 10);
            t::key(*v, '1');
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(fr.command(ID_UTIL4_RIGHT));
            t::key(*v, ui::VK_NUMPAD0 + 2);
            EXPECT_EQ(g_utility.limit_part_start[0], 10);
            EXPECT_EQ(g_utility.limit_part_end[0], 15);
            // Past the end mark Start is not offered; End still is.
            t::key(*v, ui::VK_RIGHT);
            EXPECT_FALSE(enabled(fr, ID_UTIL4_START));
            EXPECT_TRUE(enabled(fr, ID_UTIL4_END));
            expect_buttons_follow_commands(fr);
            EXPECT_TRUE(fr.command(ID_UTIL4_REPLACE));
            for (int j = 0; j < kPoints; ++j) {
                SCOPED_TRACE(j);
                EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[j],
                          j >= 10 && j <= 15 ? 1107 + j : upper_before[j]);
                EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[j], lower_before[j]);
            }
            // -STD widens the lower limit; an end mark alone marks no part.
            t::key(*v, '4');
            EXPECT_EQ(g_utility.limit_part_start[0], -1);
            EXPECT_EQ(g_utility.limit_part_end[0], -1);
            t::key(*v, '2');
            for (int j = 0; j < kPoints; ++j)
                g_typedb.loaded.curves.lower_limit_x[j] =
                    static_cast<std::int16_t>(j % 2 ? 900 : 1000);
            gv.selected_curve = 15;
            v->invalidate();
            v->draw_now();
            EXPECT_TRUE(fr.command(ID_UTIL4_INCLUDE));
            for (int j = 0; j < kPoints; ++j) {
                SCOPED_TRACE(j);
                EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[j], j % 2 ? 900 : 952 + j);
            }
            EXPECT_GT(colours(t::render(*v)), 3);
            // Sixty wheel units step one curve here.
            const GraphPanel& p = gv.panels[0];
            const int x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
            const int curve = gv.selected_curve;
            t::wheel(*v, 59, x, y);
            EXPECT_EQ(gv.selected_curve, curve);
            t::wheel(*v, 1, x, y);
            EXPECT_NE(gv.selected_curve, curve);
            expect_buttons_follow_commands(fr);
            EXPECT_EQ(v->wheel_sum(), 0);
            fr.command(ID_UTIL4_EXIT);
        });
        EXPECT_TRUE(stats.command(ID_UTIL_CURSOR));
        // The marks stay for the next opening of the window.
        EXPECT_EQ(g_utility.limit_part_end[0], 16);
    });
    // The new limits outlive the job; only Save Type writes them.
    for (int j = 10; j <= 15; ++j) EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[j], 1107 + j);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[16], upper_before[16]);
}

// The processing windows draw the processed groups, not the ones the type
// enables, and drawing leaves the type's groups as they are: the statistics
// page, the new-limits window's paint and a curve step there.
TEST_F(LimitWindows, TheWindowsDrawTheProcessedGroupsAndLeaveTheTypesOwn) {
    // +STD and -STD: a channel's panel has curves to step through.
    std::memcpy(g_settings.global_settings[27], "ON ", 3);
    std::memcpy(g_settings.global_settings[28], "ON ", 3);
    auto& own = g_typedb.loaded.setup.group_enabled[0];
    auto& processed = g_utility.stat_groups;
    using Groups = std::vector<std::int16_t>;
    const auto groups = [](const std::int16_t(&g)[GROUP_COUNT]) {
        return Groups(std::begin(g), std::end(g));
    };
    const auto set = [](std::int16_t(&g)[GROUP_COUNT], const Groups& to) {
        std::copy(to.begin(), to.end(), g);
    };
    // The type enables channel A alone while A and B are processed.
    const auto expect_processed_drawn = [&](const char* what, const std::function<QImage()>& draw) {
        SCOPED_TRACE(what);
        const Groups kept_own = groups(own), kept_processed = groups(processed);
        ASSERT_EQ(processed[GROUP_A], 1);
        ASSERT_EQ(processed[GROUP_B], 1);
        Groups channel_a(GROUP_COUNT, 0);
        channel_a[GROUP_A] = 1;
        set(own, channel_a);
        const QImage shown = draw();
        EXPECT_EQ(groups(own), channel_a) << "drawing rewrote the type's groups";
        set(own, kept_processed);
        const QImage as_processed = draw();
        set(own, channel_a);
        set(processed, channel_a);
        const QImage as_type = draw();
        set(own, kept_own);
        set(processed, kept_processed);
        EXPECT_TRUE(shown == as_processed);
        EXPECT_FALSE(shown == as_type) << "the processed groups decide the picture";
    };
    process([&](ui::Frame& stats) {
        expect_processed_drawn("statistics page", [&stats] {
            stats.view()->invalidate();
            return t::render(*stats.view());
        });
        frame_step("Utility - Process Statistical Data", [&](ui::Frame& fr) {
            auto* v = dynamic_cast<UtilView4*>(fr.view());
            ASSERT_NE(v, nullptr);
            auto& gv = g_graph.view;
            const auto paint = [v] {
                v->invalidate();
                return t::render(*v);
            };
            expect_processed_drawn("new-limits window", paint);
            // The type does not enable channel B, so only the processed
            // groups give its panel a next curve.
            const std::int16_t curve = gv.selected_curve;
            expect_processed_drawn("curve step in channel B's panel", [&] {
                gv.selected_curve = curve;
                gv.selected_group = GROUP_B;
                paint();
                t::key(*v, ui::VK_UP);
                return v->backing_image()->copy();
            });
            fr.command(ID_UTIL4_EXIT);
        });
        EXPECT_TRUE(stats.command(ID_UTIL_CURSOR));
    });
}

}  // namespace
}  // namespace utility_test
