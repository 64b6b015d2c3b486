// The dialog itself, driven as an engineer uses it, and the loop around it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/setup_dialog.h"
#include "setupeditor/links.h"
#include "setupeditor/store_type.h"

#include "fixture.h"

namespace {

namespace t = ui::testing;
using namespace ids::setup;

int g_references = 0;

// The editor's own save or delete dialog, left with its quit button.
void quits(t::Driver& drv, const char* caption, int quit) {
    drv.next([caption, quit](t::Modal& m) {
        EXPECT_EQ(m.caption(), caption);
        t::click(*m.dialog(), quit);
    });
}

class SetupDialog : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_references = 0;
        g_setup_editor_links.enter_reference_mode = [](ui::Window*) { ++g_references; };
        g_settings.setup_access = 1;
        g_app.dialog_variant = 0;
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
    quits(drv, "Save File", ids::save_file::kQuitSave);
    run_setup_editor(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 12000);
    EXPECT_EQ(g_typedb.loaded.setup.OUT_LEVEL2[0], 602);
    EXPECT_EQ(g_settings.setup_access, 0) << "the save dialog ends the access";
}

// A stored type whose sweep cannot be planned: "Save && exit" at once is
// refused with the box that names start, stop and points, and nothing the
// engineer did not type changes: not the start the focus passes through,
// not the sensitivity frequency, not the volts the level rule shows.
TEST_F(SetupDialog, AnUnplannableTypeChangesOnlyWhatIsTyped) {
    g_typedb.loaded.setup.END_FREQ[0] = 10;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::focus(d, kStart);
        t::click(d, kSaveExit);
        ASSERT_TRUE(m.is_open());
        EXPECT_EQ(d.item_text(kStart), "20");
        t::focus(d, kStart);
        t::type(d, kStop, "20000");
        t::type(d, kDb, "-80");
        t::focus(d, kVolt);
        t::focus(d, kDb);
        t::click(d, kSaveExit);
    });
    quits(drv, "Save File", ids::save_file::kQuitSave);
    run_setup_editor(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The sweep of type \"SPEAKER1\" cannot be planned:\nstart 20 Hz, stop 10 Hz, "
              "200 points.\nThe stop frequency is below the start frequency.");
    EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
    EXPECT_EQ(g_typedb.loaded.setup.SEN_FREQ[0][0], 1000);
    // -80 dB shows as 0.001 V, which read back would be -82.92 dB.
    EXPECT_EQ(g_typedb.loaded.setup.OUT_LEVEL2[0], 8000);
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
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);  // the changes are discarded
    run_setup_editor(nullptr);
    EXPECT_EQ(g_references, 1);
    EXPECT_EQ(drv.seen(), std::vector<std::string>(2, "Setup Of Parameters")) << "no save dialog";
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 10000);
    EXPECT_EQ(g_settings.setup_access, 0);
    EXPECT_EQ(g_calls.plans.back().end, 10000) << "Exit plans the sweep of the setup";
}

TEST_F(SetupDialog, WhatTheReferenceModeChangedIsNotSavedOver) {
    // The Reference mode's Out Compress switches channel C off.
    g_setup_editor_links.enter_reference_mode = [](ui::Window*) {
        ++g_references;
        g_typedb.loaded.setup.group_enabled[0][2] = 0;
    };
    t::Driver drv;
    drv.next([](t::Modal& m) { t::click(*m.dialog(), kReference); });
    drv.next([](t::Modal& m) {
        EXPECT_FALSE(m.dialog()->is_checked(kValid[2]));
        t::click(*m.dialog(), kSaveExit);
    });
    quits(drv, "Save File", ids::save_file::kQuitSave);
    run_setup_editor(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][2], 0);
}

TEST_F(SetupDialog, DeleteLeavesWithoutWritingBack) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), kStop, "9000");
        t::click(*m.dialog(), kDeleteExit);
    });
    quits(drv, "Delete Parameters", ids::delete_parameters::kQuitDelete);
    run_setup_editor(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
}

TEST_F(SetupDialog, RefusedInputShowsNotValid) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Yes);
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        t::select(*m.dialog(), kMux[3], 0);  // D shares A's input 1
        t::select(*m.dialog(), kMux[3], 3);
        t::click(*m.dialog(), kExit);
    });
    run_setup_editor(nullptr);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, "Not Valid");
    EXPECT_EQ(boxes.shown()[0].text, "Release input 1 on Ch A or Ch B");
    EXPECT_EQ(g_typedb.loaded.setup.channel_options.MUX[0][3], 13) << "Exit writes nothing back";
}

