// The Run Mode window driven as an operator drives it: units started from
// the menu with the station scripted pass by pass, the result view and the
// chain steps, Delete, Reset, User Number and the question about statistics
// of other types.

#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graphcmd/links.h"
#include "platform/sys/files.h"
#include "platform/ui/keys.h"
#include "platform/ui/print.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/screens.h"
#include "run/gui/run_mode_window.h"
#include "run/run_screen_source.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/stat_commands.h"
#include "run/whole_appends.h"
#include "rundisplay/gui/run_painter.h"
#include "unit_loop_fixture.h"

namespace {

namespace t = ui::testing;

// Each test fills `script` with the passes the station is to give, opens the window through
// in_window and drives it by keys and commands from inside the modal loop. Most checks read the
// program-wide state (run_state, engine_state, g_settings, g_typedb), so a setting a test changes
// for itself outlives the window.
class RunModeWindow : public UnitLoop {
  protected:
    // Runs after the base set-up, whose state it adjusts. Setting 4 is "INT" because the Run
    // commands are off with "EXT"; a test of external start overwrites it before opening the
    // window.
    void SetUp() override {
        UnitLoop::SetUp();
        // The window image and the statistics snapshot are written here. A failed ASSERT in SetUp
        // makes gtest skip the test body.
        ASSERT_TRUE(sys::make_dirs("C:\\HOME"));
        std::strcpy(g_settings.global_settings[30], "ON ");
        std::strcpy(g_settings.global_settings[4], "INT");
        // No instrument here: the control words of opening go nowhere.
        engine_state.link_broken.store(1);
        // Run - Cursor mutes the outputs as it closes.
        g_graphcmd_links.set_output_level_all = [](int, int, int) {};
        // Shown and settled before any test, because in_window checks that the caller is visible
        // once Run has closed.
        caller.show();
        t::process_events();
    }
    // Undoes this fixture's own changes first and leaves the rest to the base, the reverse order
    // of SetUp.
    void TearDown() override {
        g_app.main_placement = {};
        for (auto& v : run_state.last_step) v = 0;
        engine_state.link_broken.store(0);
        UnitLoop::TearDown();
    }
    // Opens the window, runs `body` in it and closes it with Exit.
    void in_window(const std::function<void(RunFrame1&)>& body) {
        // The handler must be queued before start_run_window: that call is modal and returns only
        // when the window has closed, so `body` runs inside it.
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run Mode");
            // The cast is unchecked, and a wrong caption above is only a non-fatal failure, so the
            // modal shown next has to be the Run window.
            auto& f = *static_cast<RunFrame1*>(m.frame());
            body(f);
            // `body` may have closed the window already; Exit goes only to one that is still open.
            if (m.is_open()) t::key(f, 'E');
            EXPECT_FALSE(m.is_open());
        });
        start_run_window(caller, scripted_station(script));
        EXPECT_TRUE(caller.is_visible());
    }
    // Gives 1 or 0 for each id in the order asked, so that one comparison covers a group of
    // commands and a failure prints both lists whole.
    static std::vector<int> enabled(RunFrame1& f, std::initializer_list<int> ids) {
        std::vector<int> v;
        for (int id : ids) v.push_back(f.command_state(id).enabled ? 1 : 0);
        return v;
    }
    // The cells are computed afresh from the present state; only the size comes from the rendered
    // window. A find() on the result therefore tells what the tables should hold, not which pixels
    // were painted.
    static rundisplay::RunPicture picture(RunFrame1& f) {
        const QImage img = t::render(*f.view());
        return rundisplay::paint_run_tables(
            g_typedb.loaded, rundisplay::run_grid_for_client(img.width(), img.height()),
            current_run_screen_state(g_typedb.loaded));
    }

    // One entry per measured step, in order: a single unit uses one, a unit of the three-step
    // chain uses three.
    std::deque<Pass> script;
    ui::Frame caller;
};

const std::initializer_list<int> kSteps = {ID_RUN_FIRST, ID_RUN_SECOND, ID_RUN_THIRD, ID_RUN_LAST};

