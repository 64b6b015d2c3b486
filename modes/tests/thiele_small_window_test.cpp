// The Thiele & Small window: what a fresh window enables, the free-air
// dialog's Re rules, the added-mass and box dialogs, the .tsd file through
// its dialogs, and the window beside the Reference window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstring>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/reference_window.h"
#include "modes/gui/thiele_small_window.h"
#include "modes/modes_state.h"
#include "modes/reference.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/testing/driver.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "run/tests/station_fixture.h"
#include "settings/settings_state.h"
#include "typedb/tests/fixture.h"

namespace {

namespace t = ui::testing;

// Gives the window tests a station in a temporary folder with C:\TS for the .tsd files. SetUp and
// TearDown both put the quiet run links in place, so a test that swaps in its own links does not
// hand them to the next one. The base class is set up first and torn down last.
class TsWindow : public TypeDbState {
  protected:
    sys::TempDir dir;
    void SetUp() override {
        TypeDbState::SetUp();
        dir.make_station();
        sys::make_dirs("C:\\TS");
        install_quiet_run_links();
    }
    void TearDown() override {
        install_quiet_run_links();
        TypeDbState::TearDown();
    }
    static bool enabled(TSmallFrame& f, int id) { return f.command_state(id).enabled; }
    // Save, added mass and box volume follow the flag passed in. Free air, read and exit are
    // expected enabled in either case, because they are the ways into and out of an empty window.
    static void expect_commands(TSmallFrame& f, bool on) {
        for (int id : {ID_TS_SAVE, ID_TS_MASS, ID_TS_VOLUME}) EXPECT_EQ(enabled(f, id), on) << id;
        for (int id : {ID_TS_FREE_AIR, ID_TS_READ, ID_TS_EXIT}) EXPECT_TRUE(enabled(f, id)) << id;
    }
};

TEST_F(TsWindow, FreshWindowKeepsTheRecordAndClearsTextsAndFlags) {
    // Set before the frame exists, because its constructor does the clearing. The checks below
    // show that Fs outlives it while the done flag and the model text do not.
    modes_state.ts_params.Fs = 47.5;
    modes_state.ts_mass_done = 1;
    std::strcpy(modes_state.ts_model, "OLD");
    TSmallFrame f;
    EXPECT_EQ(f.text(), " Z950 - Thiele & Smalll Parameters");
    expect_commands(f, false);
    EXPECT_EQ(modes_state.ts_params.Fs, 47.5);
    EXPECT_EQ(modes_state.ts_mass_done, 0);
    EXPECT_STREQ(modes_state.ts_model, "");
    EXPECT_FALSE(t::render(*f.report_view()).isNull());
}

TEST_F(TsWindow, FreeAirTakesAnReInItsRangeOnly) {
    TSmallFrame f;
    t::Driver drv;
    // The handler is queued before the command, which opens the dialog modally: the steps in it
    // run while the command is still in progress, and the checks after the command see the closed
    // dialog's results.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Thiele & Small Input");
        EXPECT_EQ(d.item_text(ids::ts_free_air::kRe), "0.00");
        EXPECT_FALSE(d.is_item_enabled(ids::ts_free_air::kOk));
        // A typed Re may be at most 100, so 150 is out of range. The check comes when the focus
        // leaves the field, hence the move to the model field before the text is read; the refused
        // entry becomes one blank.
        t::type(d, ids::ts_free_air::kRe, "150");
        t::focus(d, ids::ts_free_air::kModel);
        EXPECT_EQ(d.item_text(ids::ts_free_air::kRe), " ");
        EXPECT_FALSE(d.is_item_enabled(ids::ts_free_air::kOk));
        // Letters are refused as they are typed.
        t::type(d, ids::ts_free_air::kRe, "6x.5");
        EXPECT_EQ(d.item_text(ids::ts_free_air::kRe), "6.5");
        t::type(d, ids::ts_free_air::kModel, "W-8");
        // Sets the text directly instead of through keys, so the control character has to be
        // dropped by the check on the text itself, not by the filter on typing.
        d.set_item_text(ids::ts_free_air::kModel, "W-8\x7f");
        EXPECT_EQ(d.item_text(ids::ts_free_air::kModel), "W-8");
        t::focus(d, ids::ts_free_air::kDescription);
        EXPECT_TRUE(d.is_item_enabled(ids::ts_free_air::kOk));
        t::click(d, ids::ts_free_air::kOk);
    });
    ASSERT_TRUE(f.command(ID_TS_FREE_AIR));
    // 6.5 has an exact binary form, so the comparison needs no tolerance. The value must reach
    // both the shared record and the window's own last_re.
    EXPECT_EQ(modes_state.ts_params.Re, 6.5);
    EXPECT_EQ(f.last_re, 6.5);
    EXPECT_EQ(modes_state.ts_free_air_done, 1);
    EXPECT_STREQ(modes_state.ts_model, "W-8");
    expect_commands(f, true);
}

