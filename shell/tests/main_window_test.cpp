#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "hwcal/gui/hw_soft_cal_dialog.h"
#include "platform/audio/sim/settings.h"
#include "platform/audio/sim/station.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"
#include "resources/type_list_ids.h"
#include "resources/utility_ids.h"
#include "resources/utility_windows_ids.h"
#include "settings/access_codes.h"
#include "settings/gui/code_dialogs.h"
#include "settings/gui/graph_style_dialog.h"
#include "settings/gui/hw_config_dialog.h"
#include "settings/settings_state.h"
#include "shell/gui/main_window.h"
#include "shell/links.h"
#include "station_copy.h"
#include "typedb/curve_buffers.h"
#include "typedb/dbf_manager.h"
#include "typedb/typedb_state.h"
#include "utility/gui/stat_windows.h"
#include "utility/gui/utility_select.h"
#include "utility/testing/stat_file_builder.h"

namespace {

namespace t = ui::testing;

// Any code at the prompt (the shipped lists are disabled).
void any_code(t::Driver& drv) {
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Divuva Devaruv");
        t::click(*m.dialog(), ui::IDOK);
    });
}
void close_with(t::Driver& drv, std::string caption, int button) {
    drv.next([caption, button](t::Modal& m) {
        EXPECT_EQ(m.caption(), caption);
        m.click(button);
    });
}

// Walks a dialog by Tab for what a keyboard user would find wrong where the
// focus stops, then presses `button`.
void walk_then_close(t::Driver& drv, std::string caption, int button) {
    drv.next([caption, button](t::Modal& m) {
        EXPECT_EQ(m.caption(), caption);
        if (ui::Dialog* d = m.dialog()) {
            EXPECT_TRUE(t::wait_shown(d->widget())) << caption;
            for (const std::string& f : t::focus_walk_faults(*d))
                ADD_FAILURE() << caption << ": " << f;
        }
        m.click(button);
    });
}

// Opens every dialog of the menu in turn, the code prompts included: each
// is handed to `answer` with its caption and the button that closes it.
// The Utility mode's tables are offered for creation in a fresh station.
void open_menu_dialogs(CTavroApp& app, bool fresh_station,
                       const std::function<void(std::string, int)>& answer) {
    CMainFrame& f = *app.frame();
    auto code = [&] { answer("Divuva Devaruv", ui::IDOK); };
    code();
    answer("Global Menu ", ui::IDCANCEL);
    f.command(ID_GLOBAL);
    EXPECT_EQ(g_settings.setup_access, 0);  // the next protected command asks again

    answer("Graph Display", ui::IDCANCEL);
    app.command(ID_GRAPH_RESOLUTION);

    answer("Create Pass Word Code", ids::psw_create::kCancel);
    f.command(ID_PASSWORD_MANAGER);

    code();
    answer("Hw Config Menu ", ui::IDCANCEL);
    f.command(ID_HW_CONFIG);
    EXPECT_FALSE(f.is_destroyed());  // no change of the sample rate

    answer("Z950 Version 1.0  sn ", ui::IDOK);
    app.command(ID_VERSION);

    code();
    answer("Hw Soft Calibration & Test Menu ", ids::hw_calibration::kCancel);
    f.command(ID_HW_CALIBRATION);
    EXPECT_EQ(g_settings.setup_access, 0);

    code();
    answer("SPL Sensitivity Menu ", ui::IDCANCEL);
    f.command(ID_SPL);

    code();
    if (fresh_station) {
        answer("CREATE V7STAT DATABASE FILE", ui::IDYES);
        answer("CREATE DATABASE FILE", ui::IDYES);
    }
    answer("Utility Select", ids::utility_select::kExit);
    f.command(ID_UTILITY);
    EXPECT_EQ(g_settings.setup_access, 0);

    // Ctrl+D in the view: the Dbase Manager.
    answer("Dbase Manager", ids::dbf_manager::kCancel);
    t::key(*f.view(), 'D', ui::kModControl);
}

class MainWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        set_box_backend(nullptr);
        reset_all_state();
    }
    StationCopy station;
};