// Escape (or Exit) after an edit asks before the edits are dropped; No keeps
// the dialog with them, Yes leaves writing nothing; without an edit it
// leaves at once.
TEST_F(SetupDialog, LeavingAfterEditsAsksBeforeTheyAreDiscarded) {
    struct Case {
        const char* what;
        bool edit;
        std::vector<BoxAnswer> answers;
        size_t questions;
    } cases[] = {
        {"nothing changed", false, {}, 0},
        {"changed, discarded", true, {BoxAnswer::Yes}, 1},
        {"changed, kept, then discarded", true, {BoxAnswer::No, BoxAnswer::Yes}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        BoxScript boxes;
        for (BoxAnswer a : c.answers) boxes.answer(a);
        t::Driver drv;
        std::string kept;
        drv.next([&](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            if (c.edit) t::type(d, kStop, "8000");
            for (size_t i = 0; i < c.answers.size() + (c.edit ? 0 : 1); ++i) {
                t::key(d, ui::VK_ESCAPE);
                if (m.is_open()) kept = d.item_text(kStop);
            }
        });
        run_setup_editor(nullptr);
        ASSERT_EQ(boxes.shown().size(), c.questions);
        for (const auto& b : boxes.shown()) {
            EXPECT_EQ(b.text, "Discard the changes?");
            EXPECT_EQ(b.caption, "Exit");
        }
        if (c.questions == 2) {
            EXPECT_EQ(kept, "8000") << "No keeps the dialog and the edit";
        }
        EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000) << "nothing written back";
        EXPECT_EQ(drv.seen(), std::vector<std::string>{"Setup Of Parameters"}) << "no save dialog";
    }
}

// The description takes no more than its box shows, and never more than the
// stored field holds; the name's change keeps it.
TEST_F(SetupDialog, DescriptionTakesNoMoreThanShowsAndARenameKeepsIt) {
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::type(d, kDescription, std::string(40, 'W'), true);
        const std::string wide = d.item_text(kDescription);
        EXPECT_FALSE(wide.empty());
        EXPECT_TRUE(d.edit_shows(kDescription, wide));
        EXPECT_FALSE(d.edit_shows(kDescription, wide + "W"));
        t::type(d, kDescription, std::string(40, 'i'), true);
        EXPECT_EQ(d.item_text(kDescription), std::string(26, 'i'));
        t::type(d, kDescription, "woofer 8 ohm", true);
        t::type(d, kName, "RENAMED", true);
        t::key(d, ui::VK_TAB);
        EXPECT_EQ(d.item_text(kDescription), "woofer 8 ohm");
        t::click(d, kSaveExit);
    });
    quits(drv, "Save File", ids::save_file::kQuitSave);
    run_setup_editor(nullptr);
    EXPECT_STREQ(g_typedb.loaded.setup.MEMO[0], "woofer 8 ohm");
}

// "Select Help File" opens at the folder the Help File field names, with
// the dialog's own name offered, and a file chosen there fills the field;
// with an empty field it opens where the last choice was made.
TEST_F(SetupDialog, SelectHelpFileOpensAtTheFieldsFolder) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\DOC"));
    ASSERT_TRUE(sys::write_all("C:\\V7\\DOC\\HELP.htm", "<p>"));
    ASSERT_TRUE(sys::make_dirs("C:\\OTHER"));
    g_app.last_file_folder = "C:\\OTHER";
    t::Driver drv;
    std::vector<std::string> opened;
    auto look_in = [](const t::Modal& m) {
        return m.widget()->findChild<QComboBox*>("look_in")->currentText().toStdString();
    };
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::type(d, kHelpFile, "C:\\V7\\DOC\\HELP.htm");
        t::click(d, kHelpButton);
        t::type(d, kHelpFile, "");
        t::click(d, kHelpButton);
        EXPECT_EQ(d.item_text(kHelpFile), "C:\\V7\\DOC\\HELP.htm");
        t::key(d, ui::VK_ESCAPE);
    });
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Select Help File");
        opened.push_back(look_in(m));
        EXPECT_EQ(m.widget()->findChild<QLineEdit*>("file_name")->text().toStdString(),
                  "HelpFile.htm");
        m.cancel();
    });
    drv.next([&](t::Modal& m) {
        opened.push_back(look_in(m));
        m.choose("C:\\V7\\DOC\\HELP.htm");
    });
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);  // the edits are discarded
    run_setup_editor(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"C:\\V7\\DOC", "C:\\OTHER"}));
}

// Every list shows whole rows.
TEST_F(SetupDialog, ListsShowWholeRows) {
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        int lists = 0;
        for (QListWidget* l : m.dialog()->widget()->findChildren<QListWidget*>()) {
            if (l->count() == 0) continue;
            ++lists;
            const int rows = l->height() - 2 * l->frameWidth();
            EXPECT_EQ(rows % l->sizeHintForRow(0), 0) << l->property("z950_id").toInt();
        }
        EXPECT_GT(lists, 20);
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    run_setup_editor(nullptr);
}