TEST_F(TsWindow, CancelledFreeAirEnablesNothing) {
    TSmallFrame f;
    t::Driver drv;
    // The command returns true even for a cancelled dialog, so its result says nothing about the
    // outcome; the done flag and the enabled commands do.
    drv.next([](t::Modal& m) { t::click(*m.dialog(), ids::ts_free_air::kCancel); });
    ASSERT_TRUE(f.command(ID_TS_FREE_AIR));
    expect_commands(f, false);
    EXPECT_EQ(modes_state.ts_free_air_done, 0);
}

TEST_F(TsWindow, MassDialogNeedsDiameterAndMassAndWritesTheRecord) {
    TSmallFrame f;
    // Enables the command directly, which spares this test a run through the free-air dialog
    // first.
    f.mass_enabled = 1;
    modes_state.ts_params.Fs = 50;
    modes_state.ts_params.Mms_mass = 20.92951;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        // The 20.92951 set above is shown with four decimals, as 20.9295.
        EXPECT_EQ(d.item_text(ids::ts_mass::kMms), "20.9295");
        EXPECT_EQ(d.item_text(ids::ts_mass::kDiameter), "");
        EXPECT_FALSE(d.is_item_enabled(ids::ts_mass::kOk));
        t::type(d, ids::ts_mass::kDiameter, "200");
        t::focus(d, ids::ts_mass::kMass);
        EXPECT_FALSE(d.is_item_enabled(ids::ts_mass::kOk));
        // One past the limit of 1000: the entry is blanked when the focus moves on, just as an Re
        // out of range is.
        t::type(d, ids::ts_mass::kMass, "1001");
        t::focus(d, ids::ts_mass::kDiameter);
        EXPECT_EQ(d.item_text(ids::ts_mass::kMass), " ");
        t::type(d, ids::ts_mass::kMass, "10");
        t::focus(d, ids::ts_mass::kDiameter);
        EXPECT_TRUE(d.is_item_enabled(ids::ts_mass::kOk));
        t::click(d, ids::ts_mass::kOk);
    });
    ASSERT_TRUE(f.command(ID_TS_MASS));
    EXPECT_EQ(modes_state.ts_mass_done, 1);
    EXPECT_EQ(modes_state.ts_params.diameter, 200);
    EXPECT_EQ(modes_state.ts_params.delta_mass, 10);
    // 200 mm gives 3.141592 * 0.2 * 0.2 / 4 = 0.03141592. The tolerance is tight enough to notice
    // a full-precision pi, which would be off by about 6.5e-9.
    EXPECT_NEAR(modes_state.ts_params.Sd, 0.03141592, 1e-9);
}

TEST_F(TsWindow, AcceleratorMOpensTheBoxVolumeDialog) {
    TSmallFrame f;
    // Both commands are enabled, so that if M led to the added-mass dialog it would open and fail
    // the control check, instead of nothing happening.
    f.volume_enabled = f.mass_enabled = 1;
    f.show();
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_TRUE(m.dialog()->has_control(ids::ts_volume::kBoxVolume));
        EXPECT_FALSE(m.dialog()->is_item_enabled(ids::ts_volume::kOk));
        t::click(*m.dialog(), ids::ts_volume::kCancel);
    });
    t::key(f, 'M');
    // Nothing pending means the queued handler ran, so the key did open a dialog. Without this
    // check a dead accelerator would pass unnoticed.
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(modes_state.ts_box_done, 0);
}

TEST_F(TsWindow, SaveThenReadInAFreshWindowComputesWithTheRecordsRe) {
    {
        // The inner scope destroys this window before the second one is made, so the reading
        // window starts without the texts and flags of the saving one.
        TSmallFrame f;
        modes_state.ts_params.Re = 6.2;
        modes_state.ts_params.Fs = 55;
        modes_state.ts_mass_done = 1;
        std::strcpy(modes_state.ts_model, "SAVED");
        f.save_enabled = 1;
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Save Thiele Small Data to File");
            m.choose("C:\\TS\\unit.tsd");
        });
        ASSERT_TRUE(f.command(ID_TS_SAVE));
        // 52 doubles, two texts of 61 bytes and three 4-byte flags: 416 + 122 + 12 = 550.
        EXPECT_EQ(sys::file_size("C:\\TS\\unit.tsd").value_or(0), 550u);
    }
    // A new window keeps the numeric record, so without this the old Re of 6.2 would still be
    // there and the read would prove nothing.
    modes_state.ts_params = ThieleSmallParams{};
    TSmallFrame f;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Read Thiele Small Data from File");
        m.choose("C:\\TS\\unit.tsd");
    });
    ASSERT_TRUE(f.command(ID_TS_READ));
    EXPECT_STREQ(modes_state.ts_model, "SAVED");
    expect_commands(f, true);

    // The Re the other method used shows read-only and is the one computed with.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(d.item_text(ids::ts_free_air::kRe), "6.20");
        EXPECT_FALSE(d.is_item_enabled(ids::ts_free_air::kRe));
        EXPECT_TRUE(d.is_item_enabled(ids::ts_free_air::kOk));
        t::click(d, ids::ts_free_air::kOk);
    });
    ASSERT_TRUE(f.command(ID_TS_FREE_AIR));
    EXPECT_EQ(modes_state.ts_params.Re, 6.2);
}

