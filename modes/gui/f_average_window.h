#pragma once
// The "Edit - F-Average Mode" window: the band of the F-Ave test marked on
// channel A's measured curve, its reference, groups and limits set, and the
// band average shown with its group and verdict as the run judges it.

#include <memory>

#include "modes/gui/submode_window.h"

enum FAverageWindowIds {
    IDR_F_AVERAGE_WINDOW = 2379,
    ID_FAVE_LOW_MARK = 33030,
    ID_FAVE_HIGH_MARK = 33031,
    ID_FAVE_RESET = 33032,
    ID_FAVE_INCLUDE = 33034,
    ID_FAVE_GROUP = 33035,
    ID_FAVE_LIMITS = 33113,
    ID_FAVE_INVERT = 33323,
    ID_FAVE_PRINT = 33102,
    ID_FAVE_PRINT_SETUP = 57606,
    ID_FAVE_EXIT = 33033,
    ID_FAVE_NORMAL = 35615,
    ID_FAVE_FAST = 35616,
    ID_FAVE_LEFT = 37637,
    ID_FAVE_RIGHT = 37638,
};

class TstView9 : public SubmodeView {
  public:
    TstView9();
    // Channel A alone at range and offset 0.
    void on_create();
    // The Edit mode's display back; once.
    void put_back_display() { display_.put_back(); }

    void low_mark();
    void high_mark();
    void reset_markers();
    void include();
    void group();
    void limits();

    // The raw band average of the last drawing.
    int band_average() const { return band_average_; }

    void on_mouse(const ui::MouseEvent& e) override;

  protected:
    void cursor_step(int dir) override;
    void paint(graph::Canvas& canvas, int w, int h) override;
    void submode_click(int panel, int x) override;

  private:
    int band_average_ = 0;
    HeldSubmodeDisplay display_;
};

class TstFrame9 : public SubmodeFrame {
  public:
    TstFrame9();
    ~TstFrame9() override;

    TstView9* f_average_view() const { return view_; }

  private:
    void put_back();
    bool put_back_ = false;
    TstView9* view_ = nullptr;
};

// Graph command 29's window over the Edit window.
void start_tst9_window(ui::Window& opener);