// Every row of every list shows whole at every font size: the gains in dB
// and in volts, and channel C's resistance with the external amplifier's
// widest value.
TEST_F(SetupDialog, ListRowsShowWholeAtEveryFontSize) {
    struct Case {
        const char* what;
        int lin_log;
        bool external;
    } cases[] = {{"dB rows", 0, false}, {"volt rows, external amplifier", 1, true}};
    for (const Case& c : cases)
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(c.what) + " at variant " + std::to_string(v));
            SetUp();
            g_app.dialog_variant = v;
            for (int ch : {0, 1, 3})
                g_typedb.loaded.setup.lin_log[0][ch] = static_cast<std::int16_t>(c.lin_log);
            g_settings.ext_amplifier = c.external ? 1 : 0;
            g_settings.ext_amp_rs = 10.0;
            g_typedb.loaded.setup.OUT_CH[0] = 1;
            t::Driver drv;
            drv.next([&](t::Modal& m) {
                int rows = 0;
                for (QListWidget* l : m.dialog()->widget()->findChildren<QListWidget*>())
                    for (int r = 0; r < l->count(); ++r, ++rows)
                        EXPECT_LE(l->sizeHintForIndex(l->model()->index(r, 0)).width(),
                                  l->viewport()->width())
                            << l->property("z950_id").toInt() << " \""
                            << l->item(r)->text().toStdString() << "\"";
                EXPECT_GT(rows, 100);
                t::key(*m.dialog(), ui::VK_ESCAPE);
            });
            run_setup_editor(nullptr);
        }
}

// On a 1024 x 768 screen with a panel, under a window manager's frame, at
// every font size: the dialog is on the screen, Tab reaches the buttons and
// the fields and each then shows whole, and every control can be scrolled
// into view whole.
TEST_F(SetupDialog, EveryControlIsWithinReachOnA1024x768Screen) {
    const QRect screen(0, 0, 1024, 768 - 32);
    const QMargins frame(4, 26, 4, 4);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        SetUp();
        g_app.dialog_variant = v;
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            QWidget* w = d.widget();
            // It opened within the screen the test runs on, smaller still.
            const QRect here = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_LE(w->width(), here.width());
            EXPECT_LE(w->height(), here.height());
            d.fit_screen(screen, frame);
            EXPECT_LE(w->width() + frame.left() + frame.right(), screen.width());
            EXPECT_LE(w->height() + frame.top() + frame.bottom(), screen.height());
            QScrollArea* area = d.scroll_area();
            // The largest font cannot show it whole.
            if (v == 2) {
                EXPECT_NE(area, nullptr);
            }
            auto shows = [&](const QWidget* c) {
                const QRect view =
                    area ? QRect(area->viewport()->mapTo(w, QPoint(0, 0)), area->viewport()->size())
                         : w->rect();
                return view.contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
            };
            std::set<int> reached;
            for (int i = 0; i < 120; ++i) {
                t::key(d, ui::VK_TAB);
                const QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr);
                reached.insert(d.focus_item());
                EXPECT_TRUE(shows(f)) << d.focus_item();
            }
            for (int id : {kReference, kSaveExit, kExit, kDeleteExit, kName, kDescription, kStart,
                           kStop, kWakeup, kVolt})
                EXPECT_EQ(reached.count(id), 1u) << id;
            int controls = 0;
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (!c->property("z950_id").isValid() || !c->isVisibleTo(w)) continue;
                ++controls;
                ui::scroll_into_view(c);
                EXPECT_TRUE(shows(c)) << c->property("z950_id").toInt();
            }
            EXPECT_GT(controls, 100);
            d.end_dialog(ui::IDCANCEL);
        });
        run_setup_editor(nullptr);
        EXPECT_EQ(drv.pending(), 0u);
    }
}

