#include "app/gui/main_window.h"

#include "app/app_state.h"
#include "app/gui/boxes_gui.h"

CMainFrame::CMainFrame() {
    set_view(std::make_unique<CTavroView>());
    set_icon(128);
}

bool CTavroApp::init_instance() {
    install_gui_boxes();
    frame_ = std::make_unique<CMainFrame>();
    set_main_window(frame_.get());
    frame_->set_text(main_window_title(g_instrument_serial));
    // The size it has when a window manager does not maximise it.
    frame_->widget()->resize(800, 600);
    frame_->show(ui::kShowMaximized);
    frame_->update_window();
    return true;
}
