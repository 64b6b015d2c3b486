// The save and delete dialogs and the Include and Reset choosers as windows:
// access, enabling and what a button or Escape leaves behind.

#include <gtest/gtest.h>

#include "platform/ui/testing/driver.h"
#include "settings/settings_state.h"
#include "setupeditor/choosers.h"
#include "setupeditor/gui/group_dialog.h"
#include "setupeditor/gui/store_dialogs.h"
#include "setupeditor/gui/tolerance_dialogs.h"
#include "setupeditor/gui/value_prompt_dialogs.h"
#include "setupeditor/store_type.h"
#include "setupeditor/tolerance_names.h"
#include "typedb/typedb_state.h"

#include "fixture.h"

namespace {

namespace t = ui::testing;
using namespace ids::save_file;
using namespace ids::delete_parameters;

// Opens the editor's windows modally and operates them through a test driver. A handler is queued
// with next before the window is run, because the run call returns only once the handler has
// closed the window; the results are then read from the dialog object or from the globals. Where a
// test checks that pending is 0, it proves that the window really opened and its handler ran. The
// enabling rules of the choosers are tested without a window, on a ControlModel.
class StoreDialogs : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_app.dialog_variant = 0;
        // Granted here so that the tests can see the save and delete dialogs take it back to 0
        // when they close.
        g_settings.setup_access = 1;
        // The switches of the extra tests start off; the chooser case that needs them turns them
        // on itself.
        for (auto* on :
             {&g_typedb.loaded.setup.P_ON, &g_typedb.loaded.setup.T_ON, &g_typedb.loaded.setup.N_ON,
              &g_typedb.loaded.setup.B_ON, &g_typedb.loaded.setup.R23_ON})
            (*on)[0][0] = 0;
    }
};

// The stored master curve is what disables its save button, while saving as reference stays
// possible. The smoothing of group 1 goes from the loaded type into g_curves although the user
// only quits.
TEST_F(StoreDialogs, QuitWritesNothingYetTakesTheSmoothingAndEndsTheAccess) {
    g_typedb.loaded.setup.smooth_d[0][0][1] = 4;
    g_typedb.loaded.has_master_curve[0][0] = 1;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Save File");
        EXPECT_FALSE(m.dialog()->is_item_enabled(kSaveMaster));
        EXPECT_TRUE(m.dialog()->is_item_enabled(kSaveReference));
        t::click(*m.dialog(), kQuitSave);
    });
    run_save_curve_dialog(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_curves.group_smoothing[1], 4);
    EXPECT_EQ(g_settings.setup_access, 0);
}

// Only the output compensation flag is set, so its button is enabled beside the one for the whole
// type. The window is left by its close box and not by a button, and that path must end the access
// too.
TEST_F(StoreDialogs, DeleteDialogOffersOnlyStoredCurves) {
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Delete Parameters");
        ui::Dialog& d = *m.dialog();
        EXPECT_TRUE(d.is_item_enabled(kDeleteType));
        EXPECT_TRUE(d.is_item_enabled(kDeleteOutCompress));
        EXPECT_FALSE(d.is_item_enabled(kDeleteCompensation));
        EXPECT_FALSE(d.is_item_enabled(kDeleteMaster));
        m.close();
    });
    run_delete_curve_dialog(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_settings.setup_access, 0);
}

// The family buttons a type offers, for both choosers.
TEST_F(StoreDialogs, ChoosersEnableTheFamiliesTheTypeUses) {
    // The enabled list is complete: a button whose code is missing from it must be disabled. The
    // setup member is a plain function pointer, so its lambdas capture nothing and change the
    // globals directly.
    struct Case {
        const char* name;
        void (*setup)();
        std::vector<ChooserCode> enabled;
    };
    const Case cases[] = {
        {"channel A only",
         [] {
             for (int g = 1; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 0;
         },
         {CHOOSE_A, CHOOSE_ALL, CHOOSE_CANCEL}},
        {"bands need channel A and the band switch",
         [] {
             for (int g = 1; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 0;
             g_typedb.loaded.extra_limits_on[0][0] = 1;
         },
         {CHOOSE_A, CHOOSE_SECOND, CHOOSE_THIRD, CHOOSE_ALL, CHOOSE_CANCEL}},
        {"channel C without a C2 curve",
         [] {
             // Only group 2, channel C, stays on. With c2_available at 0, the C2 button must stay
             // off even though its channel is measured.
             for (int g : {0, 1, 3}) g_typedb.loaded.setup.group_enabled[0][g] = 0;
         },
         {CHOOSE_C, CHOOSE_ALL, CHOOSE_CANCEL}},
        {"the extra tests",
         [] {
             // With all four channels off, C2 is still offered, because it follows c2_available
             // and not the switch of channel C.
             for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 0;
             g_typedb.loaded.c2_available[0] = 1;
             g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
                 g_typedb.loaded.setup.N_ON[0][0] = 1;
             g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
         },
         {CHOOSE_C2, CHOOSE_PHASE, CHOOSE_THD, CHOOSE_NOISE, CHOOSE_BL, CHOOSE_R23, CHOOSE_ALL,
          CHOOSE_CANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the typical type. The band switch and the C2 flag are
        // cleared here as well, so that one case cannot enable buttons in the next.
        typical_type();
        g_typedb.loaded.extra_limits_on[0][0] = 0;
        g_typedb.loaded.c2_available[0] = 0;
        c.setup();
        for (auto buttons : {include_chooser_buttons(), reset_chooser_buttons()}) {
            ControlModel m;
            // A fresh model for each chooser, so enabling done for one is not read for the other.
            // The returned code is the choice before any button is pressed, which is why a window
            // merely closed counts as cancelled.
            EXPECT_EQ(init_chooser(g_typedb.loaded, m, buttons), CHOOSE_CANCEL);
            for (const ChooserButton& b : buttons) {
                const bool want =
                    std::find(c.enabled.begin(), c.enabled.end(), b.code) != c.enabled.end();
                EXPECT_EQ(m.enabled(b.id), want) << b.id;
            }
        }
    }
}

// A family button and All both end the dialog with their own code in choice. Each dialog and its
// driver live in a block of their own, so a handler meant for one window cannot meet the next.
TEST_F(StoreDialogs, ChooserLeavesThePressedCodeAndSixOnCancelOrCloseBox) {
    {
        AskIncludeR23 dialog(include_chooser_resource());
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Include Measurement to Limits");
            t::click(*m.dialog(), ids::include_limits::kChannelD);
        });
        EXPECT_EQ(dialog.run_modal(), ui::IDOK);
        EXPECT_EQ(dialog.choice, CHOOSE_D);
    }
    {
        DeleteLimitsR23 dialog(reset_chooser_resource());
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Reset Limits");
            t::click(*m.dialog(), ids::reset_limits::kAll);
        });
        dialog.run_modal();
        EXPECT_EQ(dialog.choice, CHOOSE_ALL);
    }
    // The close box and the Cancel button must be indistinguishable to the caller, in the result
    // as well as in choice.
    for (bool close_box : {true, false}) {
        DeleteLimitsR23 dialog(reset_chooser_resource());
        t::Driver drv;
        drv.next([close_box](t::Modal& m) {
            if (close_box)
                m.close();
            else
                t::click(*m.dialog(), ids::reset_limits::kCancel);
        });
        EXPECT_EQ(dialog.run_modal(), ui::IDCANCEL);
        EXPECT_EQ(dialog.choice, CHOOSE_CANCEL);
    }
}

}  // namespace