// Each case sets the system switches and the start mode before it opens a new window. "EXT" turns
// all three Run commands off even with both extra systems on, and starts the poll timer instead.
TEST_F(RunModeWindow, OpeningEnablesTheRunCommandsOfTheStation) {
    struct Case {
        short multi, third;
        const char* start;
        std::vector<int> runs;
    } cases[] = {
        {0, 0, "INT", {1, 0, 0}},
        {1, 0, "INT", {1, 1, 0}},
        {1, 1, "INT", {1, 1, 1}},
        {1, 1, "EXT", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + std::to_string(c.multi) + std::to_string(c.third));
        g_settings.multi_system = c.multi;
        g_settings.third_system = c.third;
        std::strcpy(g_settings.global_settings[4], c.start);
        in_window([&](RunFrame1& f) {
            EXPECT_EQ(enabled(f, {ID_RUN_1, ID_RUN_2, ID_RUN_3}), c.runs);
            // The second letter tells the modes apart: 'X' in "EXT", 'N' in "INT".
            EXPECT_EQ(f.has_timer(kStartTimer), c.start[1] == 'X');
            // These eleven commands need a tested unit, so they are all off in a window just
            // opened.
            EXPECT_EQ(enabled(f, {ID_RUN_VIEW, ID_RUN_EXIT_VIEW, ID_RUN_CURSOR, ID_RUN_DELETE,
                                  ID_RUN_STAT_A, ID_RUN_STAT_B, ID_RUN_USER_NUMBER, ID_RUN_TYPE,
                                  ID_RUN_USER_CODE, ID_RUN_PRINT, ID_RUN_INVERT}),
                      std::vector<int>(11, 0));
            EXPECT_EQ(enabled(f, {ID_RUN_RESET, ID_RUN_EXIT}), (std::vector<int>{1, 1}));
            // With several systems the number counts from 1 and opens on the first; 0 stands for
            // the single-system case.
            EXPECT_EQ(g_curves.system_number, c.multi ? 1 : 0);
        });
    }
    // The last case leaves both switches at 1, so they are put back here.
    g_settings.multi_system = g_settings.third_system = 0;
}

// The poll interval goes from 100 to 200 with View and stays at 200 after Exit View; it does not
// return to the opening value.
TEST_F(RunModeWindow, ViewCommandsPollTheStartInputsMoreSlowly) {
    std::strcpy(g_settings.global_settings[4], "EXT");
    in_window([&](RunFrame1& f) {
        EXPECT_EQ(f.timer_interval(kStartTimer), 100);
        // f.command does nothing for a disabled command, so the enable flag is set by hand in
        // place of a test run.
        run_state.run_commands.view = 1;  // as after a unit
        f.command(ID_RUN_VIEW);
        EXPECT_EQ(f.timer_interval(kStartTimer), 200);
        f.command(ID_RUN_EXIT_VIEW);
        EXPECT_EQ(f.timer_interval(kStartTimer), 200);
    });
}

TEST_F(RunModeWindow, RunTwoTestsTheSecondSystem) {
    g_settings.multi_system = 1;
    // Marks the second system as loaded, index 1 counting from 0; it is cleared again at the end
    // of the test.
    run_state.run_system_loaded[1] = 1;
    script = {kGood};
    in_window([&](RunFrame1& f) {
        t::key(f, '2');
        // The same system under two countings: system_number is 2, from 1, while the unit record
        // holds 1, from 0. The middle index of approved_count also counts from 0.
        EXPECT_EQ(g_curves.system_number, 2);
        EXPECT_EQ(engine_state.run_record.system, 1);
        EXPECT_EQ(flags().header_kind, 4);
        EXPECT_EQ(run_state.run_stats.approved_count[0][1][0], 1);
        EXPECT_EQ(approved(0), 0);  // not counted for system 0
    });
    g_settings.multi_system = 0;
    run_state.run_system_loaded[1] = 0;
}

