#pragma once
// The "Edit - Gain - Adjust Mode" window: one level channel with its limits
// and measured curve; New Value gives it a new 10 dB scale step and fine
// offset from the value wanted at the cursor, Move Data moves its measured
// curve, and both are taken back again.

#include <memory>

#include "modes/gui/submode_window.h"

enum GainAdjustWindowIds {
    IDR_GAIN_ADJUST_WINDOW = 2376,
    ID_GAIN_NEW_VALUE = 32883,
    ID_GAIN_RESET_VALUE = 32884,
    ID_GAIN_MOVE_DATA = 33048,
    ID_GAIN_RESET_MOVE = 33050,
    ID_GAIN_INVERT = 33308,
    ID_GAIN_PRINT = 33100,
    ID_GAIN_PRINT_SETUP = 57606,
    ID_GAIN_EXIT = 32885,
    ID_GAIN_NORMAL = 35619,
    ID_GAIN_FAST = 35620,
    ID_GAIN_LEFT = 37633,
    ID_GAIN_RIGHT = 37634,
};

class TstView7 : public SubmodeView {
  public:
    explicit TstView7(int channel);
    // Only the adjusted channel shown, at range and offset 0.
    void on_create();
    // The Edit mode's display back; once.
    void put_back_display() { display_.put_back(); }

    void new_value();
    void reset_value();
    void move_data();
    void reset_move();

  protected:
    void cursor_step(int dir) override;
    void paint(graph::Canvas& canvas, int w, int h) override;
    void submode_click(int panel, int x) override;

  private:
    int channel_;
    HeldSubmodeDisplay display_;
};

class TstFrame7 : public SubmodeFrame {
  public:
    explicit TstFrame7(int channel);

    TstView7* gain_view() const { return view_; }

  private:
    int move_data_on_ = 1;
    int reset_move_on_ = 1;
    TstView7* view_ = nullptr;
};

// Graph command 24's window over the Edit window, for the selected group
// when it is channel A, B or D; another group opens nothing.
void start_tst7_window(ui::Window& opener);
