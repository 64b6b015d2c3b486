#include <QApplication>

#include "platform/ui/testing/script_player.h"
#include "shell/gui/main_window.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // Test harness only: null unless a test names an operator script.
    auto script = ui::testing::start_script_player();
    CTavroApp app;
    return app.run();
}