TEST_F(RunModeWindow, EnablesAfterATestAndInAndOutOfTheResultView) {
    // The columns of every `expected` list below follow this order.
    const std::initializer_list<int> kIds = {
        ID_RUN_VIEW,   ID_RUN_EXIT_VIEW, ID_RUN_CURSOR,      ID_RUN_RESET, ID_RUN_DELETE,
        ID_RUN_STAT_A, ID_RUN_STAT_B,    ID_RUN_USER_NUMBER, ID_RUN_PRINT, ID_RUN_INVERT};
    struct Case {
        const char* action;
        std::function<void(RunFrame1&)> act;
        std::vector<int> expected;
    };
    // The cases run one after the other in one window, each from the state the last one left, so
    // their order matters. View swaps with Exit View and brings Cursor and Invert on; Delete turns
    // off nothing but itself; Reset stays off once a unit has been tested.
    const Case cases[] = {
        {"test", [](RunFrame1& f) { t::key(f, '1'); }, {1, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"view", [](RunFrame1& f) { t::key(f, 'V'); }, {0, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
        {"exit view", [](RunFrame1& f) { t::key(f, 'X'); }, {1, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"delete", [](RunFrame1& f) { t::key(f, 'D'); }, {1, 0, 0, 0, 0, 1, 1, 1, 1, 0}},
    };
    script = {kGood};
    in_window([&](RunFrame1& f) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            c.act(f);
            EXPECT_EQ(enabled(f, kIds), c.expected);
        }
    });
}

TEST_F(RunModeWindow, MenuRunShowsTheVerdictAndStoresTheUnit) {
    // The first unit passes and the second fails, so the second run must also replace the APPROVED
    // banner of the first.
    script = {kGood, kChannelA};
    in_window([&](RunFrame1& f) {
        f.command(ID_RUN_1);
        EXPECT_EQ(measured_steps.size(), 1u);
        // The RUNNING notice stands until the redraw after the test.
        ASSERT_EQ(f.run_view()->notes().size(), 1u);
        // Copied before picture(f) renders the view, since the notes are gone after a redraw, as
        // the last check of this test shows.
        const rundisplay::RunCell running = f.run_view()->notes()[0];
        EXPECT_EQ(running.text, kRunningText);
        EXPECT_EQ(running.text_colour, rundisplay::kWhite);
        EXPECT_EQ(running.back_colour, (graph::Rgb{0, 0, 127}));
        EXPECT_EQ(flags().header_kind, 3);
        const rundisplay::RunPicture good = picture(f);
        const rundisplay::RunCell* banner = good.find("     APPROVED     ");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->back_colour, rundisplay::kGreen);
        EXPECT_EQ(banner->x, rundisplay::description_column(good.grid()));
        // Row heights are counted in ru(), so the banner stands six rows down in the description
        // column.
        EXPECT_EQ(banner->y, 6 * good.grid().ru());

        f.command(ID_RUN_1);
        const rundisplay::RunPicture bad = picture(f);
        EXPECT_EQ(bad.find("     APPROVED     "), nullptr);
        const rundisplay::RunCell* reject_banner = bad.find("     REJECTED     ");
        ASSERT_NE(reject_banner, nullptr);
        EXPECT_EQ(reject_banner->back_colour, rundisplay::kRed);
        // Each unit is counted once: the reject adds to its own count and leaves the approved one
        // at 1.
        EXPECT_EQ(approved(0), 1);
        EXPECT_EQ(rejected(0), 1);
        EXPECT_EQ(result_types().size(), 2u);
        EXPECT_TRUE(f.run_view()->notes().empty());
    });
}

// A statistics data file that ends in a part of a record, which cannot be
// cut off, takes no unit: the operator is told that Run stops, and the
// window closes after the unit.
TEST_F(RunModeWindow, AFileEndingInAPartOfARecordStopsRun) {
    const std::string dat = "C:\\DATA\\V7M_STAT.DAT";
    ASSERT_TRUE(sys::write_all(dat, "torn"));
    // With 0 the file counts as torn from its first byte, so a cut that works leaves nothing of
    // "torn", as the end of the test checks.
    note_torn_store(dat, 0);
    // The switch acts on the whole program, so it is turned off as soon as the window has closed,
    // before any ASSERT can leave the test early.
    sys::detail::fail_cuts(true);
    script = {kGood};
    // Collects the message boxes shown while it lives, so that the notice can be read after the
    // window has closed.
    BoxScript boxes;
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        auto& f = *static_cast<RunFrame1*>(m.frame());
        f.command(ID_RUN_1);
        EXPECT_EQ(measured_steps.size(), 1u);
        EXPECT_FALSE(m.is_open());
        // If the window wrongly stays open, this closes it, so that the test fails on the check
        // above and does not wait in the modal loop.
        if (m.is_open()) t::key(f, 'E');
    });
    start_run_window(caller, scripted_station(script));
    sys::detail::fail_cuts(false);
    // The data file keeps its bytes exactly, while the unit still appears among the results listed
    // by result_types().
    EXPECT_EQ(file(dat), "torn");
    EXPECT_EQ(result_types().size(), 1u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Run stops"), std::string::npos);
    // Once the tail can be cut, Run takes units again.
    ASSERT_TRUE(sys::write_all(dat, "torn"));
    // The file is not noted as torn a second time, so the mark from the failed attempt must still
    // hold for this unit to replace the old bytes.
    script = {kGood};
    in_window([&](RunFrame1& f) {
        f.command(ID_RUN_1);
        EXPECT_TRUE(f.is_visible());
    });
    // The unit's record alone: its length word counts the whole file.
    const std::string now = file(dat);
    // Guards the reads of bytes 2 and 3 below.
    ASSERT_GE(now.size(), 4u);
    // The length is a 16-bit word, low byte first: bytes 44 and 1 give 44 + 256 = 300. The casts
    // matter where char is signed, as a byte of 200 would otherwise count as -56.
    EXPECT_EQ(now.size(),
              static_cast<unsigned char>(now[2]) + 256u * static_cast<unsigned char>(now[3]));
}

