#include <QApplication>

#include "shell/gui/main_window.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    CTavroApp app;
    return app.run();
}