TEST_F(MainWindow, ProgramShowsThePictureAndEndsThroughMenuExit) {
    station.put("Z950-HW.CFG", "p00 = 0\n" + station.get("Z950-HW.CFG"));
    CTavroApp app;
    t::Driver drv;
    std::string title;
    bool maximised = false;
    QImage view;
    QTimer::singleShot(0, [&] {
        title = app.frame()->text();
        maximised = app.frame()->placement().show_cmd == ui::kShowMaximized;
        view = t::render(*app.frame()->view());
        station.put("TEMP.$$$", "work file");  // after the start-up, which removes it too
        any_code(drv);
        app.frame()->command(ID_EXIT);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(missing_links(), std::vector<std::string>{});
    EXPECT_EQ(title, " Z950  sn 210001");
    EXPECT_TRUE(maximised);
    ASSERT_FALSE(view.isNull());
    QImage white(view.size(), view.format());
    white.fill(Qt::white);
    EXPECT_NE(view, white);  // the instrument picture fills it
    // Shut-down: both files written, the work file gone.
    EXPECT_EQ(station.get("Z950-HW.CFG").rfind("p00 = 0\r\np01 = 0\r\n", 0), 0u);
    EXPECT_FALSE(station.exists("TEMP.$$$"));
}

TEST_F(MainWindow, EveryDialogOfTheMenuOpensAndCloses) {
    CTavroApp app;
    t::Driver drv;
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        open_menu_dialogs(app, true, [&](std::string caption, int button) {
            close_with(drv, std::move(caption), button);
        });
        t::key(*f.view(), 'D');  // D alone does nothing

        // ASIO Setup opens the driver's panel, then ends the program after
        // the restart note.
        any_code(drv);
        auto* close_panel = new QTimer(f.widget());
        QObject::connect(close_panel, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget();
                w && w->windowTitle() == "Simulated Z950 station")
                w->close();
        });
        close_panel->start(20);
        close_with(drv, "Restart Program", ui::IDOK);
        f.command(ID_ASIO_SETUP);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(drv.pending(), 0u);
}

// Every dialog of the menu as the program fills it, at 8, 10 and 12 pt
// (font sizes 0, 2 and 4): Tab stops only where a control can act, and the
// focus shows plainly wherever it stops.
TEST_F(MainWindow, EveryDialogOfTheMenuShowsWhereTheFocusIsAtEachFontSize) {
    for (int setting : {0, 2, 4}) {
        SCOPED_TRACE("font size " + std::to_string(setting));
        std::string sw = station.get("Z950-SW.CFG");
        const auto at = sw.find("p77 = ");
        ASSERT_NE(at, std::string::npos);
        sw.replace(at, sw.find_first_of("\r\n", at) - at, "p77 = " + std::to_string(setting));
        station.put("Z950-SW.CFG", sw);
        CTavroApp app;
        t::Driver drv;
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(g_app.dialog_variant, setting / 2);
            open_menu_dialogs(app, setting == 0, [&](std::string caption, int button) {
                walk_then_close(drv, std::move(caption), button);
            });
            any_code(drv);
            app.frame()->command(ID_EXIT);
        });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(drv.pending(), 0u);
        reset_all_state();
    }
}

