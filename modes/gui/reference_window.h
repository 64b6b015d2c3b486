#pragma once
// The "Reference  Mode" window: the graph of the type's limits and, after
// Measure, of the reference unit, with the limit commands and the test
// tool windows.

#include <QImage>
#include <functional>
#include <memory>

#include "app/gui/my_menu.h"
#include "graph/gui/graph_view.h"
#include "platform/ui/frame.h"
#include "testdialogs/gui/tool_windows.h"

enum ReferenceIds {
    IDR_REFERENCE = 2354,
    ID_REF_MEASURE = 32796,
    ID_REF_INCLUDE = 32797,
    ID_REF_RESET = 32798,
    ID_REF_EDIT = 32800,
    ID_REF_COMPENSATE = 32795,
    ID_REF_MASTER_COMP = 32803,
    ID_REF_MAKE_MCOMP = 32822,
    ID_REF_OUT_COMPRESS = 32801,
    ID_REF_INVERT = 33304,
    ID_REF_PRINT = 33094,
    ID_REF_PRINT_SETUP = 57606,
    ID_REF_EXIT = 32802,
    ID_REF_TSMALL = 33143,
    ID_REF_MONITOR = 33373,
    ID_REF_AI_MODE = 33504,
};

class TSmallFrame;

class TstView1 : public graph::GraphView {
  public:
    TstView1();
    // Measure: the window keeps its picture with "Running" on it and takes
    // no input until the unit is measured and evaluated.
    void begin_measure();
    void end_measure();
    bool suppressed() const { return suppress_draw_ != 0; }

    void on_draw(QImage* image) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    int suppress_draw_ = 0;
    QImage frozen_;
};

// The family choosers of Include and Reset; a test puts its own answers.
struct ReferenceChoosers {
    std::function<int(ui::Window* parent)> include;
    std::function<int(ui::Window* parent)> reset;
};
ReferenceChoosers& reference_choosers();

class TstFrame1 : public ui::Frame {
  public:
    TstFrame1();
    ~TstFrame1() override;
    void on_size(int size_type, int cx, int cy) override;
    void on_close() override;

    TstView1* reference_view() const { return view_; }
    testdialogs::ToolWindows& tools() { return tools_; }

    // The commands.
    void measure();
    void include();
    void reset();
    void edit();
    void compensate();
    void out_compress();
    void master_comp();
    void make_mcomp();
    void invert_graphics();
    void print();
    void thiele_small();
    // The Thiele & Small window while it is open, else null.
    TSmallFrame* thiele_small_window() const;

  private:
    void redraw();
    short placement_calls_ = 0;
    std::unique_ptr<CMyMenu> menu_;
    TstView1* view_ = nullptr;
    testdialogs::ToolWindows tools_;
    std::unique_ptr<TSmallFrame> tsmall_;
};
