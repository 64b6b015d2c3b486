// The Reference window on the simulated station: opened over its caller with
// the limit commands waiting for a measurement, Measure and Include through
// the chooser, the tool windows' buttons, and the way back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "graphcmd/links.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/reference_window.h"
#include "modes/modes_state.h"
#include "platform/ui/testing/driver.h"
#include "resources/setup_store_ids.h"
#include "run/tests/station_fixture.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/typedb_state.h"

namespace {

namespace t = ui::testing;

class ReferenceWindowTest : public SimStation {
  protected:
    void SetUp() override {
        // The Edit window turns the outputs off through it as it closes.
        g_graphcmd_links.set_output_level_all = [](int, int, int) {};
        open(speaker_station());
        set_speaker_type(200);
        // Other suites leave the type with a compensation curve.
        std::memset(g_typedb.loaded.has_comp_curve, 0, sizeof g_typedb.loaded.has_comp_curve);
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
            g_typedb.loaded.curves.upper_limit_x[i] = 0,
            g_typedb.loaded.curves.lower_limit_x[i] = 4095;
        caller.widget()->resize(800, 600);
        caller.show();
        t::process_events();
    }
    void TearDown() override {
        g_app.main_placement = {};
        g_graphcmd_links = GraphCmdLinks{};
        SimStation::TearDown();
    }

    // Opens the window over the caller; `step` uses it and may close it.
    void run(const std::function<void(t::Driver&, TstFrame1&)>& step) {
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), " Z950 - Reference  Mode");
            EXPECT_FALSE(caller.is_visible());
            auto& f = *static_cast<TstFrame1*>(m.frame());
            f.widget()->resize(800, 600);
            t::process_events();
            step(drv, f);
            if (m.is_open()) m.close();
        });
        enter_reference_mode(&caller);
        EXPECT_TRUE(caller.is_visible());
    }
    static bool enabled(TstFrame1& f, int id) { return f.command_state(id).enabled; }

    ui::Frame caller;
};

TEST_F(ReferenceWindowTest, MeasureThenIncludeChannelAThroughTheChooser) {
    run([&](t::Driver& drv, TstFrame1& f) {
        for (int id : std::initializer_list<int>{
                 ID_REF_INCLUDE, ID_REF_COMPENSATE, ID_REF_MASTER_COMP, ID_REF_MAKE_MCOMP,
                 ID_REF_OUT_COMPRESS, ID_REF_TSMALL, 33132, 33164, 33384})
            EXPECT_FALSE(enabled(f, id)) << id;
        for (int id : std::initializer_list<int>{ID_REF_MEASURE, ID_REF_RESET, ID_REF_EDIT, 33136,
                                                 33139, 37664})
            EXPECT_TRUE(enabled(f, id)) << id;
        // Include before a measurement: nothing happens.
        modes_state.reference_mode.include_on = 1;
        f.include();
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 0);

        ASSERT_TRUE(f.command(ID_REF_MEASURE));
        EXPECT_EQ(modes_state.ref_measured, 1);
        EXPECT_FALSE(f.reference_view()->suppressed());
        for (int id : std::initializer_list<int>{ID_REF_INCLUDE, ID_REF_OUT_COMPRESS, ID_REF_TSMALL,
                                                 33132, 33164, 33384})
            EXPECT_TRUE(enabled(f, id)) << id;
        // The type has no compensation curves.
        EXPECT_FALSE(enabled(f, ID_REF_COMPENSATE));
        EXPECT_FALSE(enabled(f, ID_REF_MAKE_MCOMP));

        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Include Measurement to Limits");
            EXPECT_TRUE(m.dialog()->is_item_enabled(ids::include_limits::kChannelA));
            EXPECT_FALSE(m.dialog()->is_item_enabled(ids::include_limits::kChannelB));  // B is off
            t::click(*m.dialog(), ids::include_limits::kChannelA);
        });
        ASSERT_TRUE(f.command(ID_REF_INCLUDE));
        for (int i = 0; i < 200; ++i) {
            const int v = g_typedb.loaded.curves.input_data[GROUP_A * INPUT_BLOCK + i];
            EXPECT_LE(g_typedb.loaded.curves.lower_limit_x[i], v) << i;
            EXPECT_GE(g_typedb.loaded.curves.upper_limit_x[i], v) << i;
        }
        // Showing the phase window takes its button away until it closes.
        ASSERT_TRUE(f.command(33132));
        EXPECT_FALSE(enabled(f, 33132));

        t::key(f, 'X');
        EXPECT_TRUE(f.is_destroyed());
    });
}

// A type whose sweep cannot be planned gets a box and no window; the caller
// goes on where it was.
TEST_F(ReferenceWindowTest, TypeWhoseSweepCannotBePlannedOpensNoWindow) {
    g_typedb.loaded.setup.END_FREQ[0] = 10;
    t::Driver drv;  // no step: a window that opened would fail the test
    BoxScript boxes;
    enter_reference_mode(&caller);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_NE(boxes.shown()[0].text.find("stop 10 Hz"), std::string::npos);
    EXPECT_TRUE(caller.is_visible());
    EXPECT_EQ(modes_state.show_passed_pulse, 0);
}

TEST_F(ReferenceWindowTest, ResetChooserCancelledKeepsTheLimits) {
    run([&](t::Driver& drv, TstFrame1& f) {
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Reset Limits");
            t::click(*m.dialog(), ids::reset_limits::kCancel);
        });
        g_typedb.loaded.curves.upper_limit_x[0] = 3000;
        ASSERT_TRUE(f.command(ID_REF_RESET));
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 3000);
        drv.next([](t::Modal& m) { t::click(*m.dialog(), ids::reset_limits::kChannelA); });
        ASSERT_TRUE(f.command(ID_REF_RESET));
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 0);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[0], 4095);
    });
}

TEST_F(ReferenceWindowTest, EditOpensOverTheReferenceWindowAndComesBack) {
    run([&](t::Driver& drv, TstFrame1& f) {
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), " Z950 - Edit Mode");
            EXPECT_FALSE(f.is_visible());
            m.close();
        });
        ASSERT_TRUE(f.command(ID_REF_EDIT));
        EXPECT_TRUE(f.is_visible());
        EXPECT_FALSE(caller.is_visible());
    });
}

}  // namespace
