/*
 * Runs dialogs and message boxes as an operator would use them and checks results, notifications,
 * focus and layout. A modal call blocks, so a test first queues steps on a Driver; each step is
 * then run on the next modal window that opens, acts on it and usually closes it, after which the
 * blocked call returns its result. Handlers registered on the Dialog record what they were told in
 * local variables, which the test compares after the run. The templates are registered once per
 * process and shared by the dialog tests, while the message box tests need none.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "platform/sys/testing/eventually.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"
#include "platform/ui/testing/screens.h"

namespace {

using namespace ui;
namespace t = ui::testing;

constexpr int kDlg = 9001;

// Registration happens once per process, though SetUp calls this before each test. The ASSERT
// returns from the lambda only, so a faulty template text fails the first test that gets here.
void add_test_dialogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Several tests lean on details of these templates. GROUP starts a new set of radio
        // buttons, so 30 and 31 exclude each other while 32 stands alone. Button 51 is hidden and
        // disabled to show that it can't be clicked. In 9011 the default button is the hidden
        // 1160, not OK. Controls with the id -1 can't be addressed by id.
        resources().add_text(R"(
# a dialog with one control of every kind
DIALOG 9001 9002 9003 200 150 "Test Dialog"
  DEFPUSHBUTTON 1 "OK" 10 130 40 14
  PUSHBUTTON 2 "Cancel" 60 130 40 14
  PUSHBUTTON 50 "&Apply" 110 130 40 14
  EDITTEXT 10 "" 10 10 60 12
  EDITTEXT 11 "start" 10 26 60 12
  LTEXT -1 "Save && exit" 80 10 60 8
  CTEXT 12 "&Label" 80 20 60 8
  CHECKBOX 20 "Check" 10 42 60 10
  RADIOBUTTON 30 "A" 10 56 30 10 GROUP
  RADIOBUTTON 31 "B" 10 66 30 10
  RADIOBUTTON 32 "C" 10 76 30 10 GROUP
  LISTBOX 40 "" 80 40 60 40 SORT NOTIFY
  COMBOBOX 41 "" 80 90 60 60
  EDITTEXT 42 "0" 150 10 30 12
  SPIN 43 "" 182 10 10 12
  PROGRESS 44 "" 150 30 40 8
  GROUPBOX -1 "Frame" 5 50 50 40
  PUSHBUTTON 51 "Hidden" 150 50 40 14 HIDDEN DISABLED
END
DIALOG 9041 9042 9043 120 60 "Words"
  GROUPBOX -1 "Date" 5 5 60 40
  LTEXT 10 "MMDDYYhhmm" 10 16 20 20
  PUSHBUTTON 11 "Right" 70 16 40 14
  PUSHBUTTON 12 "Below" 10 46 40 12
END
DIALOG 9011 9012 9013 100 50 "Enter Test"
  PUSHBUTTON 1 "OK" 10 30 40 14
  PUSHBUTTON 1160 "Default" 60 30 30 14 DEFAULT HIDDEN DISABLED
  EDITTEXT 10 "" 10 10 60 12
END
)",
                             "dialog_test");
        ASSERT_TRUE(resources().errors().empty()) << resources().errors().front();
    });
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { add_test_dialogs(); }
};

TEST_F(DialogTest, VariantsShareControlsAndGrowWithTheFont) {
    // One template lists three ids, and each id opens the same controls at another font size.
    Dialog d0(9001), d1(9002), d2(9003);
    EXPECT_EQ(d0.variant(), 0);
    EXPECT_EQ(d2.variant(), 2);
    EXPECT_TRUE(d1.has_control(41));
    EXPECT_LT(d0.widget()->width(), d1.widget()->width());
    EXPECT_LT(d1.widget()->width(), d2.widget()->width());
    EXPECT_LT(d0.control(10)->height(), d2.control(10)->height());
    EXPECT_EQ(d0.text(), "Test Dialog");
    // The variants differ in the font's size only: 8, 10 and 12 points.
    int points = 8;
    // The dialogs are visited in variant order, so the expected size goes up by 2 points a round:
    // 8, 10, 12.
    for (const Dialog* d : {&d0, &d1, &d2}) {
        QFontInfo font(d->widget()->font());
        EXPECT_EQ(font.pointSize(), points);
        EXPECT_EQ(font.family().toStdString(), "Liberation Sans");
        points += 2;
    }
}

// A word is never broken inside: a text narrower than its word widens to
// it as a box grows, at every font size; what stands right of it moves over
// by as much, a group round it and the dialog widen with it, and what lies
// below stays.
TEST_F(DialogTest, ATextNarrowerThanAWordWidensAsABoxGrows) {
    const DialogTemplate& templ = *resources().dialog(9041);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        // Template coordinates are dialog units, which scale with the font: 4 horizontal units
        // make one base width. With a base of 6 pixels, the text's 20 units are 20 * 6 / 4 = 30
        // pixels.
        const DialogUnits u = dialog_units(templ.font, templ.points[v]);
        Dialog d(templ.ids[v]);
        QWidget* text = d.control(10);
        const int word = widest_word(text->font(), "MMDDYYhhmm");
        // The shortfall that the layout has to make up. If the word took 70 pixels and the
        // template gave the text 30, dw would be 40, and the button on the right, the group and
        // the dialog would each have to gain those 40.
        const int dw = word - u.x(20);
        // Guards the checks below: if the word already fitted, nothing would move and they would
        // pass without testing the widening.
        ASSERT_GT(dw, 0);
        EXPECT_EQ(text->width(), word);
        EXPECT_EQ(static_text_lines(text->font(), "MMDDYYhhmm", text->width()).size(), 1);
        EXPECT_EQ(d.control(11)->x(), u.x(70) + dw);
        // This button starts at row 46, under the text that ends at row 36, so it isn't to the
        // right of anything that widens and keeps its template position.
        EXPECT_EQ(d.control(12)->x(), u.x(10));
        // The group box has the id -1, so it is reached by its place in the template, where it
        // comes first.
        EXPECT_EQ(d.control_at(0)->width(), u.x(60) + dw);
        EXPECT_EQ(d.widget()->width(), u.x(120) + dw);
    }
}

TEST_F(DialogTest, MissingTemplateRunsNothing) {
    Dialog d(4242);
    EXPECT_FALSE(d.valid());
    // No driver step is queued: with no template there is no window to answer, and -1 comes back
    // at once.
    EXPECT_EQ(d.run_modal(), -1);
}

// SetFocus as the focus comes, Changed on every keystroke, KillFocus when
// the focus leaves, OK last.
TEST_F(DialogTest, EditNotificationsComeInTheOperatorsOrder) {
    Dialog d(kDlg);
    std::vector<std::string> log;
    // Each entry stores the control's text at the moment of the call, so the log shows both the
    // order of the notifications and what a handler could read at that time.
    d.on(10, Notify::SetFocus, [&] { log.push_back("focus:" + d.item_text(10)); });
    d.on(10, Notify::Changed, [&] { log.push_back("change:" + d.item_text(10)); });
    d.on(10, Notify::KillFocus, [&] { log.push_back("kill:" + d.item_text(10)); });
    d.on(IDOK, Notify::Clicked, [&] {
        log.push_back("ok");
        // This handler closes the dialog itself, and the value it passes is what run_modal
        // returns.
        d.end_dialog(IDOK);
    });
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), 10, "12");
        t::click(*m.dialog(), IDOK);
    });
    EXPECT_EQ(d.run_modal(), IDOK);
    // The text is still empty when the focus comes, and Changed sees it after each of the two
    // keys. Clicking OK takes the focus from the edit first, so KillFocus is logged before the
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"focus:", "change:1", "change:12", "kill:12", "ok"}));
}

TEST_F(DialogTest, HandlerMayRewriteTheTextItIsCalledFor) {
    Dialog d(kDlg);
    // Refuses letters as the program's edit checks do: the text goes back.
    d.on(10, Notify::Changed, [&] {
        // For the keys 1, x, 2 the handler sees "1", then "1x", which it sets back to "1", then
        // "12". The last key must land after the restored text, not in front of it.
        std::string s = d.item_text(10);
        // The empty check comes first because back() on an empty string is undefined. The cast is
        // needed because isdigit is undefined for negative char values.
        if (!s.empty() && !std::isdigit(static_cast<unsigned char>(s.back())))
            d.set_item_text(10, s.substr(0, s.size() - 1));
    });
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), 10, "1x2");
        EXPECT_EQ(m.dialog()->item_text(10), "12");
        t::click(*m.dialog(), IDCANCEL);
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// One way to close a dialog: the step that does it, and what run_modal must then return.
struct CloseCase {
    const char* name;
    std::function<void(t::Modal&)> act;
    int result;
};

TEST_F(DialogTest, WaysToCloseGiveTheirResults) {
    std::vector<CloseCase> cases = {
        {"enter presses the default button", [](t::Modal& m) { t::key(*m.dialog(), VK_RETURN); },
         IDOK},
        {"escape is cancel", [](t::Modal& m) { t::key(*m.dialog(), VK_ESCAPE); }, IDCANCEL},
        {"close box is cancel", [](t::Modal& m) { m.close(); }, IDCANCEL},
        {"enter on a focused button presses it",
         [](t::Modal& m) {
             // The focus has to be on Cancel before Enter is pressed. The first case shows that
             // Enter otherwise goes to the default button, OK.
             t::focus(*m.dialog(), IDCANCEL);
             t::key(*m.dialog(), VK_RETURN);
         },
         IDCANCEL},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog and a driver of their own for each case, so that no focus, result or queued
        // step carries over.
        Dialog d(kDlg);
        t::Driver drv;
        drv.next(c.act);
        EXPECT_EQ(d.run_modal(), c.result);
    }
}

TEST_F(DialogTest, HiddenDisabledDefaultButtonKeepsEnterFromClosing) {
    // In this template the default is button 1160, which is hidden and disabled, and OK is an
    // ordinary button. Enter in the edit therefore has nothing it may press, and it must not fall
    // back to OK.
    Dialog d(9011);
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::focus(*m.dialog(), 10);
        t::key(*m.dialog(), VK_RETURN);
        EXPECT_TRUE(m.is_open());
        t::click(*m.dialog(), IDOK);
    });
    EXPECT_EQ(d.run_modal(), IDOK);
}

TEST_F(DialogTest, ButtonsRadiosAndStatics) {
    Dialog d(kDlg);
    int applied = 0, checks = 0, radios = 0;
    d.on(50, Notify::Clicked, [&] { ++applied; });
    d.on(20, Notify::Clicked, [&] { ++checks; });
    d.on(31, Notify::Clicked, [&] { ++radios; });
    // Clicking 51 below must have no effect, as an operator can't reach a hidden button. If the
    // notification came anyway, this handler would fail the test.
    d.on(51, Notify::Clicked, [&] { ADD_FAILURE() << "hidden button clicked"; });
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        Dialog& dd = *m.dialog();
        EXPECT_EQ(dd.item_text(12), "&Label");  // read back as set
        t::click(dd, 50);
        t::click(dd, 51);
        t::click(dd, 20);
        EXPECT_TRUE(dd.is_checked(20));
        // check() puts the buttons in a known state from code: 30 is on in the first group and 32
        // in the second. The clicks on 31 then have to clear 30 and leave 32 alone.
        dd.check(30);
        dd.check(32);
        t::click(dd, 31);
        t::click(dd, 31);  // a checked radio stays checked
        EXPECT_FALSE(dd.is_checked(30));
        EXPECT_TRUE(dd.is_checked(31));
        EXPECT_TRUE(dd.is_checked(32));  // another group
        dd.set_pushed(20, true);
        EXPECT_TRUE(dd.is_pushed(20));
        t::click(dd, IDOK);
    });
    d.run_modal();
    EXPECT_EQ(applied, 1);
    // Only the click counts. set_pushed(20, true) also acts on the check box but raises no
    // Clicked.
    EXPECT_EQ(checks, 1);
    // Both clicks on 31 are reported, although the second one changes nothing.
    EXPECT_EQ(radios, 2);
}

TEST_F(DialogTest, ListsSortFindAndNotifyOnlyForTheOperator) {
    Dialog d(kDlg);
    // sel is shared by the list and the combo box, so its final value of 2 is one operator
    // selection in each.
    int sel = 0, endcancel = 0;
    d.on(40, Notify::SelChange, [&] { ++sel; });
    d.on(41, Notify::SelEndCancel, [&] { ++endcancel; });
    d.on(41, Notify::SelChange, [&] { ++sel; });
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        Dialog& dd = *m.dialog();
        // The list is sorted, so these land as Alpha, bravo, charlie, delta at 0 to 3, whatever
        // the order they are added in.
        for (const char* s : {"delta", "Alpha", "charlie", "bravo"}) dd.add_string(40, s);
        EXPECT_EQ(dd.item_string(40, 0), "Alpha");
        EXPECT_EQ(dd.item_string(40, 3), "delta");
        EXPECT_EQ(dd.insert_string(40, -1, "AAA"), 4);  // inserting keeps the given place
        // Index -1 means the end. AAA goes to 4 although sorting would have put it first, and the
        // searches below count on finding it there.
        EXPECT_EQ(dd.find_string(40, -1, "CH"), 2);
        // A search matches the start of an item without regard to case and begins after the given
        // index. From 0, "a" passes bravo, charlie and delta and finds AAA at 4; from 4 it goes
        // round to Alpha at 0.
        EXPECT_EQ(dd.find_string(40, 0, "a"), 4);  // after the start item
        EXPECT_EQ(dd.find_string(40, 4, "a"), 0);  // wraps
        EXPECT_EQ(dd.find_string(40, -1, "x"), -1);
        EXPECT_EQ(dd.select_string(40, -1, "bra"), 1);
        EXPECT_EQ(dd.cur_sel(40), 1);
        // select_string has just moved the selection from code, and that raises no SelChange.
        EXPECT_EQ(sel, 0);
        t::select(dd, 40, 3);
        EXPECT_EQ(sel, 1);
        // Returns the number of items left: five less one.
        EXPECT_EQ(dd.delete_string(40, 0), 4);

        dd.add_string(41, "OFF");
        dd.add_string(41, "ON ");
        EXPECT_EQ(dd.cur_sel(41), -1);
        // Selecting from code again stays silent; the t::select after it is what brings sel to 2.
        dd.set_cur_sel(41, 0);
        t::select(dd, 41, 1);
        EXPECT_EQ(dd.item_text(41), "ON ");
        t::focus(dd, 10);  // the combo loses the focus
        EXPECT_EQ(endcancel, 1);
        t::click(dd, IDOK);
    });
    d.run_modal();
    EXPECT_EQ(sel, 2);
}

TEST_F(DialogTest, SpinStepsWithinItsRangeAndProgressClamps) {
    Dialog d(kDlg);
    std::vector<std::pair<int, int>> steps;
    d.on_spin(43, [&](int pos, int delta) { steps.emplace_back(pos, delta); });
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        Dialog& dd = *m.dialog();
        // The range is set before the position, and its upper end of 2 is one step away, so the
        // second step up below already meets the limit.
        dd.set_spin_range(43, 0, 2);
        dd.set_spin_pos(43, 1);
        t::spin(dd, 43, +1);
        t::spin(dd, 43, +1);
        EXPECT_EQ(dd.spin_pos(43), 2);
        t::spin(dd, 43, -1);
        EXPECT_EQ(dd.spin_pos(43), 1);
        dd.set_progress_pos(44, 150);
        // 150 lies beyond the end of the bar's range, so the position is held at 100.
        EXPECT_EQ(dd.progress_pos(44), 100);
        t::click(dd, IDOK);
    });
    d.run_modal();
    // The handler gets the position before the step, together with the step asked for. The second
    // entry, 2 and +1, is the step the range stopped: it is still reported, but the position stays
    // at 2.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, -1}}));
}

TEST_F(DialogTest, SpinArrowHeldDownGoesOnStepping) {
    Dialog d(kDlg);
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        Dialog& dd = *m.dialog();
        dd.set_spin_range(43, 0, 1000);
        dd.set_spin_pos(43, 500);
        auto* arrow = dd.control(43)->findChild<QToolButton*>("up");
        ASSERT_NE(arrow, nullptr);
        // Only the press is sent, and the release follows after the wait, so the arrow counts as
        // held down in between.
        QTest::mousePress(arrow, Qt::LeftButton);
        // Repeated steps need the event loop, so events are processed while waiting. Going from
        // 500 to 505 takes five steps out of one press.
        sys::testing::eventually([&] { return dd.spin_pos(43) >= 505; }, 10000,
                                 [] { QCoreApplication::processEvents(); }, 20);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        EXPECT_GE(dd.spin_pos(43), 505) << "one press, one step";
        t::click(dd, IDOK);
    });
    d.run_modal();
}

TEST_F(DialogTest, EndInInitSkipsTheLoop) {
    // on_init ends the dialog before the modal loop would start, so run_modal has to look at the
    // result after on_init and return it.
    struct Quick : Dialog {
        Quick() : Dialog(kDlg) {}
        bool on_init() override {
            end_dialog(7);
            return true;
        }
    } d;
    EXPECT_EQ(d.run_modal(), 7);  // no driver step needed: nothing was shown
}

TEST_F(DialogTest, ModelessDialogHidesOnClose) {
    Dialog d(kDlg);
    ASSERT_TRUE(d.create_modeless());
    d.show();
    EXPECT_TRUE(d.is_visible());
    // Closing hides the window and sets the result to IDCANCEL, but the Dialog object stays
    // usable, as the second show() relies on.
    d.widget()->close();
    EXPECT_FALSE(d.is_visible());
    EXPECT_EQ(d.result(), IDCANCEL);
    d.show();  // it can come back until it is destroyed
    EXPECT_TRUE(d.is_visible());
}

TEST_F(DialogTest, NestedBoxIsAnsweredByTheNextStep) {
    Dialog d(kDlg);
    int answer = 0;
    d.on(50, Notify::Clicked, [&] {
        // message_box blocks inside the click handler, so the first step below is still in the
        // middle of its click while the box is open.
        answer = message_box(&d, "Sure?", "Question", MessageIcon::Question, MessageButtons::YesNo);
    });
    t::Driver drv;
    // The first step clicks 50 and waits there until the second step has answered the nested box
    // with No. Only then does it go on to click OK in the outer dialog.
    drv.next([](t::Modal& m) {
           t::click(*m.dialog(), 50);
           t::click(*m.dialog(), IDOK);
       })
        .answer(IDNO, "Question", "Sure?");
    EXPECT_EQ(d.run_modal(), IDOK);
    EXPECT_EQ(answer, IDNO);
    // Titles are listed in the order the windows opened, the outer dialog first.
    EXPECT_EQ(drv.seen(), (std::vector<std::string>{"Test Dialog", "Question"}));
}

// A dialog larger than the screen scrolls within it: Tab reaches every
// control, which then shows whole, and the controls keep their font, whether
// they are hidden and, fitted while it shows, the focus, with no word of it
// to the dialog's handlers. A screen that holds the dialog leaves it as it
// is.
TEST_F(DialogTest, ADialogLargerThanTheScreenScrollsToTheFocusedControl) {
    struct Case {
        const char* what;
        QSize screen;
        bool scrolls;
    } cases[] = {
        {"a screen that holds it", {1024, 768}, false},
        {"narrower and lower", {220, 150}, true},
        {"lower only", {1024, 150}, true},
    };
    // Left, top, right and bottom of the window frame. They add 4 + 4 = 8 to the width and 24 + 4
    // = 28 to the height, the amounts used in the size checks below.
    const QMargins frame(4, 24, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d(kDlg);
        const QSize whole = d.widget()->size();
        int lost = 0;
        d.on(IDOK, Notify::KillFocus, [&] { ++lost; });
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            QWidget* w = m.widget();
            for (int id : {40, 41}) d.add_string(id, "Entry");
            // The focus is set before fitting, so that the test can tell whether fitting moves it
            // or raises KillFocus on OK.
            t::focus(d, IDOK);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(focused, d.control(IDOK));
            d.fit_screen(QRect(QPoint(0, 0), c.screen), frame);
            EXPECT_EQ(QApplication::focusWidget(), focused);
            // Must be checked before the Tab loop, which takes the focus off OK and so raises
            // KillFocus rightly.
            EXPECT_EQ(lost, 0);
            QScrollArea* area = d.scroll_area();
            ASSERT_EQ(area != nullptr, c.scrolls);
            if (c.scrolls) {
                // On the 220 by 150 screen the window itself may take at most 212 by 122, since
                // the frame has to fit as well.
                EXPECT_LE(w->width() + 8, c.screen.width());
                EXPECT_LE(w->height() + 28, c.screen.height());
            } else {
                EXPECT_EQ(w->size(), whole);
            }
            // The part of the window in which controls can be seen, in window coordinates: the
            // scroll area's viewport if there is one, else the whole window.
            const QRect view =
                area ? QRect(area->viewport()->mapTo(w, QPoint(0, 0)), area->viewport()->size())
                     : w->rect();
            std::set<int> reached;
            // Thirty presses are more than the controls that can take the focus, so Tab goes right
            // round and also has to scroll back to the beginning.
            for (int i = 0; i < 30; ++i) {
                t::key(d, VK_TAB);
                QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr);
                reached.insert(d.focus_item());
                // mapTo gives the position in the window after scrolling, whichever parent the
                // control has, so it can be compared with view directly.
                EXPECT_TRUE(view.contains(QRect(f->mapTo(w, QPoint(0, 0)), f->size())))
                    << d.focus_item();
            }
            for (int id : {1, 2, 50, 10, 11, 20, 40, 41, 42})
                EXPECT_EQ(reached.count(id), 1u) << id;
            EXPECT_FALSE(d.is_item_visible(51));
            EXPECT_TRUE(d.is_item_visible(50));
            for (int id : {10, 40, 41}) EXPECT_TRUE(d.control(id)->font() == w->font()) << id;
            t::click(d, IDOK);
        });
        EXPECT_EQ(d.run_modal(), IDOK);
    }
}

TEST_F(DialogTest, UnexpectedOrUnclosedWindowsFailInsteadOfHanging) {
    // The macro wants exactly one failure that contains the given text. The inner EXPECT_EQ
    // therefore has to hold, since a second failure would make the macro itself fail.
    EXPECT_NONFATAL_FAILURE(
        {
            Dialog d(kDlg);
            EXPECT_EQ(d.run_modal(), -1);  // closed by the driver
        },
        "modal window without a test driver: dialog \"Test Dialog\"");
    // The step returns without closing the dialog. The short timeout lets the driver report that
    // after 50 ms instead of holding up the test run.
    EXPECT_NONFATAL_FAILURE(
        {
            t::Driver drv;
            drv.set_timeout_ms(50);
            drv.next([](t::Modal&) {});
            Dialog d(kDlg);
            d.run_modal();
        },
        "still open after its step");
}

TEST(MessageBox, ButtonsAndTheCloseBox) {
    t::Driver drv;
    // Steps are used up in the order the boxes open, so these four match the four calls below. The
    // last one gives only the button, without a title or text to compare.
    drv.answer(IDYES, "Q", "Delete?")
        .next([](t::Modal& m) { m.close(); })
        .next([](t::Modal& m) { m.close(); })
        .answer(IDRETRY);
    EXPECT_EQ(message_box(nullptr, "Delete?", "Q", MessageIcon::Question, MessageButtons::YesNo),
              IDYES);
    // OK is the only button, so the close box counts as OK. The next box has a Cancel button, and
    // the same action gives IDCANCEL there.
    EXPECT_EQ(message_box(nullptr, "Note", "Restart Program"), IDOK);
    EXPECT_EQ(
        message_box(nullptr, "x", "Error Message", MessageIcon::Error, MessageButtons::OkCancel),
        IDCANCEL);
    EXPECT_EQ(message_box(nullptr, "x", "c", MessageIcon::Warning, MessageButtons::RetryCancel),
              IDRETRY);
}

// Keys answer a box as on every desktop: Enter its first button, Escape and
// the close box its Cancel (OK where it is the only button), nothing on a
// Yes/No box, a button's underlined letter that button, with or without Alt.
TEST(MessageBox, KeysAnswerIt) {
    using B = MessageButtons;
    // Keys are sent in turn to one box. In the Yes/No row with three entries, Escape and the close
    // box must leave the box open, and the N after them gives IDNO.
    const struct {
        B buttons;
        std::vector<int> keys;  // 0: the close box
        int answer;
    } cases[] = {
        {B::Ok, {Qt::Key_Escape}, IDOK},
        {B::Ok, {0}, IDOK},
        {B::OkCancel, {Qt::Key_Return}, IDOK},
        {B::OkCancel, {Qt::Key_Escape}, IDCANCEL},
        {B::YesNo, {Qt::Key_Escape, 0, Qt::Key_N}, IDNO},
        {B::YesNo, {Qt::Key_Return}, IDYES},
        {B::YesNoCancel, {Qt::Key_Escape}, IDCANCEL},
        {B::YesNoCancel, {Qt::Key_N}, IDNO},
        {B::RetryCancel, {Qt::Key_R}, IDRETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys) + " on buttons " +
                     std::to_string(static_cast<int>(c.buttons)));
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            for (size_t i = 0; i < c.keys.size(); ++i) {
                // From the second key on, the box must have outlasted the key before it. The first
                // key needs no such check, as the box has just opened.
                if (i > 0) {
                    EXPECT_TRUE(m.is_open()) << "a Yes/No box waits for its answer";
                }
                // A key goes to the widget that has the focus, as it would from a keyboard, or to
                // the box itself if none has it.
                QWidget* to =
                    QApplication::focusWidget() ? QApplication::focusWidget() : m.widget();
                if (c.keys[i] == 0)
                    m.close();
                else
                    QTest::keyClick(to, static_cast<Qt::Key>(c.keys[i]));
            }
        });
        EXPECT_EQ(message_box(nullptr, "Go on?", "Question", MessageIcon::Question, c.buttons),
                  c.answer);
    }
}

// A text taller than the screen scrolls in a pane of the box, which keeps
// its buttons in view and its frame on the screen, its lines clear of its
// edges; it opens at the first line, and Tab reaches the pane, which shows
// the focus mark and whose keys show the last line.
TEST(MessageBox, ATextTallerThanTheScreenScrollsInTheBox) {
    QString text = "The first line";
    for (int i = 1; i < 150; ++i) text += "\nline " + QString::number(i);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        QWidget* box = m.widget();
        // The window frame is known only once the window is on screen, so frameGeometry() means
        // little before this.
        ASSERT_TRUE(t::wait_shown(box));
        EXPECT_TRUE(screen.contains(box->frameGeometry()));
        for (int id : {IDYES, IDNO}) {
            const QWidget* b = t::find_control(box, id);
            ASSERT_NE(b, nullptr);
            // A button may sit inside a nested widget, so its position is mapped to the box before
            // it is compared.
            EXPECT_TRUE(box->rect().contains(QRect(b->mapTo(box, QPoint()), b->size()))) << id;
        }
        auto* label = box->findChild<QLabel*>("message");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        // heightForWidth is the height the wrapped text needs at the label's width. A lower label
        // would cut off the last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        auto* pane = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
        ASSERT_NE(pane, nullptr);
        QScrollBar* bar = pane->verticalScrollBar();
        EXPECT_EQ(bar->value(), 0);
        // Its longest line keeps clear of the pane's edge, where the focus
        // mark goes, and of the bar.
        const QRect lines(label->mapTo(pane, QPoint()), label->size());
        EXPECT_GE(lines.left(), kFocusMarkWidth + 2);
        // QRect::right() is the last pixel inside, so + 1 gives the first pixel past the text, and
        // + 2 asks for a gap of two pixels before the scroll bar.
        EXPECT_LE(lines.right() + 1 + 2, bar->mapTo(pane, QPoint()).x());
        // Grabs the pane's area from its parent, so the picture also holds whatever is drawn over
        // the pane by something other than the pane itself.
        auto shown_of = [](QWidget* w) { return w->parentWidget()->grab(w->geometry()).toImage(); };
        // Taken before Tab moves the focus to the pane, as the mark is found by comparing this
        // picture with a later one.
        const QImage without = shown_of(pane);
        for (int i = 0; i < 3 && QApplication::focusWidget() != pane; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), pane);
        EXPECT_EQ(t::focus_mark_fault(without, shown_of(pane)), "");
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), bar->maximum());
        // Without this the check above would also pass on a pane that can't scroll, where value
        // and maximum are both 0.
        EXPECT_GT(bar->maximum(), 0);
        // The pane doesn't swallow Enter: pressed there, it still answers the box with its first
        // button, Yes.
        QTest::keyClick(pane, Qt::Key_Return);
    });
    EXPECT_EQ(message_box_utf8(nullptr, text.toStdString(), "Question", MessageIcon::Question,
                               MessageButtons::YesNo),
              IDYES);
}

// Lines longer than a box's first width widen it, as far as the screen lets
// it be, before they wrap: on a 1024 x 768 screen at every font size, a few
// long lines and a text taller than the screen, with a word longer than the
// screen is wide, show every line whole within the box (in the pane that
// scrolls). A short text keeps a small box.
TEST(MessageBox, LongLinesWidenTheBoxToTheScreenThenWrap) {
    // The width limits below are meant for a screen of this size, so the test goes on only if
    // on_screen_of returns true.
    if (!t::on_screen_of(QSize(1024, 768))) return;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Builds a heading, n long lines numbered p00, p01 and so on, and a last word of 300 letters
    // without a blank. values(3) is 5 lines and values(80) is 82, which is meant to be taller than
    // the screen.
    auto values = [](int n) {
        QString text = "The change log cannot be written. It was to name these values:";
        for (int k = 0; k < n; ++k)
            text += QString(
                        "\nZ950-SW.CFG: p%1 \"REJECTED extra words\" is read as \"REJECTED "
                        "extra w\", the longest value this line holds")
                        .arg(k, 2, 10, QChar('0'));
        return text + "\n" + QString(300, 'W');
    };
    for (int variant : {0, 1, 2}) {
        set_variant_source([variant] { return variant; });
        for (const QString& text : {values(3), values(80), QString("Short")}) {
            SCOPED_TRACE(std::to_string(variant) + ": " + text.left(60).toStdString());
            t::Driver drv;
            drv.next([&](t::Modal& m) {
                QWidget* box = m.widget();
                ASSERT_TRUE(t::wait_shown(box));
                EXPECT_TRUE(screen.contains(box->frameGeometry()));
                auto* label = box->findChild<QLabel*>("message");
                ASSERT_NE(label, nullptr);
                // What shows of the text: the pane's view, else the box.
                auto* pane = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
                const QWidget* view = pane ? pane->viewport() : box;
                // Label and view can have different parents, so both are put in screen coordinates
                // before their right edges are compared.
                const QRect shown(view->mapToGlobal(QPoint()), view->size());
                const QRect at(label->mapToGlobal(QPoint()), label->size());
                EXPECT_LE(at.right(), shown.right()) << "no line ends at the right edge";
                // Lays the text out again at the label's width, with a height of 1 << 20 so that
                // only the width limits it. Word wrap breaks between words only, so the 300-letter
                // word would make laid wider than the label unless the label's text already offers
                // breaks within it.
                const QRect laid = QFontMetrics(label->font())
                                       .boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                     Qt::TextWordWrap, label->text());
                EXPECT_LE(laid.width(), label->width()) << "every line wraps within the label";
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                if (text == "Short") {
                    EXPECT_LT(box->width(), screen.width() / 2);
                } else {
                    // The box may stay up to 24 pixels short of the full width: on a screen with
                    // 1024 available, its frame has to be wider than 1000.
                    EXPECT_GT(box->frameGeometry().width(), screen.width() - 24)
                        << "as wide as the screen lets it be";
                }
                QTest::keyClick(box, Qt::Key_Return);
            });
            EXPECT_EQ(
                message_box_utf8(nullptr, text.toStdString(), "Error Message", MessageIcon::Error),
                IDOK);
        }
    }
    // These tests have no fixture to clean up after them, so the process-wide source is cleared by
    // hand. Otherwise later boxes would keep the last variant, 2.
    set_variant_source(nullptr);
}

}  // namespace
