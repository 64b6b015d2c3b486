// Work run off the GUI thread: the GUI goes on drawing meanwhile, but the
// keys and clicks given to it are dropped, not held back for later; a box
// that the work opens still takes its answer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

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

TEST(Worker, InputGivenWhileTheWorkRunsIsDroppedNotHeldBack) {
    Counting w;
    w.show();
    Counting box_field;
    int box_keys = -1;
    std::atomic<bool> given{false};
    ui::run_on_worker([&] {
        ui::post_to_gui([&] {
            QTest::keyClick(&w, Qt::Key_1);  // delivered at once
            QCoreApplication::postEvent(
                &w, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1"));
            QTest::mouseClick(&w, Qt::LeftButton);
            // Runs after the posted key: the work goes on only once it was given.
            ui::post_to_gui([&] { given = true; });
        });
        for (int i = 0; i < 10000 && !given; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ui::post_to_gui([&] {
            QDialog box;
            box.setModal(true);
            box_field.setParent(&box);
            box.show();
            QTest::keyClick(&box_field, Qt::Key_Y);
            box_keys = box_field.keys;
            box_field.setParent(nullptr);
        });
    });
    settle();
    EXPECT_EQ(w.keys, 0);
    EXPECT_EQ(w.clicks, 0);
    EXPECT_EQ(box_keys, 1);

    QTest::keyClick(&w, Qt::Key_1);
    settle();
    EXPECT_EQ(w.keys, 1) << "input after the work is taken again";
}

}  // namespace
