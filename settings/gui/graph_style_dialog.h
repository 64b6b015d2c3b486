#pragma once
// "Graph Display": the curve style of every graph and the font size the
// program starts with next time.

#include <array>
#include <string>

#include "platform/ui/dialog.h"

inline constexpr int IDD_GRAPH_STYLE[3] = {913, 47, 50};
// The font-size boxes for the settings 0..4 (100 % .. 150 %).
inline constexpr std::array<int, 5> IDC_FONT_SIZES = {1266, 1268, 1277, 1311, 1315};
inline constexpr int IDC_STYLE_FINE = 1214;
inline constexpr int IDC_STYLE_BOLD = 1256;
inline constexpr int IDC_GRAPH_STYLE_OK = 1322;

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
