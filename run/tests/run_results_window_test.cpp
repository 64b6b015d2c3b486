/*
 * Opens the modal results window over a caller frame and works it by keys and commands, checking
 * which chain step and type it reports, which step commands it offers and what it prints. Units go
 * through the unit-loop fixture first; run() then starts the window and hands its frame to the
 * test's callback while it is open. Window and report share g_typedb.loaded and
 * engine_state.run_record, so the tests read those globals to see what a key did.
 */
#include "run/gui/run_results_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPrinter>
#include <QWidget>

#include "app/app_state.h"
#include "engine/engine_state.h"
#include "engine/run_record.h"
#include "platform/sys/date_stamp.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "run/gui/run_statistics_window.h"
#include "run/results_report.h"
#include "run/run_state.h"
#include "run/tests/stat_window_checks.h"
#include "run/tests/unit_loop_fixture.h"
#include "typedb/curve_buffers.h"

namespace {

namespace t = ui::testing;

// Units tested through the ALPHA, BETA, GAMMA chain of the unit-loop station,
// then the window opened over a caller.
class RunResultsWindow : public UnitLoop {
  protected:
    void SetUp() override {
        UnitLoop::SetUp();
        caller.show();
        t::process_events();
    }
    // Puts shared globals back before the base fixture goes, so that step limits, font size or a
    // fixed clock from one test do not reach the next.
    void TearDown() override {
        for (auto& v : run_state.last_step) v = 0;
        for (auto& v : run_state.step_enabled) v = 0;
        g_settings.font_size_setting = 0;
        g_app.main_placement = {};
        sys::set_local_time_source(nullptr);
        UnitLoop::TearDown();
    }
    // Runs the window; `step` acts on it, and it is closed if still open.
    void run(const std::function<void(RunFrame5&)>& step) {
        t::Driver drv;
        // Queued before the window starts: the handler runs inside start_run_results_window, and
        // the checks after that call already need the window closed.
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run Statistics Results");
            EXPECT_FALSE(caller.is_visible());
            step(*static_cast<RunFrame5*>(m.frame()));
            if (m.is_open()) m.close();
        });
        start_run_results_window(caller);
        t::process_events();  // nothing queued may outlive the window
        EXPECT_TRUE(caller.is_visible());
        EXPECT_TRUE(caller.is_enabled());
    }
    static std::vector<bool> enabled(RunFrame5& f) {
        return enabled_commands(
            f, {ID_RESULTS_FIRST, ID_RESULTS_SECOND, ID_RESULTS_THIRD, ID_RESULTS_LAST});
    }
    // Keeps the blanks that pad the name and drops the terminator, so BETA comes back as four
    // letters and eight blanks; shown_type() gives the report's name without the padding.
    static std::string loaded_type() {
        return std::string(g_typedb.loaded.type_name[0], NAME_SIZE - 1);
    }
    static std::string shown_type() {
        return results_report_data(g_typedb.loaded, 0, engine_state.run_record.stat_step).type_name;
    }

    ui::Frame caller;
};

TEST_F(RunResultsWindow, WithoutChainTheStepCommandsAreOffAndStepZeroIsReported) {
    unit({kGood});
    unit({kChannelA});
    engine_state.run_record.stat_step = 2;  // not a step of its own without the chain
    run([&](RunFrame5& f) {
        EXPECT_EQ(enabled(f), (std::vector<bool>{false, false, false, false}));
        EXPECT_FALSE(f.command(ID_RESULTS_FIRST));
        RunView5& v = *f.results_view();
        EXPECT_TRUE(drew_something(v));
        EXPECT_GT(v.char_width(), 0);
        EXPECT_GT(v.line_height(), 0);
        // Two units went through and the channel A one failed, hence 2 tested and 1 rejected, read
        // at step 0 although stat_step was set to 2.
        const ResultsReportData d = results_report_data(g_typedb.loaded, 0, 0);
        EXPECT_EQ(d.type_name, "ALPHA");
        EXPECT_EQ(d.tested, 2);
        EXPECT_EQ(d.rejected, 1);
        if (const char* out = std::getenv("Z950_RESULTS_PNG")) {
            f.widget()->resize(900, 760);
            t::process_events();
            v.render().save(out);
            t::render(f).save(QString::fromStdString(std::string(out) + ".frame.png"));
        }
        t::key(f, 'E');
        EXPECT_TRUE(f.is_destroyed());
    });
}

TEST_F(RunResultsWindow, EitherExitCloses) {
    // An exit destroys the frame, so the second id needs a window of its own.
    for (int id : {ID_RESULTS_EXIT, ID_RESULTS_EXIT_BUTTON}) {
        SCOPED_TRACE(id);
        run([&](RunFrame5& f) {
            EXPECT_TRUE(f.command(id));
            EXPECT_TRUE(f.is_destroyed());
        });
    }
}

