#include <QApplication>
#include <cstdlib>

#include "app/boxes.h"
#include "app/gui/boxes_gui.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "platform/sys/folder_lock.h"
#include "platform/sys/paths.h"
#include "shell/gui/main_window.h"
#include "shell/main/operator_script.h"
#include "shell/startup.h"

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
    // Static, so that an early end lets the folder go as well.
    static sys::FolderLock folder_lock;
    install_gui_boxes();
    if (!hold_program_folder(folder_lock, sys::current_dir().string())) return 1;
    CTavroApp app;
    return app.run();
}