// Enter in the save dialog takes the name it proposes: the type's name
// without the blanks that fill it to 12 characters, in the limit-curve
// folder.
TEST_F(TsWindow, SaveTakesTheNameOfTheTypeAsTheUserKnowsIt) {
    // Twelve characters, blanks included, as type names are stored. The file expected below is
    // SPK1.tsd, with the four letters alone.
    std::strcpy(g_typedb.loaded.type_name[0], "SPK1        ");
    std::strcpy(g_settings.curve_file_path, "C:\\TS\\");
    TSmallFrame f;
    modes_state.ts_mass_done = 1;
    f.save_enabled = 1;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Save Thiele Small Data to File");
        // The key goes to the application's focus widget, so the dialog has to be active first for
        // Enter to arrive there.
        t::make_active(m.widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(f.command(ID_TS_SAVE));
    EXPECT_EQ(sys::file_size("C:\\TS\\SPK1.tsd").value_or(0), 550u);
}

TEST_F(TsWindow, ReadingADamagedFileSaysSoAndChangesNothing) {
    // 100 bytes is short of the 550 a record takes, so the file is refused for its size before its
    // values matter.
    ASSERT_TRUE(sys::write_all("C:\\TS\\bad.tsd", std::string(100, '\1')));
    modes_state.ts_params.Fs = 33;
    TSmallFrame f;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([](t::Modal& m) { m.choose("C:\\TS\\bad.tsd"); });
    ASSERT_TRUE(f.command(ID_TS_READ));
    // A failed read still returns true from the command; the single message box is how the user
    // learns of it.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "-tsd 2, ERROR C:\\TS\\bad.tsd is not a Thiele Small data file !!!");
    EXPECT_EQ(modes_state.ts_params.Fs, 33);
    expect_commands(f, false);
}

// Beside the Reference window on the simulated station.
class TsBesideReference : public SimStation {
  protected:
    void SetUp() override {
        open(speaker_station());
        set_speaker_type(200);
    }
    void TearDown() override {
        // The window placement is global and would otherwise carry over into later tests.
        g_app.main_placement = {};
        SimStation::TearDown();
    }
};

TEST_F(TsBesideReference, ButtonOpensOneWindowAndBringsItForward) {
    ui::Frame caller;
    caller.show();
    t::Driver drv;
    // Everything here runs inside the Reference window's modal loop, which enter_reference_mode
    // starts at the end of the test and m.close() ends.
    drv.next([&](t::Modal& m) {
        auto& f = *static_cast<TstFrame1*>(m.frame());
        // Without a resonance there is nothing to compute.
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        modes_state.reference_mode.tsmall_on = 1;
        ASSERT_TRUE(f.command(ID_REF_TSMALL));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Action needed");
        EXPECT_EQ(f.thiele_small_window(), nullptr);

        // The measurement supplies the resonance point that the refused press lacked. From here on
        // the same command opens the window.
        ASSERT_TRUE(f.command(ID_REF_MEASURE));
        ASSERT_NE(run_state.res_point, 0);
        ASSERT_TRUE(f.command(ID_REF_TSMALL));
        TSmallFrame* ts = f.thiele_small_window();
        ASSERT_NE(ts, nullptr);
        EXPECT_TRUE(ts->is_visible());
        EXPECT_TRUE(f.is_visible());
        // Hiding is not closing: the next press must show the same window again, which the pointer
        // comparison proves.
        ts->hide();
        ASSERT_TRUE(f.command(ID_REF_TSMALL));
        EXPECT_EQ(f.thiele_small_window(), ts);
        EXPECT_TRUE(ts->is_visible());

        // Closed, it opens again; the Reference window closes it with itself.
        t::key(*ts, 'X');
        EXPECT_EQ(f.thiele_small_window(), nullptr);
        ASSERT_TRUE(f.command(ID_REF_TSMALL));
        ASSERT_NE(f.thiele_small_window(), nullptr);
        // The Thiele & Small window is still open at this point, so this close also covers the
        // Reference window taking it down.
        m.close();
    });
    enter_reference_mode(&caller);
}

}  // namespace