namespace {

// The F limits are held in tenths: 900 is shown as 90.0, and 120 typed is stored as 1200. The low
// limit is not touched in the window and must come back from OK unchanged.
TEST_F(StoreDialogs, PromptAndGroupWindowsWriteOnlyOnOk) {
    g_typedb.loaded.setup.F_HIGH[0][0] = 900;
    g_typedb.loaded.setup.F_LOW[0][0] = 500;
    {
        qsmqfset dialog(f_limit_resource());
        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Set F test limit");
            EXPECT_EQ(m.dialog()->item_text(ids::f_limit::kFHigh), "90.0");
            t::type(*m.dialog(), ids::f_limit::kFHigh, "120x");
            EXPECT_EQ(m.dialog()->item_text(ids::f_limit::kFHigh), "120");
            t::click(*m.dialog(), 1);
        });
        dialog.run_modal();
    }
    EXPECT_EQ(g_typedb.loaded.setup.F_HIGH[0][0], 1200);
    EXPECT_EQ(g_typedb.loaded.setup.F_LOW[0][0], 500);

    // A bound of -1 is unset and is shown as dashes.
    for (int i = 0; i < 30; ++i) g_typedb.loaded.setup.tol[0][0][i] = -1;
    // Cancel runs first, while the bound is still unset; after the OK pass it would already hold
    // 2098 and the check for -1 would fail.
    for (bool ok : {false, true}) {
        t::Driver drv;
        drv.next([ok](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Frequency  Averange Select Group");
            ui::Dialog& d = *m.dialog();
            const int zero_high = ids::group_bounds::kBoundEdits[14];
            EXPECT_EQ(d.item_text(zero_high), "--.--");
            t::type(d, zero_high, "1a");
            // Leaving the edit is what turns the typed text into 1.00. The focus goes to bound 22,
            // so that this one is visited but not typed in, and the check below shows that a visit
            // alone does not set it.
            t::focus(d, ids::group_bounds::kBoundEdits[22]);
            EXPECT_EQ(d.item_text(zero_high), "1.00");
            t::click(d, ok ? ids::group_bounds::kOk : ids::group_bounds::kCancel);
        });
        open_group_dialog();
        EXPECT_EQ(g_typedb.loaded.setup.tol[0][0][14], ok ? 2098 : -1);
        EXPECT_EQ(g_typedb.loaded.setup.tol[0][0][22], -1)
            << "left as shown, an unset bound stays unset";
    }
}

// The blank and the dot are dropped while typing, and the nine characters left are padded with
// three blanks to the 12 of a table key. In the load dialog, OK without a selected row gives an
// empty name, which callers have to expect.
TEST_F(StoreDialogs, ToleranceSaveFiltersTheNameAsItIsTyped) {
    TolCurSave dialog(tolerance_save_resource());
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Save / List Tolerance Curve");
        t::type(*m.dialog(), ids::tolerance_save::kSaveName, "Speaker 1.a");
        EXPECT_EQ(m.dialog()->item_text(ids::tolerance_save::kSaveName), "Speaker1a");
        t::click(*m.dialog(), 1);
    });
    EXPECT_EQ(dialog.run_modal(), ui::IDOK);
    EXPECT_EQ(dialog.tolerance_name, "Speaker1a   ");

    ToleranceCurve load(tolerance_load_resource());
    t::Driver drv2;
    drv2.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Load / List Tolerance Curve");
        t::click(*m.dialog(), 1);
    });
    load.run_modal();
    EXPECT_EQ(load.tolerance_name, "") << "no table open, no selection";
}

}  // namespace
