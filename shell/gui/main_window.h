#pragma once
// The application object and the main window (frame and view): the window
// shows its title and an empty view; closing it ends the program.

#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

class CTavroView : public ui::View {};

class CMainFrame : public ui::Frame {
public:
    CMainFrame();
};

class CTavroApp : public ui::Application {
public:
    bool init_instance() override;
    CMainFrame* frame() const { return frame_.get(); }

private:
    std::unique_ptr<CMainFrame> frame_;
};
