#pragma once
// Run - Cursor: the last unit's curves with the limit curves, inspected with
// the graph cursor; the test tone at the cursor, the compensation calibrate
// and printing.

#include <functional>
#include <memory>

#include "graph/graph_state.h"
#include "graphcmd/gui/display_cursor_view.h"

enum RunCursorIds {
    IDR_RUN_CURSOR = 2391,
    ID_CURSOR_CALIBRATE = 32958,
    ID_CURSOR_POWER_ON = 32960,
    ID_CURSOR_POWER_OFF = 32961,
    ID_CURSOR_INVERT = 33345,
    ID_CURSOR_PRINT = 33103,
    ID_CURSOR_PRINT_SETUP = 57606,
    ID_CURSOR_EXIT = 32959,
    ID_CURSOR_SELECT_DISPLAY = 33172,
    ID_CURSOR_ZOOM_IN = 32967,
    ID_CURSOR_ZOOM_OUT = 32968,
    ID_CURSOR_NORMAL = 32954,
    ID_CURSOR_FAST = 32953,
    ID_CURSOR_NEXT_CH = 37659,
    ID_CURSOR_LEFT = 37660,
    ID_CURSOR_RIGHT = 37661,
    ID_CURSOR_UP = 37662,
    ID_CURSOR_DOWN = 32956,
};

class RunView3 : public graphcmd::DisplayCursorView {
  public:
    RunView3();
    ~RunView3() override;

    // After the frame set up the graph state: the commands' first states.
    void on_create();
    // Tone off, hide flags and p39 back; once, before the frame goes.
    void on_destroy();

    // The commands.
    void calibrate_command();
    void power_on() { switch_tone(true); }
    void power_off() { switch_tone(false); }
    void print();
    void select_display();
    void normal_speed();
    void fast_speed();
    void next_channel();
    void cursor_left() override;
    void cursor_right() override;

    struct Enables : graph::ZoomSpeedItems {
        int power_on, power_off, calibrate;
    };
    const Enables& enables() const { return enabled_; }
    short wheel_accumulator() const { return wheel_sum(); }

    void on_draw(QImage* image) override;

  protected:
    bool own_key(graph::GraphKey k) override;
    void next_panel() override { next_channel(); }
    void cursor_moved() override { repaint_cursor(); }
    void toggle_fast() override { speed_toggle(); }
    int display_variant() const override;
    graph::ZoomSpeedItems& zoom_items() override { return enabled_; }

  private:
    void full_repaint();
    void repaint_cursor();
    void speed_toggle();
    void switch_tone(bool on);
    void power_toggle();

    Enables enabled_{{0, 0, 0, 1}, 0, 1, 0};
    DisplaySelect saved_hide_flags_;
    bool destroyed_ = false;
};

class RunFrame3 : public graphcmd::DisplayCursorFrame {
  public:
    RunFrame3();
    ~RunFrame3() override;
    RunView3* cursor_view() const { return view_; }

  private:
    RunView3* view_ = nullptr;
};

// The Run Mode window's "&Cursor": opens Run - Cursor over `caller` and
// returns when it is closed.
void start_run_cursor_window(ui::Window& caller);
