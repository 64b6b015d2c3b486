#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/testing/driver.h"

namespace {
// The offscreen platform reports every message box it cannot size natively,
// and every popup (a name's completions) it cannot raise or give the keys.
void quiet_messages(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains("does not support propagateSizeHints") ||
        msg.contains("does not support raise()") ||
        msg.contains("does not support grabbing the keyboard"))
        return;
    qt_message_output(type, ctx, msg);
}
}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet_messages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A modal window that no test step answers fails its test instead of hanging.
    ui::testing::install_strict_hook();
    return RUN_ALL_TESTS();
}
