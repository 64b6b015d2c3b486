/*
 * Drives the real Qt boxes behind the calls that show errors, warnings, questions and fatal
 * errors, and the modeless InfoBox and InfoBox1. For a modal box, a test first queues handlers on
 * a t::Driver and then makes the call; the handler inspects the open box and closes it, which lets
 * the call return. The layout tests repeat this for g_app.dialog_variant 0, 1 and 2, which picks
 * the dialog resource. The fixture installs the GUI backend and removes it again, so that neither
 * it nor the variant reaches other tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <thread>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/gui/boxes_gui.h"
#include "platform/sys/timing.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/screens.h"
#include "resources/boxes_ids.h"

namespace {

namespace t = ui::testing;
using ui::IDOK;

class GuiBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        // Variant 0 is the starting point that tests without a loop rely on, such as the one that
        // expects resource 142.
        g_app.dialog_variant = 0;
        install_gui_boxes();
    }
    void TearDown() override {
        set_box_backend(nullptr);
        g_app.dialog_variant = 0;
    }
};

TEST_F(GuiBoxes, ErrorBoxPerVariantWithCaptionAndText) {
    for (int v : {0, 1, 2}) {
        g_app.dialog_variant = v;
        t::Driver drv;
        const int ids[] = {135, 602, 926};
        // Queued before show_error, because that call comes back only after the box is closed and
        // nothing after it could press the button.
        drv.next([&](t::Modal& m) {
            ASSERT_NE(m.dialog(), nullptr);
            EXPECT_EQ(m.dialog()->resource_id(), ids[v]);
            // The font grows with the variant: 8, 10 and 12 points.
            EXPECT_EQ(m.dialog()->widget()->font().pointSize(), 8 + 2 * v);
            EXPECT_EQ(m.caption(), "Error");
            EXPECT_EQ(m.dialog()->item_text(ids::error_box::kText), "-run 1, ERROR");
            m.click(ids::error_box::kOk);
        });
        show_error("-run 1, ERROR");
    }
}

TEST_F(GuiBoxes, BoxFromAWorkerThreadIsShownOnTheGuiThread) {
    t::Driver drv;
    bool shown = false;
    drv.next([&](t::Modal& m) {
        shown = true;
        EXPECT_EQ(m.dialog()->widget()->thread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(m.caption(), "Warning");
        m.click(ids::error_box::kOk);
    });
    // Written by the worker and read by the timer on the GUI thread, hence atomic. It turns true
    // after show_warning has returned, so after the box was closed.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        show_warning(nullptr, "PCM format not supported");
        done = true;
    });
    // The GUI thread has to run events while the worker waits, since the box is shown here.
    // Joining the worker straight away would block the very thread that must open the box.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) loop.quit();
    });
    poll.start(5);
    // Bounds the wait, so a box that never comes does not keep the loop running.
    QTimer::singleShot(sys::scaled_timer_ms(10000), &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(shown);
}

TEST_F(GuiBoxes, BoxesGrowToShowTheirWholeText) {
    const std::string upgrade =
        "The layout upgrade of C:\\V7\\REF\\V7SETUP.DBF did not complete.\nThe table is left as it "
        "was.";
    // No blank in 120 letters, so there is no word boundary to wrap at.
    const std::string warning(120, 'W');
    // The needed height is measured at the label's present width, because wrapping depends on it.
    // The box must also have made room: the button may neither overlap the text nor lie outside
    // the box.
    auto shows_all = [](ui::Dialog& d, int text_id, int button_id) {
        auto* label = static_cast<QLabel*>(d.control(text_id));
        QSize need =
            ui::static_text_size(label->font(), label->text(), label->width(), Qt::AlignHCenter);
        EXPECT_LE(need.height(), label->height());
        EXPECT_FALSE(label->geometry().intersects(d.control(button_id)->geometry()));
        EXPECT_TRUE(d.widget()->rect().contains(d.control(button_id)->geometry()));
    };
    for (int v : {0, 1, 2}) {
        SCOPED_TRACE(v);
        g_app.dialog_variant = v;
        t::Driver drv;
        // The handlers run in the order they are queued, so this chain must match the order of the
        // three calls below: error, warning, question.
        drv.next([&](t::Modal& m) {
               EXPECT_EQ(m.dialog()->item_text(ids::error_box::kText), upgrade);
               shows_all(*m.dialog(), ids::error_box::kText, ids::error_box::kOk);
               m.click(ids::error_box::kOk);
           })
            .next([&](t::Modal& m) {
                EXPECT_EQ(m.caption(), "Warning");
                shows_all(*m.dialog(), ids::error_box::kText, ids::error_box::kOk);
                t::key(*m.dialog(), ui::VK_ESCAPE);
            })
            .next([&](t::Modal& m) {
                shows_all(*m.dialog(), ids::yes_no::kText, ids::yes_no::kNo);
                m.click(ids::yes_no::kNo);
            });
        show_error(upgrade);
        show_warning(nullptr, warning);
        ask_yes_no(std::string(300, 'Q'), "Question");
    }
}

// A text taller than the screen, as the box that names every value the
// change log could not take (here every key of the software configuration): the box stays on the
// screen with its button in view and its text opens at the first line in a pane that holds the
// whole text; the wheel over it, and Tab with the keys, reach the last line; Enter there presses
// OK. A Yes/No question keeps both buttons.
TEST_F(GuiBoxes, ATextTallerThanTheScreenScrollsInItsBox) {
    std::string values;
    for (int k = 0; k < 88; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "\nZ950-SW.CFG p%02d: \"x\" read as \"ON \"", k);
        values += line;
    }
    const std::string logged =
        "The change log LOG\\V7_LOG.TXT cannot be written: No space left on device\nIt was to "
        "name these values, read otherwise than their files hold them:" +
        values;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QScrollArea puts its content into a viewport, so the pane is the grandparent of the text.
    // The cast gives null when the text sits in no pane.
    auto pane_of = [](ui::Dialog& d, int id) {
        return qobject_cast<QScrollArea*>(d.control(id)->parentWidget()->parentWidget());
    };
    // An ASSERT inside this lambda leaves the lambda alone; the handler that called it goes on.
    auto fits = [&](ui::Dialog& d, int text, std::initializer_list<int> buttons) {
        // Positions and sizes are compared once the box is on the screen.
        ASSERT_TRUE(t::wait_shown(d.widget()));
        QWidget* w = d.widget();
        EXPECT_TRUE(screen.contains(w->frameGeometry()));
        EXPECT_EQ(d.scroll_area(), nullptr) << "the box itself does not scroll";
        // The buttons' corners are mapped to the box, since a control's own geometry is relative
        // to its direct parent.
        for (int b : buttons)
            EXPECT_TRUE(
                w->rect().contains(QRect(d.control(b)->mapTo(w, QPoint()), d.control(b)->size())))
                << b;
        QScrollArea* pane = pane_of(d, text);
        ASSERT_NE(pane, nullptr);
        auto* label = static_cast<QLabel*>(d.control(text));
        EXPECT_LE(
            ui::static_text_size(label->font(), label->text(), label->width(), Qt::AlignHCenter)
                .height(),
            label->height())
            << "the whole text is in the pane";
        EXPECT_EQ(pane->verticalScrollBar()->value(), 0) << "it opens at its first line";
        // A maximum above 0 shows that the pane is lower than its text, so there is something to
        // scroll.
        EXPECT_GT(pane->verticalScrollBar()->maximum(), 0);
    };
    for (int v : {0, 1, 2}) {
        SCOPED_TRACE(v);
        g_app.dialog_variant = v;
        t::Driver drv;
        drv.next([&](t::Modal& m) {
               ui::Dialog& d = *m.dialog();
               fits(d, ids::error_box::kText, {ids::error_box::kOk});
               QScrollBar* bar = pane_of(d, ids::error_box::kText)->verticalScrollBar();
               // An angle delta of -120 is one notch of the wheel towards the user. It is sent to
               // the viewport, where a real wheel event over the text would arrive.
               QWheelEvent down(QPointF(5, 5), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false);
               QApplication::sendEvent(pane_of(d, ids::error_box::kText)->viewport(), &down);
               EXPECT_GT(bar->value(), 0) << "the wheel scrolls it";
               t::key(d, ui::VK_TAB);
               ASSERT_EQ(d.focus_item(), ids::error_box::kText) << "Tab reaches the text";
               // Ctrl+Home first undoes what the wheel scrolled, so that Ctrl+End is seen to go
               // the whole way from 0 to the maximum. VK_PRIOR is Page Up and must move back from
               // there.
               t::key(d, ui::VK_HOME, ui::kModControl);
               EXPECT_EQ(bar->value(), 0);
               t::key(d, ui::VK_END, ui::kModControl);
               EXPECT_EQ(bar->value(), bar->maximum());
               t::key(d, ui::VK_PRIOR);
               EXPECT_LT(bar->value(), bar->maximum());
               // The focus is still on the text, so this checks that Enter reaches OK from there.
               // Without that the box would stay open and show_error would not return.
               t::key(d, ui::VK_RETURN);
           })
            .next([&](t::Modal& m) {
                fits(*m.dialog(), ids::yes_no::kText, {ids::yes_no::kYes, ids::yes_no::kNo});
                m.click(ids::yes_no::kYes);
            });
        show_error(logged);
        EXPECT_EQ(ask_yes_no(logged, "Question"), 0);
        // None left means that both boxes came and both handlers ran.
        EXPECT_EQ(drv.pending(), 0u);
    }
}

// The box that names values the change log could not take, with lines
// longer than the box is first wide: it widens as far as the screen lets it
// be before its lines wrap, and every line shows whole within the box or
// within the pane that scrolls, a few lines and more than the screen holds,
// at every font size on a 1024 x 768 screen.
TEST_F(GuiBoxes, LongLinesWidenTheBoxToTheScreenThenWrap) {
    // Without a 1024 x 768 screen the test ends here and checks nothing.
    if (!t::on_screen_of(QSize(1024, 768))) return;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Builds the two opening lines and `n` value lines of about 90 characters, well within the 160
    // of the buffer.
    auto logged = [](int n) {
        std::string text =
            "The change log LOG\\V7_LOG.TXT cannot be written: Permission denied\nIt "
            "was to name these values, read otherwise than their files hold them:";
        for (int k = 0; k < n; ++k) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "\nZ950-SW.CFG: p%02d \"REJECTED extra words and some more of them\" is "
                          "read as \"REJECTED extra w\"",
                          k);
            text += line;
        }
        return text;
    };
    for (int v : {0, 1, 2}) {
        g_app.dialog_variant = v;
        // 3 values must fit without a pane, and 60 must need one.
        for (const int n : {3, 60}) {
            SCOPED_TRACE(std::to_string(v) + ", " + std::to_string(n) + " values");
            t::Driver drv;
            drv.next([&](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                ASSERT_TRUE(t::wait_shown(d.widget()));
                QWidget* w = d.widget();
                EXPECT_TRUE(screen.contains(w->frameGeometry()));
                auto* label = static_cast<QLabel*>(d.control(ids::error_box::kText));
                // Null when the text lies directly in the box: qobject_cast gives null for a
                // grandparent of another class and for none.
                auto* pane = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
                EXPECT_EQ(pane != nullptr, n == 60) << "only the tall text scrolls";
                // What shows of the text: the pane's view, else the box.
                const QWidget* view = pane ? pane->viewport() : w;
                // Both rectangles are taken in screen coordinates, as the label and the view have
                // different origins. Only the right edges are compared, because the lower part of
                // a tall text may be scrolled out of view.
                const QRect shown(view->mapToGlobal(QPoint()), view->size());
                const QRect at(label->mapToGlobal(QPoint()), label->size());
                EXPECT_LE(at.right(), shown.right());
                const QFontMetrics fm(label->font());
                for (const QString& line :
                     ui::static_text_lines(label->font(), label->text(), label->width()))
                    EXPECT_LE(fm.horizontalAdvance(line), label->width()) << line.toStdString();
                EXPECT_LE(ui::static_text_size(label->font(), label->text(), label->width(),
                                               Qt::AlignHCenter)
                              .height(),
                          label->height());
                // Wrapped only where the box could be no wider.
                const int longest =
                    ui::static_text_size(label->font(), label->text(), 1 << 20, Qt::AlignHCenter)
                        .width();
                // Wrapping is accepted only when the box already takes more than three quarters of
                // the available width: above 768 pixels where 1024 are available.
                EXPECT_TRUE(longest <= label->width() ||
                            w->frameGeometry().width() > screen.width() * 3 / 4)
                    << longest << " px wrapped at " << label->width();
                m.click(ids::error_box::kOk);
            });
            show_error(logged(n));
        }
    }
}

// What the program shows most: a file's error with its path, whole on one
// line, and a short question right above its buttons, at every font size.
TEST_F(GuiBoxes, APathStaysOnOneLineAndAShortQuestionSitsOnItsButtons) {
    const std::string path = "C:\\V7\\DATA\\V7STAT.DBF";
    for (int v : {0, 1, 2}) {
        SCOPED_TRACE(v);
        g_app.dialog_variant = v;
        // A question box that is never shown, kept as the measure for the layout before any text
        // is fitted. It is made after the variant is set, so that it comes from the same resource
        // as the box under test.
        const ui::Dialog plain_question(dialog_resource(ids::yes_no::kDialog));
        // QRect::bottom() is the last row inside the rectangle, so this is one more than the free
        // rows between. The later check uses the same formula, and the extra one cancels out.
        const int gap = plain_question.control(ids::yes_no::kYes)->y() -
                        plain_question.control(ids::yes_no::kText)->geometry().bottom();
        t::Driver drv;
        drv.next([&](t::Modal& m) {
               auto* label = static_cast<QLabel*>(m.dialog()->control(ids::error_box::kText));
               const QStringList lines =
                   ui::static_text_lines(label->font(), label->text(), label->width());
               // The path must be found whole within a single line; a break at one of its
               // backslashes would leave no line that contains it.
               EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                   return l.contains(QString::fromStdString(path));
               }));
               m.click(ids::error_box::kOk);
           })
            .next([&](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                QWidget* text = d.control(ids::yes_no::kText);
                // The text shrinks to one line of its font and the buttons move up with it: the
                // gap stays as in the resource while the box becomes lower.
                EXPECT_EQ(text->height(), QFontMetrics(text->font()).height());
                EXPECT_EQ(d.control(ids::yes_no::kYes)->y() - text->geometry().bottom(), gap);
                EXPECT_LT(d.widget()->height(), plain_question.widget()->height());
                m.click(ids::yes_no::kNo);
            });
        show_error("The result of this unit could not be written to " + path +
                   "\nNo space left on device");
        ask_yes_no("Discard the changes?", "Exit");
        EXPECT_EQ(drv.pending(), 0u);
    }
}

// At namespace scope, so that the lambda given to set_fatal_exit can count without capturing.
int g_fatal_exits = 0;

TEST_F(GuiBoxes, FatalErrorReturnsWhenClosedWithoutOk) {
    g_fatal_exits = 0;
    // The previous exit is kept and put back below, as the setting outlives the test.
    const FatalExit previous = set_fatal_exit([](int) { ++g_fatal_exits; });
    t::Driver drv;
    // The box says what its OK does, once.
    drv.next([](t::Modal& m) {
           EXPECT_EQ(m.dialog()->item_text(ids::error_box::kText),
                     "-mfil 2, ERROR in open *.DBF files !!!\nThe program ends.");
           t::key(*m.dialog(), ui::VK_ESCAPE);
       })
        .next([](t::Modal& m) {
            EXPECT_EQ(m.dialog()->item_text(ids::error_box::kText), "again\nThe program ends.");
            m.close();
        });
    show_fatal_error("-mfil 2, ERROR in open *.DBF files !!!");
    show_fatal_error("again\nThe program ends.");
    set_fatal_exit(previous);
    EXPECT_EQ(drv.seen(), (std::vector<std::string>{"Error", "Error"}));
    // Neither Escape nor the close box counts as OK, so the exit was not called and both calls
    // returned.
    EXPECT_EQ(g_fatal_exits, 0);
}

TEST_F(GuiBoxes, FatalErrorOkEndsTheProgramWithCodeOne) {
    // In this style the child process starts the test program afresh and does not go on from a
    // fork of this one, which matters once Qt is running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the exit it installs does not touch this process. Were
    // show_fatal_error to come back after OK, "returned" would be on stderr and the matcher would
    // refuse it.
    EXPECT_EXIT(
        {
            install_gui_boxes();
            set_fatal_exit([](int code) { std::exit(code); });  // as the entry point does
            t::Driver drv;
            drv.answer(ids::error_box::kOk, "Error");
            show_fatal_error("-run 1, ERROR in read V7SETUP.xxx file !!!");
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("returned")));
}

TEST_F(GuiBoxes, YesNoAnswers) {
    // The answer is 0 for yes and 1 for no, so it must not be read as a truth value. Escape and
    // the close box count as no, while Enter on the fresh box is yes.
    struct Case {
        const char* name;
        std::function<void(t::Modal&)> act;
        int answer;
    };
    std::vector<Case> cases = {
        {"enter answers yes", [](t::Modal& m) { t::key(*m.dialog(), ui::VK_RETURN); }, 0},
        {"YES", [](t::Modal& m) { m.click(ids::yes_no::kYes); }, 0},
        {"NO", [](t::Modal& m) { m.click(ids::yes_no::kNo); }, 1},
        {"escape", [](t::Modal& m) { t::key(*m.dialog(), ui::VK_ESCAPE); }, 1},
        {"close box", [](t::Modal& m) { m.close(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Delete Type");
            EXPECT_EQ(m.dialog()->item_text(ids::yes_no::kText), "Delete TYPE-1 ?");
            EXPECT_EQ(m.dialog()->item_text(ids::yes_no::kYes), "YES");
            // Each action closes the box; the checks come before it because they need the open
            // dialog.
            c.act(m);
        });
        EXPECT_EQ(ask_yes_no("Delete TYPE-1 ?", "Delete Type"), c.answer);
    }
    t::Driver drv;
    drv.next([](t::Modal& m) {
        // The fixture has set variant 0, and this is the question's resource for it.
        EXPECT_EQ(m.dialog()->resource_id(), 142);
        m.click(ids::yes_no::kYes);
    });
    EXPECT_EQ(ask_yes_no_parent("q", "c", nullptr), 0);
}

TEST_F(GuiBoxes, PlainMessageBoxes) {
    t::Driver drv;
    // Names the button to press and the caption and text the box must have.
    drv.answer(IDOK, "Error Message", "Could not Open or Find USB miniDSP Sound Driver");
    EXPECT_EQ(message_box("Could not Open or Find USB miniDSP Sound Driver", "Error Message",
                          BoxIcon::Error),
              BoxAnswer::Ok);
}

TEST_F(GuiBoxes, InfoBoxIsAModelessNoteThatCanComeBack) {
    // Makes kDialog[1] the resource the box is built from, which is why index 0 is refused below
    // and index 1 accepted.
    g_app.dialog_variant = 1;
    InfoBox note(dialog_resource(ids::message::kDialog));
    // Set while no window exists; the text must still appear once CreateModeless has made it.
    note.set_message("\nPlease wait - working");
    EXPECT_FALSE(note.CreateModeless(ids::message::kDialog[0]));  // not the id it was made from
    ASSERT_TRUE(note.CreateModeless(ids::message::kDialog[1]));
    EXPECT_TRUE(note.is_visible());
    EXPECT_EQ(note.text(), "Message");
    EXPECT_EQ(note.item_text(ids::message::kText), "\nPlease wait - working");
    note.widget()->close();  // the close box only hides it
    EXPECT_FALSE(note.is_visible());
    // A hidden note still has its window. It is destroyed here so that the same object can create
    // a new one, with a new message.
    note.DestroyWindow();
    note.set_message("\nSorting data");
    ASSERT_TRUE(note.CreateModeless(ids::message::kDialog[1]));
    EXPECT_EQ(note.item_text(ids::message::kText), "\nSorting data");
    note.DestroyWindow();
    EXPECT_FALSE(note.is_visible());
}

TEST_F(GuiBoxes, InfoBox1ShowsTypeFileAndProgress) {
    InfoBox1 box(ids::convert_progress::kDialog[0]);
    // Both members are filled before CreateModeless, and the controls show them once the box
    // exists.
    box.type_text = "TYPE-1";
    box.output_file = "C:\\V7\\V7DAT.txt";
    ASSERT_TRUE(box.CreateModeless(ids::convert_progress::kDialog[0]));
    EXPECT_EQ(box.text(), "Convert Utility");
    EXPECT_EQ(box.item_text(ids::convert_progress::kType), "TYPE-1");
    EXPECT_EQ(box.item_text(ids::convert_progress::kOutputFile), "C:\\V7\\V7DAT.txt");
    box.set_progress(42);
    EXPECT_EQ(box.progress_pos(ids::convert_progress::kProgress), 42);
    // Values above the range are held at its end: 250 shows as 100.
    box.set_progress(250);
    EXPECT_EQ(box.progress_pos(ids::convert_progress::kProgress), 100);
    box.DestroyWindow();
}

}  // namespace
