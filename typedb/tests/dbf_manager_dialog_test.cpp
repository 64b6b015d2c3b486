/*
 * Drives the Dbase Manager dialog and checks what it leaves in g_typedb.manager. A test queues a
 * script with drv.next, and run_dbf_manager then opens the dialog, where the script clicks until
 * it closes it. The script must therefore be queued before the run, and the results are read after
 * the run returns.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "fixture.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "typedb/gui/dbf_manager_dialog.h"

namespace {

namespace t = ui::testing;

class DbfManagerDialog : public TypeDbState {
  protected:
    void TearDown() override {
        // dialog_variant belongs to g_app and the last test changes it, so it is put back here for
        // the tests that follow.
        g_app.dialog_variant = 0;
        TypeDbState::TearDown();
    }
};

TEST_F(DbfManagerDialog, OkTakesOverTheBoxesForTheRun) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Dbase Manager");
        EXPECT_FALSE(d.is_checked(ids::dbf_manager::kReindex));
        // A click toggles the box, which the second run below uses to uncheck it.
        t::click(d, ids::dbf_manager::kReindex);
        t::click(d, ids::dbf_manager::kDemoD);
        t::click(d, ids::dbf_manager::kDemoPolarity);
        t::click(d, ids::dbf_manager::kDemoR23);
        t::click(d, ids::dbf_manager::kSaveUpper);
        t::click(d, ids::dbf_manager::kOk);
    });
    run_dbf_manager(nullptr);
    EXPECT_EQ(g_typedb.manager.reindex_at_startup, 1);
    // The kinds are held by position: D at 3, Polarity at 9 and R23 at 11.
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[3], 1);
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[9], 1);
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[11], 1);
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[0] + g_typedb.manager.demo_data_kinds[4] +
                  g_typedb.manager.demo_data_kinds[10],
              0);
    EXPECT_EQ(g_typedb.manager.save_upper_as_data, 1);

    // Opened again: the kinds as confirmed, "Save Upper Limit as Data"
    // unchecked; unchecking "Reindex On" does not stop the reindexing.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_TRUE(d.is_checked(ids::dbf_manager::kReindex));
        EXPECT_TRUE(d.is_checked(ids::dbf_manager::kDemoD));
        EXPECT_TRUE(d.is_checked(ids::dbf_manager::kDemoPolarity));
        EXPECT_FALSE(d.is_checked(ids::dbf_manager::kDemoA));
        EXPECT_FALSE(d.is_checked(ids::dbf_manager::kSaveUpper));
        t::click(d, ids::dbf_manager::kReindex);
        t::click(d, ids::dbf_manager::kDemoD);
        t::click(d, ids::dbf_manager::kOk);
    });
    run_dbf_manager(nullptr);
    EXPECT_EQ(g_typedb.manager.reindex_at_startup, 1);
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[3], 0);
    // The box opened unchecked and was not clicked, so OK stored 0 over the 1 of the first run.
    EXPECT_EQ(g_typedb.manager.save_upper_as_data, 0);
}

TEST_F(DbfManagerDialog, CancelAndEscapeChangeNothing) {
    g_typedb.manager.demo_data_kinds[5] = 1;
    g_typedb.manager.save_upper_as_data = 1;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::click(*m.dialog(), ids::dbf_manager::kReindex);
        t::click(*m.dialog(), ids::dbf_manager::kDemoPhase);  // Phase off
        t::click(*m.dialog(), ids::dbf_manager::kCancel);
    });
    // Queued scripts are used in order, one for a dialog: this one serves the second run.
    drv.next([](t::Modal& m) {
        t::click(*m.dialog(), ids::dbf_manager::kDemoA);
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    run_dbf_manager(nullptr);
    run_dbf_manager(nullptr);
    EXPECT_EQ(g_typedb.manager.reindex_at_startup, 0);
    // Phase is still on: the click only changed the box, and Cancel dropped it.
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[5], 1);
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[0], 0);
    EXPECT_EQ(g_typedb.manager.save_upper_as_data, 1);
}

TEST_F(DbfManagerDialog, OneTemplatePerFontVariant) {
    for (int v : {0, 1, 2}) {
        // The variant has to be set before DbfMgr is built, since the dialog is checked without
        // being run.
        g_app.dialog_variant = v;
        DbfMgr d;
        ASSERT_TRUE(d.valid());
        EXPECT_EQ(d.resource_id(), ids::dbf_manager::kDialog[v]);
        for (int id : IDC_DBF_KINDS) EXPECT_TRUE(d.has_control(id)) << id;
    }
}

}  // namespace
