// The dialog itself, driven as an engineer uses it, and the loop around it.

#include <gtest/gtest.h>

#include "platform/ui/testing/driver.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/setup_dialog.h"

#include "fixture.h"

namespace {

namespace t = ui::testing;
using namespace setup_ids;

int g_saves = 0, g_references = 0, g_deletes = 0;

class SetupDialog : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_saves = g_references = g_deletes = 0;
        g_setup_editor_links.run_save_curve_dialog = [](ui::Window*) { ++g_saves; };
        g_setup_editor_links.enter_reference_mode = [](ui::Window*) { ++g_references; };
        g_setup_editor_links.run_delete_curve_dialog = [](ui::Window*) { ++g_deletes; };
        g_setup_access = 1;
        g_dialog_variant = 0;
    }
};

TEST_F(SetupDialog, TypedValuesAreTakenAndSavedWithSaveAndExit) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Setup Of Parameters");
        EXPECT_EQ(d.item_text(kStop), "20000");
        t::type(d, kStop, "12000x");
        EXPECT_EQ(d.item_text(kStop), "12000");
        t::type(d, kVolt, "7");
        // "Save && exit" takes the level still being typed.
        t::click(d, kSaveExit);
    });
    run_setup_editor(nullptr);
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(g_setup.END_FREQ[0], 12000);
    EXPECT_EQ(g_setup.OUT_LEVEL2[0], 602);
    EXPECT_EQ(g_setup_access, 1) << "the save dialog clears it";
}

TEST_F(SetupDialog, ReferenceShowsTheDialogAgainAndExitWritesNothingMore) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), kStop, "10000");
        t::click(*m.dialog(), kReference);
    });
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.dialog()->item_text(kStop), "10000");
        t::type(*m.dialog(), kStop, "8000");
        t::click(*m.dialog(), kExit);
    });
    run_setup_editor(nullptr);
    EXPECT_EQ(g_references, 1);
    EXPECT_EQ(g_saves, 0);
    EXPECT_EQ(g_setup.END_FREQ[0], 10000);
    EXPECT_EQ(g_setup_access, 0);
    EXPECT_EQ(g_calls.plans.back().end, 10000) << "Exit plans the sweep of the setup";
}

TEST_F(SetupDialog, WhatTheReferenceModeChangedIsNotSavedOver) {
    // The Reference mode's Out Compress switches channel C off.
    g_setup_editor_links.enter_reference_mode = [](ui::Window*) {
        ++g_references;
        g_setup.group_enabled[0][2] = 0;
    };
    t::Driver drv;
    drv.next([](t::Modal& m) { t::click(*m.dialog(), kReference); });
    drv.next([](t::Modal& m) {
        EXPECT_FALSE(m.dialog()->is_checked(kValid[2]));
        t::click(*m.dialog(), kSaveExit);
    });
    run_setup_editor(nullptr);
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(g_setup.group_enabled[0][2], 0);
}

TEST_F(SetupDialog, DeleteLeavesWithoutWritingBack) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), kStop, "9000");
        t::click(*m.dialog(), kDeleteExit);
    });
    run_setup_editor(nullptr);
    EXPECT_EQ(g_deletes, 1);
    EXPECT_EQ(g_setup.END_FREQ[0], 20000);
}

TEST_F(SetupDialog, RefusedInputShowsNotValid) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        t::select(*m.dialog(), kMux[3], 0);  // D shares A's input 1
        t::select(*m.dialog(), kMux[3], 3);
        t::click(*m.dialog(), kExit);
    });
    run_setup_editor(nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Not Valid");
    EXPECT_EQ(boxes.shown()[0].text, "Release input 1 on Ch A or Ch B");
    EXPECT_EQ(g_setup.channel_options.MUX[0][3], 13) << "Exit writes nothing back";
}

}  // namespace