TEST_F(RunResultsWindow, ChainStepsShowTheTypeEachStepWasTestedAs) {
    g_settings.chain_on = 1;
    unit({kGood, kChannelA, kGood});
    ASSERT_EQ(engine_state.run_record.stat_step, 2);
    engine_state.run_record.stat_step = 1;  // the Run window shows the second step
    run([&](RunFrame5& f) {
        // Opened on the shown step, with its type.
        EXPECT_EQ(loaded_type(), "BETA        ");
        EXPECT_EQ(shown_type(), "BETA");
        EXPECT_EQ(enabled(f), (std::vector<bool>{true, true, false, false}));

        t::key(f, 'F');
        EXPECT_EQ(engine_state.run_record.stat_step, 0);
        EXPECT_EQ(loaded_type(), "ALPHA       ");
        EXPECT_EQ(shown_type(), "ALPHA");
        EXPECT_EQ(run_state.serial_step_flags[0], 0);

        // The step's polarity switch survives the reload; its curves come back.
        g_typedb.loaded.setup.PULS_ON[1][0] =
            static_cast<std::int16_t>(g_typedb.loaded.setup.PULS_ON[1][0] == 1 ? 0 : 1);
        // The switch now holds the opposite of what it held before, so a reload that put the old
        // value back would fail the comparison.
        const std::int16_t switch_before = g_typedb.loaded.setup.PULS_ON[1][0];
        // A marker in the backup curve of step index 1: finding 1234 in input_data after O shows
        // that this step's curve was copied back.
        g_typedb.loaded.curves.input_bak[1][0] = 1234;
        t::key(f, 'O');
        EXPECT_EQ(engine_state.run_record.stat_step, 1);
        EXPECT_EQ(loaded_type(), "BETA        ");
        EXPECT_EQ(g_typedb.loaded.setup.PULS_ON[1][0], switch_before);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 1234);

        // Third and Last are not steps this unit's window offers.
        t::key(f, 'H');
        t::key(f, 'L');
        EXPECT_EQ(engine_state.run_record.stat_step, 1);

        // A unit that went one step further offers Third, never Last.
        run_state.last_step[0] = 3;
        t::key(f, 'O');
        EXPECT_EQ(enabled(f), (std::vector<bool>{true, true, true, false}));
        t::key(f, 'H');
        EXPECT_EQ(engine_state.run_record.stat_step, 2);
        EXPECT_EQ(loaded_type(), "GAMMA       ");
        EXPECT_EQ(shown_type(), "GAMMA");

        // A paint draws what is in memory and reads no table.
        std::memcpy(g_typedb.loaded.type_name[0], "UNTOUCHED   ", NAME_SIZE);
        // Had the repaint loaded the step's type again, the name would be back to GAMMA.
        f.view()->invalidate();
        EXPECT_TRUE(drew_something(*f.results_view()));
        EXPECT_EQ(loaded_type(), "UNTOUCHED   ");
    });
}

// tm_year counts from 1900 and tm_mon from 0, so this is 24 December 2026; the clock fields stay
// zero, which gives the stamp its last six zeros.
std::tm fixed_time() {
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 24;
    return tm;
}

TEST_F(RunResultsWindow, PrintsOnePageWithTheDatedHeader) {
    // The header takes month, day and year from the first six digits and leaves the time digits
    // out.
    EXPECT_EQ(stat_print_header("122426000000", 'B'),
              "Z950 - Statistics Results B" + std::string(38, ' ') + "Date: 12/24/26");
    sys::set_local_time_source(fixed_time);
    unit({kGood});
    const std::string pdf = (dir / "results.pdf").string();
    int pages_offered = 0;
    // Stands in for the print dialog: returning true accepts, with the output sent to a file. The
    // hook refers to locals of this test, so the old one has to be back before they go out of
    // scope.
    ui::PrintDialogHook old =
        ui::set_print_dialog_hook([&](QPrinter& printer, ui::PrintInfo& info) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            pages_offered = info.max_page - info.min_page + 1;
            return true;
        });
    run([&](RunFrame5& f) {
        drew_something(*f.results_view());
        t::key(f, 'P', ui::kModControl);
        EXPECT_EQ(pages_offered, 1);
        EXPECT_NE(f.results_view()->page_rect(), (ui::Rect{0, 0, 11520, -15120}));
        EXPECT_STREQ(sys::g_date_stamp, "122426000000");
    });
    ui::set_print_dialog_hook(old);
    // The printer is shared as well, so a file name left on it would carry over to later printing.
    ui::shared_printer().setOutputFileName(QString());
    EXPECT_GT(sys::read_all(pdf).value_or("").size(), 0u);
}

}  // namespace
