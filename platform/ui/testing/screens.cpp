/*
 * Runs a test again in a child process whose offscreen screen has a wanted size. The size travels
 * in the name of the screen file, which the child's QT_QPA_PLATFORM holds, so a copy can tell that
 * it is one and for which size. That check is what keeps copies from starting copies.
 */
#include "platform/ui/testing/screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/sys/timing.h"

namespace ui::testing {

bool on_screen_of(QSize size) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (s && s->geometry().size() == size) return true;
    const QString marker = QString("z950_screen_%1x%2").arg(size.width()).arg(size.height());
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A copy that did not get the screen would start another; a copy made
    // for another screen leaves this one to its own copy.
    if (platform.contains(marker))
        ADD_FAILURE() << "the copy's screen is not " << size.width() << "x" << size.height();
    if (platform.contains("z950_screen_")) return false;
    // Removed with its file when this function returns, so it has to outlive the copy.
    QTemporaryDir dir;
    const QString config = dir.filePath(marker + ".json");
    QFile f(config);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "no screen file for the copy";
        return false;
    }
    f.write(QString(R"({ "screens": [ { "name": "station", "x": 0, "y": 0, "width": %1, )"
                    R"("height": %2, "logicalDpi": 96 } ] })")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    // Puts the text on disk before the copy reads it.
    f.close();
    // Set only while a test runs, so the function must be called from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    // Also false when the program could not be started.
    const bool ended = copy.waitForFinished(static_cast<int>(sys::scaled_ms(120000)));
    if (!ended) copy.kill();
    // After a kill this waits for the process to be gone, before its output is read and the object
    // destroyed.
    copy.waitForFinished();
    EXPECT_TRUE(ended && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0)
        << "on a " << size.width() << "x" << size.height() << " screen:\n"
        << copy.readAll().toStdString();
    return false;
}

}  // namespace ui::testing