// Tab through the whole dialog, at every font size, stops only where the
// control can act and shows plainly where it is: with the filters off on
// every channel (as a type is shipped), their bandwidth lists are off with
// the rest of the filter; with a fixed, a high-pass and a band-pass filter,
// each takes the frequency edit or the lists its kind uses.
TEST_F(SetupDialog, TabStopsOnlyWhereItCanActAndShowsWhereItIs) {
    const struct {
        const char* what;
        std::int16_t type[3];
        bool bandwidth[3];
    } cases[] = {{"filters off", {0, 0, 0}, {false, false, false}},
                 {"fixed, high-pass, band-pass", {3, 2, 1}, {false, true, true}}};
    for (const auto& c : cases)
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(c.what) + " at variant " + std::to_string(v));
            SetUp();
            g_app.dialog_variant = v;
            for (int f = 0; f < 3; ++f) {
                g_typedb.loaded.setup.filter_type[0][f + 1] = c.type[f];
                g_typedb.loaded.setup.filter_fbw[0][f + 1] = c.type[f] == 3 ? 2000 : 1;
                g_typedb.loaded.setup.filter_har[0][f + 1] = 2;
            }
            t::Driver drv;
            drv.next([&](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                ASSERT_TRUE(t::wait_shown(d.widget()));
                for (int f = 0; f < 3; ++f) {
                    EXPECT_EQ(d.is_item_enabled(kFilterBw[f]), c.bandwidth[f]) << f;
                    EXPECT_EQ(d.is_item_enabled(kFilterFreq[f]), c.type[f] == 3) << f;
                }
                for (const std::string& f : t::focus_walk_faults(d)) ADD_FAILURE() << f;
                d.end_dialog(ui::IDCANCEL);
            });
            run_setup_editor(nullptr);
            EXPECT_EQ(drv.pending(), 0u);
        }
}

// A stored description shows whole and is saved back whole, also one
// longer than typing may make it; typing at the end of a short one is taken
// up to the limit.
TEST_F(SetupDialog, TheDescriptionShowsWhatIsStoredAndTakesTypingToItsLimit) {
    struct Case {
        const char* stored;
        const char* typed;  // at the end
        const char* saved;
    } cases[] = {
        {"Demo type, limits from 20 u", "", "Demo type, limits from 20 u"},  // the field's 27
        {"Woofer 8 ohm", ", sealed box 4 more", "Woofer 8 ohm, sealed box 4"},
    };
    for (const Case& c : cases)
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(c.stored) + " at variant " + std::to_string(v));
            SetUp();
            g_app.dialog_variant = v;
            std::strcpy(g_typedb.loaded.setup.MEMO[0], c.stored);
            t::Driver drv;
            drv.next([&](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                EXPECT_EQ(d.item_text(kDescription), c.stored);
                EXPECT_TRUE(d.edit_shows(kDescription, c.stored));
                t::focus(d, kDescription);
                static_cast<QLineEdit*>(d.control(kDescription))->end(false);
                t::type(d, kDescription, c.typed, false);
                EXPECT_EQ(d.item_text(kDescription), c.saved);
                EXPECT_TRUE(d.edit_shows(kDescription, c.saved));
                t::click(d, kSaveExit);
            });
            quits(drv, "Save File", ids::save_file::kQuitSave);
            run_setup_editor(nullptr);
            EXPECT_STREQ(g_typedb.loaded.setup.MEMO[0], c.saved);
        }
}

// A stored description written longer than typing makes it keeps its
// length while it is edited; once it is cut below 26 characters (cleared,
// typed over), the text typed from then on is new and takes 26.
TEST_F(SetupDialog, ALongStoredDescriptionKeepsItsLengthOnlyWhileItIsThere) {
    const std::string stored = "Demo type, limits from 20 u";  // the field's 27
    struct Step {
        int vk;  // 0: `text` typed at the caret
        int mods;
        const char* text;
    };
    const Step back{ui::VK_BACK, 0, ""}, select_to_start{ui::VK_HOME, ui::kModShift, ""},
        del{ui::VK_DELETE, 0, ""};
    auto typed = [](const char* text) { return Step{0, 0, text}; };
    const struct Case {
        const char* what;
        int caret;
        std::vector<Step> steps;
        std::string saved;
    } cases[] = {
        {"a character mended in place", 10, {back, typed(";")}, "Demo type; limits from 20 u"},
        {"one more at the end", 27, {typed("x")}, stored},
        {"cut to 25 in the middle, then typed at the caret",
         10,
         {back, back, typed("xy")},
         "Demo typx limits from 20 u"},
        {"cleared, then typed",
         27,
         {select_to_start, del, typed("Woofer 8 ohm, sealed box 40")},
         "Woofer 8 ohm, sealed box 4"},
        {"typed over",
         27,
         {select_to_start, typed("Woofer 8 ohm, sealed box 40")},
         "Woofer 8 ohm, sealed box 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::strcpy(g_typedb.loaded.setup.MEMO[0], stored.c_str());
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            t::focus(d, kDescription);
            static_cast<QLineEdit*>(d.control(kDescription))->setCursorPosition(c.caret);
            for (const Step& s : c.steps) {
                if (s.vk)
                    t::key(d, s.vk, s.mods);
                else
                    t::type(d, kDescription, s.text, false);
            }
            EXPECT_EQ(d.item_text(kDescription), c.saved);
            t::click(d, kSaveExit);
        });
        quits(drv, "Save File", ids::save_file::kQuitSave);
        run_setup_editor(nullptr);
        EXPECT_EQ(g_typedb.loaded.setup.MEMO[0], c.saved);
    }
}

}  // namespace
