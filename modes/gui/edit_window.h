#pragma once
// The "Edit Mode" window: the limit curves of system 0 reshaped by menu,
// keys, wheel and mouse through the graph commands, the test tone at the
// cursor and the edit sub-modes.

#include <functional>
#include <memory>

#include "graph/graph_state.h"
#include "graphcmd/gui/display_cursor_view.h"
#include "modes/edit.h"

enum EditIds {
    IDR_EDIT = 2369,
    ID_EDIT_CONVERT = 32823,
    ID_EDIT_SCALE_WINDOW = 32824,
    ID_EDIT_TOLERANCE = 32825,
    ID_EDIT_RESONANCE = 32826,
    ID_EDIT_GAIN_ADJUST = 32827,
    ID_EDIT_POLARITY_WINDOW = 32828,
    ID_EDIT_FREQ_AVERAGE = 32829,
    ID_EDIT_SEN_AVE = 33125,
    ID_EDIT_SLOPE = 33200,
    ID_EDIT_POWER_ON = 32971,
    ID_EDIT_POWER_OFF = 32970,
    ID_EDIT_INVERT = 33306,
    ID_EDIT_PRINT = 33095,
    ID_EDIT_PRINT_SETUP = 57606,
    ID_EDIT_EXIT = 32830,
    ID_EDIT_SELECT_DISPLAY = 33171,
    ID_EDIT_ZOOM_IN = 32906,
    ID_EDIT_ZOOM_OUT = 32907,
    ID_EDIT_LINE_START = 32913,
    ID_EDIT_LINE_END = 32914,
    ID_EDIT_CENTER_LIMITS = 32912,
    ID_EDIT_NORMAL = 32928,
    ID_EDIT_FAST = 32927,
    ID_EDIT_NEXT_CH = 35606,
    ID_EDIT_LEFT = 35607,
    ID_EDIT_RIGHT = 35608,
    ID_EDIT_UP = 35609,
    ID_EDIT_DOWN = 35610,
    ID_EDIT_MONITOR_BUTTON = 33379,
    ID_EDIT_POWER_SPECTRUM = 33117,
};

class TstView2 : public graphcmd::DisplayCursorView {
  public:
    TstView2();
    ~TstView2() override;

    // The view's first states, before the frame's own.
    void on_create();
    // Tone off, display flags and p39 back; once, before the frame goes.
    void on_destroy();

    // The commands.
    void submode(int code);
    void scale_window();
    void power_on();
    void power_off();
    void speed_toggle();
    void line_toggle() override;
    void next_panel() override;
    void cursor_left() override;
    void cursor_right() override;
    void center_limits();
    void print();
    void select_display();
    void after_dialog() override;

    struct Enables : graph::ZoomSpeedItems {
        int line_start_on, line_end_on, power_on_on, power_off_on;
    };
    const Enables& enables() const { return enables_; }
    void on_draw(QImage* image) override;
    void invalidate() override;
    void on_size(int size_type, int cx, int cy) override;
    void on_key_down(int vk, int repeat, int flags) override;

  protected:
    bool own_key(graph::GraphKey k) override;
    bool panel_hit(int i, int x, int y) const override;
    int point_at(const LoadedType& loaded, int x) const override;
    void click_off_points() override;
    void cursor_moved() override;
    void toggle_fast() override { speed_toggle(); }
    void mark(graph::MarkRequest request) override;
    void limit_point(int point, int panel, int x, int y) override;
    int display_variant() const override { return display_mode_; }
    graph::ZoomSpeedItems& zoom_items() override { return enables_; }

  private:
    void full_redraw_first();
    // The test tone on or off, with its menu items.
    void switch_tone(bool on);
    void tone_off_for_submode();
    void restart_monitor();

    Enables enables_{};
    DisplaySelect saved_display_{};
    int legend_refresh_ = 0;
    bool destroyed_ = false;
};

class TstFrame2 : public graphcmd::DisplayCursorFrame {
  public:
    TstFrame2();
    ~TstFrame2() override;

    TstView2* edit_view() const { return view_; }

  private:
    TstView2* view_ = nullptr;
    EditFrameEnables enables_{};
};