TEST_F(RunModeWindow, ResultAreaAfterARejectComesBackToTheTablesWithExitView) {
    // With this setting on, a reject opens the result area at once in place of the tables.
    std::strcpy(g_settings.global_settings[1], "ON ");
    script = {kChannelA};
    in_window([&](RunFrame1& f) {
        t::key(f, '1');
        EXPECT_EQ(flags().result_area, 1);
        EXPECT_EQ(flags().header_kind, -1);
        EXPECT_EQ(flags().rejected_banner, 0);
        // Exit View and Cursor are on although View was never pressed, because the result area is
        // already showing.
        EXPECT_EQ(enabled(f, {ID_RUN_VIEW, ID_RUN_EXIT_VIEW, ID_RUN_CURSOR, ID_RUN_INVERT}),
                  (std::vector<int>{0, 1, 1, 1}));
        // Leaving the area brings back what the reject had held back: the banner and the header of
        // system 0.
        t::key(f, 'X');
        EXPECT_EQ(flags().result_area, 0);
        EXPECT_EQ(flags().rejected_banner, 1);
        EXPECT_EQ(flags().header_kind, 3);
        EXPECT_NE(picture(f).find("     REJECTED     "), nullptr);
    });
}

TEST_F(RunModeWindow, ChainStepsAreViewedAndExitViewReturnsToTheLastStep) {
    g_settings.chain_on = 1;
    // One press of Run measures all three chain steps, so one unit needs three passes.
    script = {kGood, kGood, kGood};
    in_window([&](RunFrame1& f) {
        t::key(f, '1');
        ASSERT_EQ(measured_steps, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(run_state.last_step[0], 2);
        EXPECT_EQ(engine_state.run_record.stat_step, 2);
        // In the order of kSteps: right after the test the first three step commands are on, and
        // in the result view below only the first two.
        EXPECT_EQ(enabled(f, kSteps), (std::vector<int>{1, 1, 1, 0}));

        t::key(f, 'F');
        EXPECT_EQ(engine_state.run_record.stat_step, 0);
        // Viewing a step also loads its type into slot 0, so the type name shows which step's data
        // is really in use. Names are padded, hence the comparison of leading letters only.
        EXPECT_EQ(std::string(g_typedb.loaded.type_name[0], 5), "ALPHA");
        EXPECT_EQ(enabled(f, kSteps), (std::vector<int>{1, 1, 0, 0}));
        EXPECT_EQ(flags().view_mode, 1);
        t::key(f, 'O');
        EXPECT_EQ(engine_state.run_record.stat_step, 1);
        EXPECT_EQ(std::string(g_typedb.loaded.type_name[0], 4), "BETA");
        // The result area's title names the shown step's type.
        EXPECT_EQ(std::string(current_run_screen_state(g_typedb.loaded).chain_type_names[1], 4),
                  "BETA");

        // Step 1 is on show here; Exit View must go back to step 2, the last one measured, and
        // load its type again.
        t::key(f, 'X');
        EXPECT_EQ(engine_state.run_record.stat_step, 2);
        EXPECT_EQ(std::string(g_typedb.loaded.type_name[0], 5), "GAMMA");
        EXPECT_EQ(flags().view_mode, 0);
        EXPECT_EQ(flags().chain_verdict_table, 1);
    });
    // Closing puts the chain's first type back.
    EXPECT_EQ(std::string(g_typedb.loaded.type_name[0], 5), "ALPHA");
    g_settings.chain_on = 0;
}

TEST_F(RunModeWindow, ExitViewWithoutAStepCommandKeepsTheShownStep) {
    g_settings.chain_on = 1;
    // A wrong restore would jump to step 0 and so differ from the 2 expected below.
    run_state.saved_stat_step = 0;  // left from an earlier unit
    script = {kGood, kGood, kGood};
    in_window([&](RunFrame1& f) {
        t::key(f, '1');
        t::key(f, 'V');
        EXPECT_EQ(enabled(f, kSteps), (std::vector<int>{1, 1, 0, 0}));
        t::key(f, 'X');
        EXPECT_EQ(engine_state.run_record.stat_step, 2);
    });
    g_settings.chain_on = 0;
}

TEST_F(RunModeWindow, DeleteReportsOnlyWhatReallyHappened) {
    script = {kGood};
    in_window([&](RunFrame1& f) {
        t::key(f, '1');
        // A copy, because the delete changes the serial in place.
        const std::string serial = run_state.unit_serials[0][0];
        ASSERT_EQ(approved(0), 1);
        t::key(f, 'D');
        ASSERT_EQ(f.run_view()->notes().size(), 1u);
        EXPECT_EQ(f.run_view()->notes()[0].text, kRecordDeletedText);
        EXPECT_EQ(f.run_view()->notes()[0].back_colour, rundisplay::kGrey);
        EXPECT_EQ(approved(0), 0);
        EXPECT_NE(file("C:\\RES\\V7STAT.TXT").find("USERDELETED "), std::string::npos);
        // Comparing as text orders serials like numbers as long as they have the same width.
        EXPECT_LT(std::string(run_state.unit_serials[0][0]), serial);  // given back
        EXPECT_FALSE(f.command(ID_RUN_DELETE));
        // A request for a unit already taken out (the start inputs ask
        // without looking at the menu) changes nothing and says nothing.
        const std::string back = run_state.unit_serials[0][0];
        // Calls the delete directly, since the menu command is disabled now and would never reach
        // it.
        EXPECT_FALSE(delete_last_unit(g_typedb.loaded, 'D', true));
        EXPECT_EQ(std::string(run_state.unit_serials[0][0]), back);
        EXPECT_EQ(approved(0), 0);
    });
}

TEST_F(RunModeWindow, ResetClearsTheStatisticsOnlyBeforeTheFirstUnit) {
    std::strcpy(g_settings.global_settings[33], "ON ");
    in_window([&](RunFrame1& f) {
        // Set once the window is open, so that nothing done on opening can account for the 0
        // expected after Reset.
        run_state.run_stats.approved_count[0][0][0] = 5;
        t::key(f, 'R');
        EXPECT_EQ(approved(0), 0);
        ASSERT_EQ(f.run_view()->notes().size(), 1u);
        EXPECT_EQ(f.run_view()->notes()[0].text, kResetDoneText);
        // A reset turns its own command off, so it cannot be given twice.
        EXPECT_FALSE(f.command(ID_RUN_RESET));
    });
}

TEST_F(RunModeWindow, UserNumberBecomesTheSerialOfTheStoredUnit) {
    script = {kGood};
    in_window([&](RunFrame1& f) {
        t::key(f, '1');
        // A second driver for the nested dialog; it has to be queued before 'N', because that key
        // returns only once the dialog has closed.
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "User - Number");
            EXPECT_EQ(m.dialog()->item_text(ids::number::kPrompt), "Enter User Number");
            EXPECT_TRUE(m.dialog()->is_checked(ids::number::kIncrease));
            t::type(*m.dialog(), ids::number::kEdit, "12a3");
            // The edit field drops the letter and keeps the digits around it.
            EXPECT_EQ(m.dialog()->item_text(ids::number::kEdit), "123");
            t::click(*m.dialog(), ids::number::kOk);
        });
        t::key(f, 'N');
        // The number is padded with zeros to 16 digits: "123" gets 13 in front. The record already
        // stored takes the new serial too.
        EXPECT_EQ(std::string(run_state.last_serial_text[0]), "0000000000000123");
        EXPECT_EQ(unit_serial_in_data(), "0000000000000123");

        // Cancel keeps the number, but the box's tick counts at once.
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.dialog()->item_text(ids::number::kEdit), "0000000000000123");
            // The box was ticked when the dialog first opened, so this click clears it, and
            // serial_auto goes to 0 in spite of Cancel.
            t::click(*m.dialog(), ids::number::kIncrease);
            t::click(*m.dialog(), ids::number::kCancel);
        });
        t::key(f, 'N');
        EXPECT_EQ(run_state.serial_auto[0], 0);
        EXPECT_EQ(std::string(run_state.last_serial_text[0]), "0000000000000123");
    });
}

