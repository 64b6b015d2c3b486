#pragma once
// The application object and the main window: the frame with the one menu
// from which every mode and settings dialog is entered, its toolbar and
// status bar, and the view that shows the instrument picture.

#include <memory>

#include "app/gui/dib.h"
#include "app/gui/my_menu.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

// Command ids of the main menu and the toolbar.
enum MainCommand {
    ID_RUN = 32771,
    ID_SETUP = 32773,
    ID_GLOBAL = 32774,
    ID_ASIO_SETUP = 32780,
    ID_UTILITY = 32973,
    ID_SPL = 33105,
    ID_PASSWORD_MANAGER = 33130,
    ID_HW_CONFIG = 33140,
    ID_HW_CALIBRATION = 33142,
    ID_GRAPH_RESOLUTION = 33211,
    ID_PRINT_SETUP = 57606,
    ID_PRINT = 57607,
    ID_VERSION = 57664,
    ID_EXIT = 57665,
};

// The instrument picture, drawn to fill the client area.
inline constexpr const char* kInstrumentPicture = "Z950-1.bmp";

class CTavroView : public ui::View, public ui::Printable {
  public:
    // Maps the picture from the current directory.
    void on_initial_update();
    void on_draw(QImage* image) override;
    void on_key_down(int vk, int repeat, int flags) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    void draw_picture(ui::DrawContext& dc, const ui::Rect& area);
    CDib picture_;
    int loaded_ = 0;
};

class CMainFrame : public ui::Frame {
  public:
    CMainFrame();
    // Menu, toolbar, status bar and the LOG size check; false when a bar
    // cannot be made.
    bool create();
    CTavroView* picture_view() const;
    void on_close() override;
    void on_move(int x, int y) override;
    void on_size(int size_type, int cx, int cy) override;

  private:
    // Run: the type choice, then the Run Mode window.
    void run_mode();
    void setup_mode();
    void utility_mode();
    void global_menu();
    void asio_setup();
    void spl_settings();
    void hardware_config();
    void hardware_calibration();
    void repaint();
    std::unique_ptr<CMyMenu> owner_drawn_menu_;  // at menu scales above 0
};

class CTavroApp : public ui::Application {
  public:
    bool init_instance() override;
    int exit_instance() override;
    CMainFrame* frame() const { return frame_.get(); }

  private:
    std::unique_ptr<CMainFrame> frame_;
};

// The About box, captioned with the program's name, version and serial.
void run_about_box(ui::Window* owner);
