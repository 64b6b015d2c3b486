#include "app/gui/main_window.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/gui/boxes_gui.h"
#include "app/boxes.h"
#include "platform/audio/gui/sim_panel.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/paths.h"
#include "settings/station_serial.h"

CMainFrame::CMainFrame() {
    set_view(std::make_unique<CTavroView>());
    set_icon(128);
}

bool CTavroApp::init_instance() {
    install_gui_boxes();
    audio::gui::install_sim_panel();
    dbase::set_default_error_hook([](const std::string& message) {
        message_box(message, "CODEBASE ERROR", BoxIcon::Error);
    });
    // Repairs the engine made by itself (indexes rebuilt after a crash) go to
    // the program's log on stderr; no box, as nothing is left to do.
    dbase::set_default_log_hook([](const std::string& line) { std::fprintf(stderr, "z950: %s\n", line.c_str()); });
    // The working directory is the station folder and the program folder.
    sys::set_station_dir(sys::current_dir());
    std::strncpy(g_home_path, sys::current_dir().c_str(), sizeof g_home_path - 1);
    load_instrument_serial(g_home_path);
    frame_ = std::make_unique<CMainFrame>();
    set_main_window(frame_.get());
    frame_->set_text(main_window_title(g_instrument_serial));
    // The size it has when a window manager does not maximise it.
    frame_->widget()->resize(800, 600);
    frame_->show(ui::kShowMaximized);
    frame_->update_window();
    return true;
}