TEST_F(RunModeWindow, PrintKeepsTheWindowImageAndStatAReturnsHere) {
    script = {kGood};
    // Returning false stands for Cancel in the print dialog, which keeps the test from printing;
    // the image file must exist all the same.
    ui::PrintDialogHook old = ui::set_print_dialog_hook([](QPrinter&, ui::PrintInfo& info) {
        EXPECT_EQ(info.max_page, 1);
        return false;  // cancelled after the image was kept
    });
    in_window([&](RunFrame1& f) {
        EXPECT_FALSE(f.command(ID_RUN_PRINT));
        t::key(f, '1');
        t::key(f, 'P', ui::kModControl);
        EXPECT_TRUE(sys::file_exists("C:\\HOME\\V7V_DSPL.$$$"));

        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run Statistics");
            t::key(*m.frame(), 'E');
        });
        t::key(f, 'S');
        // The statistics window is modal over this one, which must be usable again after it
        // closes.
        EXPECT_TRUE(f.is_visible());
        EXPECT_TRUE(f.is_enabled());
    });
    // The hook is program-wide, so the earlier one is put back.
    ui::set_print_dialog_hook(old);
}

// Any two texts a Run window shows on top of each other, as the painter
// places them: the letters of one under another, or under a later one's
// background. What a later text covers whole does not show. Each text also
// stays at least `least` pixels high, and the texts of a column (one x, one
// font, each a row below the one before) keep one size and one left edge.
std::vector<std::string> crowded(const rundisplay::RunPicture& pic, int least) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    ui::DrawContext dc(&scratch);
    // placed[i] belongs to pic.cells()[i]; the loops below rely on the two sharing their indexes.
    const std::vector<rundisplay::PlacedCell> placed = rundisplay::place_run_picture(dc, pic);
    // Edges that only touch do not count: a box ending at 50 and one starting at 50 are apart.
    auto meets = [](const ui::Rect& a, const ui::Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    auto name = [&](size_t i) {
        const rundisplay::RunCell& c = pic.cells()[i];
        return "\"" + c.text + "\" at " + std::to_string(c.x) + "," + std::to_string(c.y);
    };
    auto shown = [&](size_t i) {
        return !placed[i].hidden && placed[i].ink.right > placed[i].ink.left;
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!shown(i)) continue;
        if (placed[i].drawn.height() < least)
            out.push_back(name(i) + " is " + std::to_string(placed[i].drawn.height()) + " px high");
        for (size_t j = 0; j < placed.size(); ++j) {
            // Only hidden cells are passed over here, not blank ones: a later cell without letters
            // can still paint its background over text i.
            if (j == i || placed[j].hidden) continue;
            // A later cell counts with its whole drawn box, an earlier one with its letters only,
            // since its background lies beneath. Two texts whose letters cross can be reported
            // from both sides.
            if (meets(placed[i].ink, j > i ? placed[j].drawn : placed[j].ink))
                out.push_back(name(i) + " runs into " + name(j));
        }
        // The text a row below it in its column.
        const rundisplay::RunCell& c = pic.cells()[i];
        for (size_t j = 0; j < placed.size(); ++j) {
            const rundisplay::RunCell& d = pic.cells()[j];
            // Takes only cells at most one row further down: from a cell at 6 rows, one at 7 is
            // compared and one at 8 is not. Larger gaps are free to change size or edge.
            if (j == i || !shown(j) || d.x != c.x || d.font != c.font || d.y <= c.y ||
                d.y - c.y > pic.grid().ru())
                continue;
            if (placed[j].font.height != placed[i].font.height)
                out.push_back(name(i) + " is " + std::to_string(placed[i].font.height) + " px, " +
                              name(j) + " below it " + std::to_string(placed[j].font.height));
            if (placed[j].drawn.left != placed[i].drawn.left)
                out.push_back(name(i) + " is drawn at x " + std::to_string(placed[i].drawn.left) +
                              ", " + name(j) + " below it at " +
                              std::to_string(placed[j].drawn.left));
        }
    }
    return out;
}

