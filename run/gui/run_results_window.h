#pragma once
// Run Statistics Results: how many units each test rejected, per chain step,
// with printing.

#include <memory>

#include "app/gui/log_scroll_view.h"
#include "app/gui/my_menu.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/window.h"

enum RunResultsIds {
    IDR_RUN_RESULTS = 2593,
    ID_RESULTS_FIRST = 33114,
    ID_RESULTS_SECOND = 37696,
    ID_RESULTS_THIRD = 37704,
    ID_RESULTS_LAST = 33115,
    ID_RESULTS_PRINT = 33078,
    ID_RESULTS_EXIT = 33079,
    ID_RESULTS_EXIT_BUTTON = 33116,
};

class RunView5 : public CLogScrollView {
  public:
    RunView5();
    void on_initial_update();
    void on_draw(ui::DrawContext& dc) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;
    const ui::Rect& page_rect() const { return page_rect_; }
    // The report's column and row units at the last paint.
    short char_width() const { return char_width_; }
    int line_height() const { return line_height_; }

  private:
    short char_width_ = 0;
    ui::Rect page_rect_{0, 0, 11520, -15120};
    int line_height_ = 0;
};

class RunFrame5 : public ui::Frame {
  public:
    RunFrame5();
    void on_size(int size_type, int cx, int cy) override;
    RunView5* results_view() const { return results_view_; }

  private:
    void show_step(int step);
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
    RunView5* results_view_ = nullptr;
};

// The Run Mode window's "Stat. &B": opens Run Statistics Results over
// `caller` and returns when it is closed.
void start_run_results_window(ui::Window& caller);