// Utility Select opens at one place on the main window, whatever ran from
// it in between: a Convert stopped at its file, an export stopped at its
// type list, the stepping and statistics windows, which hide the main window
// while they show.
TEST_F(MainWindow, UtilitySelectOpensAtOnePlace) {
    using namespace stat_testing;
    FileBuilder stat;
    for (const char* day : {"01", "02", "03"})
        stat.add(production_record("WOOFER", std::string("03") + day + "24100000", 10, 900));
    station.put("drives/c/V7/DATA/v7m_stat.dat", stat.str());
    CTavroApp app;
    t::Driver drv;
    std::vector<QRect> seen, main;
    auto select = [&](int button) {
        drv.next([&, button](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Utility Select");
            seen.push_back(m.widget()->geometry());
            QWidget* w = app.frame()->widget();
            main.push_back(w->isVisible() ? w->geometry() : QRect());
            m.click(button);
        });
    };
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        any_code(drv);
        close_with(drv, "CREATE V7STAT DATABASE FILE", ui::IDYES);
        close_with(drv, "CREATE DATABASE FILE", ui::IDYES);
        select(ids::utility_select::kConvertStat);
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Open Statistical Data File");
            m.cancel();
        });
        select(ids::utility_select::kExportReference);
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Type list - Export");
            t::key(*m.dialog(), ui::VK_ESCAPE);
        });
        select(ids::utility_select::kProcessStat);
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Open Statistical Data File");
            m.choose("C:\\V7\\DATA\\v7m_stat.dat");
        });
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "List Data File");
            ASSERT_NE(m.dialog(), nullptr);
            t::click_item(*m.dialog(), ids::util_list::kList, 0);
            t::click(*m.dialog(), ids::util_list::kOk);
        });
        close_with(drv, "Statistical Data - Select Menu", ids::how_to_process::kProcess);
        close_with(drv, "Utility - Record Select", ids::ask_stat::kOk);
        close_with(drv, "Select Processing Ch", ids::ask_channel::kAll);
        close_with(drv, "Statistical Data - Collect", ids::auto_step::kManual);
        close_with(drv, "Utility - Select Limit & Background", ids::limit_gfx::kContinue);
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Utility functions");
            ASSERT_NE(m.frame(), nullptr);
            for (int id : {ID_UTIL_SKIP, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE, ID_UTIL_INCLUDE})
                m.frame()->command(id);
            EXPECT_TRUE(m.frame()->command(ID_UTIL_CONTINUE));
        });
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Utility - Process Statistical Data");
            ASSERT_NE(m.frame(), nullptr);
            m.frame()->command(ID_UTIL2_EXIT);
        });
        select(ids::utility_select::kExit);
        f.command(ID_UTILITY);
        any_code(drv);
        f.command(ID_EXIT);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(drv.pending(), 0u);
    ASSERT_EQ(seen.size(), 4u);
    // Centred on the screen that the maximised main window fills, whatever
    // size the window has at the moment it shows again.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(seen[i].center(), screen.center());
        EXPECT_TRUE(main[i].contains(seen[i]));
    }
}

TEST_F(MainWindow, HardwareCalibAsksItsCodeBeforeTheDialogTouchesAnything) {
    CTavroApp app;
    t::Driver drv;
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        g_typedb.loaded.setup.group_enabled[0][2] = 0;
        // Making the dialog allocates the curve buffers and turns channel C
        // on; a refused code leaves both as they were.
        auto untouched = [] {
            EXPECT_EQ(g_typedb.loaded.curves.input_data, nullptr);
            EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][2], 0);
        };
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Divuva Devaruv");
            untouched();
            t::click(*m.dialog(), ui::IDCANCEL);
        });
        f.command(ID_HW_CALIBRATION);
        untouched();
        any_code(drv);
        f.command(ID_EXIT);
    });
    EXPECT_EQ(app.run(), 0);
}

TEST_F(MainWindow, RunEntersTheRunModeWindowThroughTheTypeChoice) {
    CTavroApp app;
    t::Driver drv;
    bool back = false;
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        // The shipped station has no result table and no adaptive-limit table
        // yet: made on the way in.
        close_with(drv, "CREATE V7STAT DATABASE FILE", ui::IDYES);
        close_with(drv, "CREATE DATABASE FILE", ui::IDYES);
        // Cancel at the type choice: back at once.
        close_with(drv, "Available Setup's", ui::IDCANCEL);
        f.command(ID_RUN);
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Available Setup's");
            EXPECT_EQ(m.dialog()->item_text(ids::type_list::kName), "SPEAKER-DEMO");
            t::click(*m.dialog(), ui::IDOK);
        });
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Run Mode");
            EXPECT_TRUE(m.frame()->command_state(33042).enabled);  // Run 1
            t::key(*m.frame(), 'E');
        });
        f.command(ID_RUN);
        back = f.is_visible() && f.is_enabled();
        any_code(drv);
        f.command(ID_EXIT);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(back);
    EXPECT_EQ(drv.pending(), 0u);
}

// The simulated instrument changed as its panel changes it.
void configure_instrument(const std::function<void(audio::sim::Settings&)>& change) {
    audio::sim::Settings s = audio::sim::station().settings();
    change(s);
    audio::sim::station().configure(s);
}