// At every font size on the screens of the station, 1024 x 768 and 1280 x
// 1024, the Run Mode window maximised: the labels of the verdict, value,
// level and totals tables, the header, the banners and the Number line, a
// unit's result area and the Run - Cursor window's verdict blocks stand
// apart from their values, and each column of them keeps one size and one
// edge, for a run with and without the chain function.
TEST_F(RunModeWindow, ResultTextsStayApartAtEveryFontOnTheStationsScreens) {
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        // A screen size that cannot be had is passed over without a failure.
        if (!t::on_screen_of(screen)) continue;
        caller.show(ui::kShowMaximized);
        t::process_events();
        for (int p : {1, 81}) std::strcpy(g_settings.global_settings[p], "ON ");
        for (int size = 0; size <= 4; ++size) {
            SCOPED_TRACE("font size setting " + std::to_string(size));
            g_settings.font_size_setting = size;
            // The setting, the values derived from it and the graph font have to change together;
            // the reset at the end of the loop repeats the same three steps.
            derive_font_size_values(size);
            graph::init_graph_font(size);
            for (const int chain : {0, 1}) {
                SCOPED_TRACE(chain ? "chain" : "single");
                g_settings.chain_on = chain;
                // Two units for each window. With the chain that is six passes, where the second
                // unit fails on its first step; without it, two.
                script = chain ? std::deque<Pass>{kGood, kGood, kGood, kChannelA, kGood, kGood}
                               : std::deque<Pass>{kGood, kChannelA};
                in_window([&](RunFrame1& f) {
                    // Checks the tables and the result area at every stage, whichever of them the
                    // window is showing. Failures are non-fatal, so one run reports every crowded
                    // text.
                    auto check = [&](const char* what) {
                        SCOPED_TRACE(what);
                        const QImage img = t::render(*f.view());
                        const auto grid =
                            rundisplay::run_grid_for_client(img.width(), img.height());
                        for (const std::string& c : crowded(picture(f), 12)) ADD_FAILURE() << c;
                        QImage scratch(img.size(), QImage::Format_RGB32);
                        ui::DrawContext dc(&scratch);
                        for (const std::string& c :
                             crowded(rundisplay::RunTablesView::draw_result_area(
                                         dc, grid, current_run_screen_state(g_typedb.loaded)),
                                     12))
                            ADD_FAILURE() << c;
                    };
                    t::key(f, '1');
                    check("a passed unit");
                    t::key(f, '1');
                    check("a rejected unit: its result area");
                    t::Driver drv;
                    drv.next([&](t::Modal& m) {
                        EXPECT_EQ(m.caption(), "Run - Cursor ");
                        ASSERT_TRUE(t::wait_shown(m.widget()));
                        const QImage img = t::render(*m.frame()->view());
                        rundisplay::RunPicture row(
                            rundisplay::run_grid_for_client(img.width(), img.height()));
                        // Keeps the step within the chain. It is used only with the chain on;
                        // otherwise the row is drawn with -1 for no step.
                        const int step =
                            std::clamp<int>(engine_state.run_record.stat_step, 0, CHAIN_STEPS - 1);
                        rundisplay::draw_compact_result_row(
                            g_typedb.loaded, row, rundisplay::panel_geometry_from_graph(),
                            current_run_screen_state(g_typedb.loaded), g_graph.view.single_panel,
                            chain ? step : -1);
                        // An empty picture has nothing to crowd and would pass the next check
                        // unnoticed.
                        EXPECT_FALSE(row.cells().empty());
                        for (const std::string& c : crowded(row, 12)) ADD_FAILURE() << c;
                        t::key(*m.frame(), 'E');
                    });
                    t::key(f, 'C');
                    t::key(f, 'X');
                    check("the tables again");
                });
            }
        }
        g_settings.chain_on = 0;
        g_settings.font_size_setting = 0;
        derive_font_size_values(0);
        graph::init_graph_font(0);
    }
}

