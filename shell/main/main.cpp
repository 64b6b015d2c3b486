#include <QApplication>
#include <cstdlib>

#include "app/boxes.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "shell/gui/main_window.h"
#include "shell/main/operator_script.h"

namespace {

// The one place the process ends early: a fatal box or a broken link, on the
// GUI thread once every worker has been joined. The exit's destructors free
// what the driver streams from (the simulated station) in an order of their
// own: the stream stops and the link closes first.
void end_process(int code) {
    close_instrument_audio();
    free_sample_buffers();
    std::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    set_fatal_exit(&end_process);
    auto script = start_operator_script();
    CTavroApp app;
    return app.run();
}
