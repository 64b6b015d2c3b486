#pragma once
// Run Statistics: the running statistics table of the current test system,
// per chain step, with printing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/gui/log_scroll_view.h"
#include "app/gui/my_menu.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"
#include "run/run_mode.h"  // run_state.step_enabled, run_state.last_step
#include "typedb/type_setup.h"

enum RunStatisticsIds {
    IDR_RUN_STATISTICS = 2588,
    ID_STAT_FIRST = 32978,
    ID_STAT_SECOND = 37695,
    ID_STAT_THIRD = 37702,
    ID_STAT_LAST = 32979,
    ID_STAT_PRINT = 33104,
    ID_STAT_PRINT_SETUP = 57606,
    ID_STAT_EXIT = 32944,
};

// The run record's system (0 when out of range): the one the windows show.
int stat_system();

// "Z950 - Statistics Results A" (or B), 38 blanks, "Date: MM/DD/YY".
std::string stat_print_header(const char* date_stamp, char report = 'A');

// Parts both statistics windows are made of.

// A frame's view that holds a scroll view, which is a window of its own.
class ScrollViewHost : public ui::View {
  public:
    explicit ScrollViewHost(std::unique_ptr<ui::Window> inner);
    void invalidate() override;

  private:
    std::unique_ptr<ui::Window> inner_;
};

// The four step commands, enabled by run_state.step_enabled, and Print and Print
// Setup for `view`.
void bind_stat_commands(ui::Frame& frame, const int (&step_ids)[4], int print_id,
                        ui::Printable& view, std::function<void(int step)> step);

// One printed page: the dated header of `report` in the bold statistics font
// at `header_column` character widths (`char_width`; the font's own when 0)
// on the extent the font-size setting scales, then the view's drawing on the
// printable rectangle, which `page_rect` takes.
void print_stat_page(CLogScrollView& view, ui::DrawContext& dc, ui::PrintInfo& info,
                     ui::Rect& page_rect, char report, int header_column, int char_width = 0);

class RunView2 : public CLogScrollView {
  public:
    RunView2();
    void on_initial_update();
    void on_draw(ui::DrawContext& dc) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;
    const ui::Rect& page_rect() const { return page_rect_; }

  private:
    ui::Rect page_rect_{0, 0, 11520, -15120};
};

class RunFrame2 : public ui::Frame {
  public:
    RunFrame2();
    ~RunFrame2() override;
    void on_size(int size_type, int cx, int cy) override;
    RunView2* stat_view() const { return stat_view_; }

  private:
    void step_command(int step);
    short saved_run_view_height_, saved_run_view_width_;
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
    RunView2* stat_view_ = nullptr;
};

// The Run Mode window's "&Stat. A": opens Run Statistics over `caller` and
// returns when it is closed.
void start_run_statistics_window(ui::Window& caller);
