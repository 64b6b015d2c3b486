#pragma once
// "Graph Display": the curve style of every graph and the font size the
// program starts with next time.

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/settings_ids.h"

class GraphStyle : public ui::Dialog {
  public:
    // `home` is the program folder, where Z950-SW.CFG is written.
    explicit GraphStyle(std::string home, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    void show_choices();
    std::string home_;
    int style_ = 1;
    int size_ = 0;
};

// The Graph Resolution command.
void run_graph_style(const std::string& home, ui::Window* owner = nullptr);