// An instrument that stopped answering is caught before anything of Run: the
// timeout box, then the end with exit code 1; no curve buffer, no table.
TEST_F(MainWindow, RunWithASilentInstrumentShowsTheTimeoutAndEnds) {
    BoxScript exit_watch;
    CTavroApp app;
    t::Driver drv;
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        configure_instrument(
            [](audio::sim::Settings& s) { s.fault = audio::sim::Fault::no_status; });
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Error Message");
            EXPECT_EQ(m.text(), "Z950 I/O Timeout");
            m.click(ui::IDOK);
        });
        f.command(ID_RUN);
        EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
        EXPECT_EQ(g_typedb.loaded.curves.input_data, nullptr);
        configure_instrument([](audio::sim::Settings& s) { s.fault = audio::sim::Fault::none; });
        any_code(drv);
        f.command(ID_EXIT);
    });
    app.run();
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_FALSE(station.exists("drives/c/V7/DATA/V7STAT.DBF"));
}

// Run takes the external amplifier from the status word's bit 0x80 unless
// the hardware configuration (p45) forces it.
TEST_F(MainWindow, RunTakesTheAmplifierFromTheStatusOrTheForcedSetting) {
    const struct {
        bool amplifier;  // the simulated instrument's bit
        int mode;        // p45: 0 automatic, 1 present, 2 absent
        short expected;
    } cases[] = {{true, 0, 1}, {false, 0, 0}, {false, 1, 1}, {true, 2, 0}};
    CTavroApp app;
    t::Driver drv;
    std::vector<short> taken;
    QTimer::singleShot(0, [&] {
        CMainFrame& f = *app.frame();
        bool first = true;
        for (const auto& c : cases) {
            configure_instrument([&c](audio::sim::Settings& s) { s.ext_amplifier = c.amplifier; });
            g_settings.ext_amp_mode = c.mode;
            g_settings.ext_amplifier = -1;
            if (first) {
                close_with(drv, "CREATE V7STAT DATABASE FILE", ui::IDYES);
                close_with(drv, "CREATE DATABASE FILE", ui::IDYES);
            }
            drv.next([&taken](t::Modal& m) {
                taken.push_back(g_settings.ext_amplifier);
                EXPECT_EQ(m.caption(), "Available Setup's");
                t::click(*m.dialog(), ui::IDCANCEL);
            });
            f.command(ID_RUN);
            first = false;
        }
        configure_instrument([](audio::sim::Settings& s) { s.ext_amplifier = false; });
        g_settings.ext_amp_mode = 0;
        any_code(drv);
        f.command(ID_EXIT);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(drv.pending(), 0u);
    std::vector<short> expected;
    for (const auto& c : cases) expected.push_back(c.expected);
    EXPECT_EQ(taken, expected);
    g_settings.ext_amplifier = 0;
}

TEST_F(MainWindow, ChangedSampleRateEndsTheProgramForARestart) {
    CTavroApp app;
    t::Driver drv;
    QTimer::singleShot(0, [&] {
        any_code(drv);
        drv.next([](t::Modal& m) {
            t::click(*m.dialog(), ids::hw_config::kRate48K);
            t::click(*m.dialog(), ids::hw_config::kOk);
        });
        close_with(drv, "Restart Program", ui::IDOK);
        app.frame()->command(ID_HW_CONFIG);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_NE(station.get("Z950-HW.CFG").find("p15 = 1\r\n"), std::string::npos);
}

TEST_F(MainWindow, ClosingAsksTheSetupCodeUnlessNoCodeCouldOpenIt) {
    std::strncpy(g_app.home_path, station.home.c_str(), sizeof g_app.home_path - 1);
    ASSERT_EQ(read_manager_code(station.home), 0);
    CodeLists lists;
    lists[kSetupList] = {"opensesame"};
    ASSERT_EQ(write_access_code_lists(station.home, lists), CodeListsWrite::Done);
    install_code_entry();

    CMainFrame frame;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), ids::key_id::kCode, "wrong");
        t::click(*m.dialog(), ui::IDOK);
    });
    frame.close();
    EXPECT_FALSE(frame.is_destroyed());
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), ids::key_id::kCode, "opensesame");
        t::click(*m.dialog(), ui::IDOK);
    });
    frame.close();
    EXPECT_TRUE(frame.is_destroyed());
    EXPECT_EQ(g_settings.setup_access, 0);

    // The Setup list on, without a code: closing asks nothing.
    lists[kSetupList].clear();
    ASSERT_EQ(write_access_code_lists(station.home, lists), CodeListsWrite::Done);
    CMainFrame second;
    second.close();
    EXPECT_TRUE(second.is_destroyed());
}

}  // namespace
