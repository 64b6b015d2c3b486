// Work run off the GUI thread: the GUI goes on drawing meanwhile, but the
// keys and clicks given to it are dropped, not held back for later; a box
// that the work opens still takes its answer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/sys/testing/eventually.h"
#include "platform/ui/worker.h"

namespace {

class Counting : public QWidget {
  public:
    int keys = 0, clicks = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Input comes as the window system gives it (to the window first) and as a
// widget gets it handed on.
TEST(Worker, InputGivenWhileTheWorkRunsIsDroppedNotHeldBack) {
    Counting w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    std::atomic<bool> given{false};
    ui::run_on_worker([&] {
        ui::post_to_gui([&] {
            QTest::keyClick(&w, Qt::Key_1);  // delivered at once
            QTest::keyClick(w.windowHandle(), Qt::Key_1);
            QCoreApplication::postEvent(
                &w, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1"));
            QTest::mouseClick(&w, Qt::LeftButton);
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            // Runs after the posted key: the work goes on only once it was given.
            ui::post_to_gui([&] { given = true; });
        });
        EXPECT_TRUE(sys::testing::eventually([&] { return given.load(); }, 10000));
    });
    settle();
    EXPECT_EQ(w.keys, 0);
    EXPECT_EQ(w.clicks, 0);

    QTest::keyClick(&w, Qt::Key_1);
    settle();
    EXPECT_EQ(w.keys, 1) << "input after the work is taken again";
}

// Calls posted from one thread run in the order they were posted, and all
// of a work's calls, its own and those of a thread it joined, have run when
// run_on_worker returns.
TEST(Worker, PostedCallsRunInOrderAndAllBeforeTheWorkReturns) {
    constexpr int kCalls = 2000;
    std::vector<int> ran[2];  // GUI thread only
    ui::run_on_worker([&] {
        auto post_all = [&ran](int from) {
            for (int i = 0; i < kCalls; ++i)
                ui::post_to_gui([&ran, from, i] { ran[from].push_back(i); });
        };
        std::thread other(post_all, 1);
        post_all(0);
        other.join();
    });
    std::vector<int> posted(kCalls);
    std::iota(posted.begin(), posted.end(), 0);
    EXPECT_EQ(ran[0], posted) << "the work's own";
    EXPECT_EQ(ran[1], posted) << "the other thread's";
}

// A box the work opens is answered from the keyboard or with the mouse,
// however the input reaches it; the window behind stays deaf meanwhile.
TEST(Worker, BoxOpenedByTheWorkTakesItsAnswer) {
    Counting w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    enum class Way { KeyToWindow, KeyToWidget, ClickInWindow, ClickOnWidget };
    for (Way way : {Way::KeyToWindow, Way::KeyToWidget, Way::ClickInWindow, Way::ClickOnWidget}) {
        int answer = -1;
        ui::run_on_worker([&] {
            ui::post_to_gui([&] {
                QDialog box;
                auto* ok = new QPushButton("OK", &box);
                ok->setGeometry(10, 10, 60, 24);
                ok->setDefault(true);
                QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
                box.resize(100, 50);
                QTimer::singleShot(0, [&] {
                    QTest::keyClick(w.windowHandle(), Qt::Key_1);
                    const QPoint at = ok->geometry().center();
                    switch (way) {
                        case Way::KeyToWindow:
                            QTest::keyClick(box.windowHandle(), Qt::Key_Return);
                            break;
                        case Way::KeyToWidget:
                            QTest::keyClick(ok, Qt::Key_Return);
                            break;
                        case Way::ClickInWindow:
                            QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, at);
                            break;
                        case Way::ClickOnWidget:
                            QTest::mouseClick(ok, Qt::LeftButton);
                            break;
                    }
                    // Not answered: the loop ends anyway, the answer tells.
                    QTimer::singleShot(2000, &box, [&box] { box.done(7); });
                });
                answer = box.exec();
            });
        });
        settle();
        EXPECT_EQ(answer, QDialog::Accepted) << static_cast<int>(way);
    }
    EXPECT_EQ(w.keys, 0);
}

}  // namespace
