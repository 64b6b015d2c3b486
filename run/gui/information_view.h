#pragma once
// The Information View: the help file of a test type, shown before the Run
// mode starts. HTML pages and plain text are shown by a viewer that runs no
// script and loads nothing but local files.

#include <memory>

#include "app/gui/my_menu.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

class QTextBrowser;

enum InformationViewIds {
    IDR_INFORMATION_VIEW = 2401,
    ID_INFORMATION_EXIT = 33084,
};

class RunView6 : public ui::View {
  public:
    RunView6();
    // Shows run_state.help_view_path.
    void on_initial_update();

  private:
    QTextBrowser* browser_;
};

class RunFrame6 : public ui::Frame {
  public:
    RunFrame6();
    ~RunFrame6() override;
    void on_size(int size_type, int cx, int cy) override;

  private:
    std::unique_ptr<CMyMenu> owner_menu_;
    short placement_count_ = 0;
};

// Shows the help file of system `system`'s type over `caller` and returns
// when the operator has closed it; returns at once when the file cannot be
// read.
void show_type_help_file(ui::Window& caller, int system);