// Stores a snapshot under one type and then loads another, so that opening Run raises the question
// about foreign statistics. The tests differ only in the answer given.
class RunSnapshotQuestion : public RunModeWindow {
  protected:
    void SetUp() override {
        RunModeWindow::SetUp();
        for (int p : {16, 33}) std::strcpy(g_settings.global_settings[p], "ON ");
        // Statistics of another type, stored by an earlier session.
        std::strcpy(g_typedb.loaded.type_name[0], "OTHER       ");
        // The count stays in memory as well as in the file, so a 9 after the answer means that
        // nothing cleared it.
        run_state.run_stats.approved_count[0][0][0] = 9;
        ASSERT_TRUE(save_run_snapshot(g_typedb.loaded, g_app.home_path));
        stored = file(kFile);
        std::strcpy(g_typedb.loaded.type_name[0], "ALPHA       ");
    }
    // Queues two handlers in the order the windows appear: first the question, then the Run
    // window, which is closed at once. in_window does not fit here, as it would take the question
    // for the Run window.
    void answer(int id) {
        t::Driver drv;
        drv.next([id](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Warning");
            // Cancel is given with the Escape key, the other answers by clicking their button.
            if (id == ui::IDCANCEL)
                t::key(*m.dialog(), ui::VK_ESCAPE);
            else
                t::click(*m.dialog(), id);
        });
        drv.next([](t::Modal& m) { t::key(*m.frame(), 'E'); });
        start_run_window(caller, scripted_station(script));
    }
    static constexpr const char* kFile = "C:\\HOME\\V7S_RUN.BIN";
    std::string stored;
};

// Disable starts from empty counts but leaves the file byte for byte as it was, even after Run has
// closed, and does not turn setting 33 off.
TEST_F(RunSnapshotQuestion, DisableKeepsTheStoredStatistics) {
    answer(ids::run_ask_stat::kDisable);
    EXPECT_EQ(approved(0), 0);
    EXPECT_EQ(file(kFile), stored);
    EXPECT_EQ(std::string(g_settings.global_settings[33]), "ON ");
}

TEST_F(RunSnapshotQuestion, ResetSavesTheNewStatisticsOnClosing) {
    answer(ids::run_ask_stat::kReset);
    EXPECT_EQ(approved(0), 0);
    EXPECT_NE(file(kFile), stored);
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, g_app.home_path), 0);  // now the loaded type's
}

TEST_F(RunSnapshotQuestion, EscapeClearsNothing) {
    answer(ui::IDCANCEL);
    EXPECT_EQ(approved(0), 9);
}

}  // namespace
